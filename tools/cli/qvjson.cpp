/*
 * Turns the 1000M radar's information and its two settings groups into JSON, and lays incoming
 * JSON back over settings. radarInfo and group only read their input. take starts from the values
 * already in settings, lets JsonFields replace those the JSON names within the ranges below, and
 * writes the results back, so members the JSON leaves out keep their radar values. Any group name
 * other than "ports" is handled as the detection group, both when printing and when taking.
 */
#include "qvjson.h"

#include "jsonfields.h"
#include "radarfamily.h"
#include "valuelists.h"

using namespace QvPayloads;

namespace {
// The ranges of the 1000M form's boxes.
constexpr int kMaxProtocolNumber = 11;
// The detection period must lie between 70 and 250, so it always fits the quint8 it is stored in.
constexpr int kMinDetectPeriod = 70;
constexpr int kMaxDetectPeriod = 250;
constexpr int kMaxDeviceNumber = 99;
} // namespace

QJsonObject QvJson::radarInfo(const RadarInfo &info)
{
    // Both lookups may come back empty; the key is then written as JSON null rather than left out,
    // so every object has the same set of keys.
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

QJsonObject QvJson::group(const QString &name, const Settings &settings)
{
    if (name == QLatin1String("ports")) {
        const QStringList rates = RadarFamilies::uartBaudRateTexts(RadarFamily::Radar1000m);
        const quint8 index = settings.ports.baudIndex;
        // An index past the end of the 1000M baud list prints a null "baud", but the raw baudIndex
        // is still printed, so an unknown code stays visible.
        return {{QStringLiteral("baud"), index < rates.size() ? QJsonValue(rates.at(index)) : QJsonValue()},
                {QStringLiteral("baudIndex"), index},
                {QStringLiteral("deviceNumber"), settings.ports.deviceNumber}};
    }
    return {{QStringLiteral("protocolNumber"), settings.detection.protocolNumber},
            {QStringLiteral("detectPeriod"), settings.detection.detectPeriod}};
}

QString QvJson::take(const QString &name, const QJsonObject &values, Settings &settings)
{
    JsonFields fields(values, name);
    if (name == QLatin1String("ports")) {
        // Copying the current values first means a member missing from the JSON is written back
        // unchanged.
        int baudIndex = settings.ports.baudIndex;
        int deviceNumber = settings.ports.deviceNumber;
        fields.takeChoice(QStringLiteral("baud"), RadarFamilies::uartBaudRateTexts(RadarFamily::Radar1000m), baudIndex);
        fields.takeNumber(QStringLiteral("deviceNumber"), 0, kMaxDeviceNumber, deviceNumber);
        // The bounds passed above, 0 to 99, fit a quint8.
        settings.ports.baudIndex = quint8(baudIndex);
        settings.ports.deviceNumber = quint8(deviceNumber);
        return fields.error();
    }
    // Any name other than "ports" is treated as the detection group.
    int protocolNumber = settings.detection.protocolNumber;
    int detectPeriod = settings.detection.detectPeriod;
    fields.takeNumber(QStringLiteral("protocolNumber"), 0, kMaxProtocolNumber, protocolNumber);
    fields.takeNumber(QStringLiteral("detectPeriod"), kMinDetectPeriod, kMaxDetectPeriod, detectPeriod);
    settings.detection.protocolNumber = quint8(protocolNumber);
    settings.detection.detectPeriod = quint8(detectPeriod);
    return fields.error();
}
