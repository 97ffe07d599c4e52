/*
 * Converts the 24G and 77G settings records to JSON and back for the command-line tool. Output
 * gives list values as text next to their raw index or code, so a value the lists do not know
 * still shows as null text plus its number. The take helpers pass the record's current value to
 * JsonFields and write back what it leaves there; the first problem comes back from
 * fields.error(). The UART baud list depends on the family and is chosen once in the constructor,
 * while RS232 and RS485 always use the 24G list.
 */
#include "configjson.h"

#include "jsonfields.h"
#include "modelnames.h"
#include "radarfamily.h"
#include "valuelists.h"

using namespace RadarPayloads;

namespace {

// The radar takes a CAN identifier of at most 29 bits.
constexpr quint32 kMaxCanId = 0x1FFFFFFF;
// The ranges the detection group's spin boxes allow.
constexpr int kMaxDeviceNumber = 65535;
constexpr int kMinDetectPeriod = 50;
constexpr int kMaxDetectPeriod = 1000;
// Bits of DetectionParams::portEnables, one for each output port; detection() reads them and
// takeDetection() sets them one at a time.
constexpr quint8 kUartEnable = 0x01;
constexpr quint8 kRs485Enable = 0x02;
constexpr quint8 kRs232Enable = 0x04;

// A list value as text (null when the radar's index is beyond the list) and index.
void putChoice(QJsonObject &object, const QString &name, const QStringList &texts, int index)
{
    // Example: with a five-entry list, index 7 gives null text and 7 in the Index field.
    object.insert(name, index < texts.size() ? QJsonValue(texts.at(index)) : QJsonValue());
    object.insert(name + QStringLiteral("Index"), index);
}

// Takes a list value onto an 8-bit field of a record.
void takeChoice(JsonFields &fields, const QString &name, const QStringList &texts, quint8 &field)
{
    // JsonFields works on int, so the 8-bit field is widened, handed over and narrowed back.
    int index = field;
    fields.takeChoice(name, texts, index);
    field = quint8(index);
}

void takeNumber(JsonFields &fields, const QString &name, int min, int max, quint16 &field)
{
    // Range checking is done by JsonFields against min and max; every range used in this file lies
    // within 0 to 65535, so the cast back to quint16 keeps the value.
    int value = field;
    fields.takeNumber(name, min, max, value);
    field = quint16(value);
}

void takeEnable(JsonFields &fields, const QString &name, quint8 bit, quint8 &enables)
{
    bool on = enables & bit;
    fields.takeFlag(name, on);
    // Only the given bit changes. Example: enables 0x05 with rs485 turned on becomes 0x07, and
    // with uart turned off becomes 0x04.
    enables = quint8(on ? enables | bit : enables & ~bit);
}

} // namespace

// The 77G family takes the 1000M UART list; the 24G list is used otherwise.
ConfigJson::ConfigJson(bool uartOn1000mList)
    : uartBaudRates(RadarFamilies::uartBaudRateTexts(uartOn1000mList ? RadarFamily::Radar1000m : RadarFamily::Radar24g))
{
}

QJsonObject ConfigJson::group(const QString &name, const Settings &settings) const
{
    // Any name other than the three listed falls through to advanced; the radar's identity is
    // rendered by deviceInfo() instead.
    if (name == QLatin1String("description"))
        return {{QStringLiteral("description"), settings.description}, {QStringLiteral("location"), settings.location}};
    if (name == QLatin1String("ports"))
        return ports(settings.ports, settings.canId);
    if (name == QLatin1String("detection"))
        return detection(settings.detection);
    return advanced(settings.advanced);
}

QString ConfigJson::take(const QString &name, const QJsonObject &values, Settings &settings) const
{
    if (name == QLatin1String("description"))
        return takeDescription(values, settings.description, settings.location);
    if (name == QLatin1String("ports"))
        return takePorts(values, settings.ports, settings.canId);
    if (name == QLatin1String("detection"))
        return takeDetection(values, settings.detection);
    return takeAdvanced(values, settings.advanced);
}

QVector<qint32> ConfigJson::portRates(const PortConfig &config) const
{
    // The order UART, RS232, RS485 is the order linkPort() indexes into; only the UART rate
    // depends on the family's list.
    const QStringList rs = RadarFamilies::uartBaudRateTexts(RadarFamily::Radar24g);
    return {uartBaudRates.value(config.uartBaud).toInt(), rs.value(config.rs232Baud).toInt(),
            rs.value(config.rs485Baud).toInt()};
}

QJsonObject ConfigJson::deviceInfo(const DeviceInfo &info)
{
    // The model name is looked up from the device type taken as a signed 16-bit value.
    return {{QStringLiteral("version"), info.versionText()},
            {QStringLiteral("deviceType"), info.deviceType},
            {QStringLiteral("model"), modelNameForType(qint16(info.deviceType))}};
}

QJsonObject ConfigJson::ports(const PortConfig &config, quint32 canId) const
{
    QJsonObject object;
    putChoice(object, QStringLiteral("uartBaud"), uartBaudRates, config.uartBaud);
    putChoice(object, QStringLiteral("uartParity"), ValueLists::parities(), config.uartParity);
    putChoice(object, QStringLiteral("rs232Baud"), RadarFamilies::uartBaudRateTexts(RadarFamily::Radar24g), config.rs232Baud);
    putChoice(object, QStringLiteral("rs232Parity"), ValueLists::parities(), config.rs232Parity);
    putChoice(object, QStringLiteral("rs485Baud"), RadarFamilies::uartBaudRateTexts(RadarFamily::Radar24g), config.rs485Baud);
    putChoice(object, QStringLiteral("rs485Parity"), ValueLists::parities(), config.rs485Parity);
    putChoice(object, QStringLiteral("canBaud"), ValueLists::canBaudRates(), config.canBaud);
    // The CAN identifier is printed as upper-case hex without a prefix, so 291 gives "123";
    // takePorts() reads it back as hex.
    object.insert(QStringLiteral("canId"), QString::number(canId, 16).toUpper());
    return object;
}

QJsonObject ConfigJson::detection(const DetectionParams &params)
{
    QJsonObject object{{QStringLiteral("deviceNumber"), params.deviceNumber},
                       {QStringLiteral("detectPeriod"), params.detectPeriod}};
    // The display mode is stored as a code, not an index: its position in the code list picks the
    // text. An unknown code gives null text while the code is still shown.
    const int mode = ValueLists::displayModeCodes().indexOf(params.displayMode);
    object.insert(QStringLiteral("displayMode"), mode >= 0 ? QJsonValue(ValueLists::displayModes().at(mode)) : QJsonValue());
    object.insert(QStringLiteral("displayModeCode"), params.displayMode);
    putChoice(object, QStringLiteral("comProtocol"), ValueLists::comProtocols(), params.comProtocol);
    putChoice(object, QStringLiteral("canProtocol"), ValueLists::canProtocols(), params.canProtocol);
    // Each port enable is shown as its own flag, taken from its bit of portEnables.
    object.insert(QStringLiteral("uart"), bool(params.portEnables & kUartEnable));
    object.insert(QStringLiteral("rs485"), bool(params.portEnables & kRs485Enable));
    object.insert(QStringLiteral("rs232"), bool(params.portEnables & kRs232Enable));
    return object;
}

QJsonObject ConfigJson::advanced(const ADVANCE_PARAM_t &param)
{
    return {{QStringLiteral("detectGate"), param.detectGate}, {QStringLiteral("breakGate"), param.breakGate},
            {QStringLiteral("pulseWidth"), param.pulseWidth}, {QStringLiteral("speedMin"), param.speedMin},
            {QStringLiteral("speedMax"), param.speedMax},     {QStringLiteral("adjust"), param.adjust}};
}

QString ConfigJson::takeDescription(const QJsonObject &values, QString &description, QString &location)
{
    JsonFields fields(values, QStringLiteral("description"));
    // Longer texts would be cut inside the radar's fields, perhaps within a character.
    fields.takeText(QStringLiteral("description"), BasicInfo::FieldSize, description);
    fields.takeText(QStringLiteral("location"), BasicInfo::FieldSize, location);
    // Every field is handed to JsonFields in turn; error() gives the first problem, or empty when
    // there is none.
    return fields.error();
}

QString ConfigJson::takePorts(const QJsonObject &values, PortConfig &config, quint32 &canId) const
{
    JsonFields fields(values, QStringLiteral("ports"));
    takeChoice(fields, QStringLiteral("uartBaud"), uartBaudRates, config.uartBaud);
    takeChoice(fields, QStringLiteral("uartParity"), ValueLists::parities(), config.uartParity);
    takeChoice(fields, QStringLiteral("rs232Baud"), RadarFamilies::uartBaudRateTexts(RadarFamily::Radar24g), config.rs232Baud);
    takeChoice(fields, QStringLiteral("rs232Parity"), ValueLists::parities(), config.rs232Parity);
    takeChoice(fields, QStringLiteral("rs485Baud"), RadarFamilies::uartBaudRateTexts(RadarFamily::Radar24g), config.rs485Baud);
    takeChoice(fields, QStringLiteral("rs485Parity"), ValueLists::parities(), config.rs485Parity);
    takeChoice(fields, QStringLiteral("canBaud"), ValueLists::canBaudRates(), config.canBaud);
    // The identifier is parsed as hex text, matching how ports() prints it, and is bounded by the
    // 29-bit maximum.
    fields.takeHex(QStringLiteral("canId"), kMaxCanId, canId);
    return fields.error();
}

QString ConfigJson::takeDetection(const QJsonObject &values, DetectionParams &params)
{
    JsonFields fields(values, QStringLiteral("detection"));
    takeNumber(fields, QStringLiteral("deviceNumber"), 0, kMaxDeviceNumber, params.deviceNumber);
    takeNumber(fields, QStringLiteral("detectPeriod"), kMinDetectPeriod, kMaxDetectPeriod, params.detectPeriod);
    // The display mode goes between text and code through the two parallel lists, so the value
    // written back is a code, not an index.
    int mode = params.displayMode;
    fields.takeCodedChoice(QStringLiteral("displayMode"), ValueLists::displayModes(), ValueLists::displayModeCodes(), mode);
    params.displayMode = quint8(mode);
    takeChoice(fields, QStringLiteral("comProtocol"), ValueLists::comProtocols(), params.comProtocol);
    takeChoice(fields, QStringLiteral("canProtocol"), ValueLists::canProtocols(), params.canProtocol);
    // Each enable changes only its own bit, so any other bits of portEnables that the radar
    // reported are kept.
    takeEnable(fields, QStringLiteral("uart"), kUartEnable, params.portEnables);
    takeEnable(fields, QStringLiteral("rs485"), kRs485Enable, params.portEnables);
    takeEnable(fields, QStringLiteral("rs232"), kRs232Enable, params.portEnables);
    return fields.error();
}

QString ConfigJson::takeAdvanced(const QJsonObject &values, ADVANCE_PARAM_t &param)
{
    JsonFields fields(values, QStringLiteral("advanced"));
    // The ranges of the advanced dialog's spin boxes.
    takeNumber(fields, QStringLiteral("detectGate"), 0, 65535, param.detectGate);
    takeNumber(fields, QStringLiteral("breakGate"), 0, 100, param.breakGate);
    // pulseWidth must be at least 25 and adjust at least 1; the other advanced values may be 0.
    takeNumber(fields, QStringLiteral("pulseWidth"), 25, 1000, param.pulseWidth);
    takeNumber(fields, QStringLiteral("speedMin"), 0, 250, param.speedMin);
    takeNumber(fields, QStringLiteral("speedMax"), 0, 250, param.speedMax);
    takeNumber(fields, QStringLiteral("adjust"), 1, 100, param.adjust);
    return fields.error();
}
