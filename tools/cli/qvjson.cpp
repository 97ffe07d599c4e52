#include "qvjson.h"

#include "jsonfields.h"
#include "valuelists.h"

using namespace QvPayloads;

namespace {
// The ranges of the 1000M form's boxes.
constexpr int kMaxProtocolNumber = 11;
constexpr int kMinDetectPeriod = 70;
constexpr int kMaxDetectPeriod = 250;
constexpr int kMaxDeviceNumber = 99;
} // namespace

QJsonObject QvJson::radarInfo(const RadarInfo &info)
{
    const std::optional<QString> model = info.modelText();
    const std::optional<int> outputType = info.outputTypeIndex();
    return {{QStringLiteral("model"), model ? QJsonValue(*model) : QJsonValue()},
            {QStringLiteral("modelCode"), info.modelCode},
            {QStringLiteral("version"), info.versionText()},
            {QStringLiteral("outputType"), outputType ? QJsonValue(ValueLists::outputTypes().at(*outputType)) : QJsonValue()},
            {QStringLiteral("outputTypeIndex"), info.outputType},
            {QStringLiteral("antennaScan"), info.antennaScanOn},
            {QStringLiteral("period"), info.periodText()},
            {QStringLiteral("periodCode"), info.periodCode},
            {QStringLiteral("outputRate"), info.outputRateText()}};
}

QJsonObject QvJson::detection(const DetectionSettings &settings)
{
    return {{QStringLiteral("protocolNumber"), settings.protocolNumber},
            {QStringLiteral("detectPeriod"), settings.detectPeriod}};
}

QJsonObject QvJson::ports(const PortSettings &settings)
{
    const QStringList rates = ValueLists::baudRates1000m();
    return {{QStringLiteral("baud"), settings.baudIndex < rates.size() ? QJsonValue(rates.at(settings.baudIndex)) : QJsonValue()},
            {QStringLiteral("baudIndex"), settings.baudIndex},
            {QStringLiteral("deviceNumber"), settings.deviceNumber}};
}

QString QvJson::applyDetection(const QJsonObject &values, DetectionSettings &settings)
{
    JsonFields fields(values, QStringLiteral("detection"));
    int protocolNumber = settings.protocolNumber;
    int detectPeriod = settings.detectPeriod;
    fields.takeNumber(QStringLiteral("protocolNumber"), 0, kMaxProtocolNumber, protocolNumber);
    fields.takeNumber(QStringLiteral("detectPeriod"), kMinDetectPeriod, kMaxDetectPeriod, detectPeriod);
    settings.protocolNumber = quint8(protocolNumber);
    settings.detectPeriod = quint8(detectPeriod);
    return fields.error();
}

QString QvJson::applyPorts(const QJsonObject &values, PortSettings &settings)
{
    JsonFields fields(values, QStringLiteral("ports"));
    int baudIndex = settings.baudIndex;
    int deviceNumber = settings.deviceNumber;
    fields.takeChoice(QStringLiteral("baud"), ValueLists::baudRates1000m(), baudIndex);
    fields.takeNumber(QStringLiteral("deviceNumber"), 0, kMaxDeviceNumber, deviceNumber);
    settings.baudIndex = quint8(baudIndex);
    settings.deviceNumber = quint8(deviceNumber);
    return fields.error();
}
