/*
 * Encodes and decodes the configuration payloads that the radars exchange on the serial byte
 * stream and on CAN. Each serial decoder reads fixed offsets of a whole frame, starting at offset
 * 8. Each CAN decoder reads from offset 0 of the payload. Every decoder first checks a minimum
 * size and returns nullopt when the input is short. Encoders build the matching byte records with
 * little-endian 16-bit values through appendLe16. Only the CAN height frames read big-endian
 * values, then scale them to metres through single precision.
 */
#include "radarpayloads.h"

#include "checksums.h"

namespace {

// The cast through quint8 makes bytes above 0x7F read as 128..255 instead of as negative chars.
quint8 u8(const QByteArray &bytes, int offset)
{
    return quint8(bytes.at(offset));
}

void appendLe16(QByteArray &bytes, quint16 value)
{
    bytes += le16Bytes(value);
}

} // namespace

namespace RadarPayloads {

QString DeviceInfo::versionText() const
{
    return QStringLiteral("%1.%2.%3.%4").arg(version[0]).arg(version[1]).arg(version[2]).arg(version[3]);
}

// Both DeviceInfo decoders share this layout: two bytes of device type, then four version bytes.
// Callers check that the six bytes exist.
static DeviceInfo deviceInfoAt(const QByteArray &bytes, int offset)
{
    DeviceInfo info;
    info.deviceType = le16(bytes, offset);
    for (int k = 0; k < 4; ++k)
        info.version[size_t(k)] = u8(bytes, offset + 2 + k);
    return info;
}

std::optional<DeviceInfo> DeviceInfo::fromSerialReply(const QByteArray &frame)
{
    if (frame.size() < 15)
        return std::nullopt;
    return deviceInfoAt(frame, 8);
}

std::optional<DeviceInfo> DeviceInfo::fromCanReply(const QByteArray &payload)
{
    if (payload.size() < 6)
        return std::nullopt;
    return deviceInfoAt(payload, 0);
}

std::optional<BasicInfo> BasicInfo::fromSerialReply(const QByteArray &frame)
{
    // 75 bytes is 8 bytes before the fields, 2 type bytes, two 32-byte fields and one byte more.
    if (frame.size() < 75)
        return std::nullopt;
    BasicInfo info;
    info.deviceType = le16(frame, 8);
    info.description = fieldText(frame, 10);
    info.location = fieldText(frame, 10 + FieldSize);
    return info;
}

QByteArray BasicInfo::field(const QString &text)
{
    // left() cuts the UTF-8 at 32 bytes, and append pads with zeros to exactly 32, so "ab" becomes
    // 'a', 'b' and 30 zero bytes. A full 32-byte text keeps no zero byte.
    QByteArray bytes = text.toUtf8().left(FieldSize);
    bytes.append(FieldSize - bytes.size(), '\0');
    return bytes;
}

QByteArray BasicInfo::textBlock(const QString &description, const QString &location)
{
    return field(description) + field(location);
}

QString BasicInfo::fieldText(const QByteArray &bytes, int offset)
{
    const QByteArray field = bytes.mid(offset, FieldSize);
    const int end = field.indexOf('\0');
    // A field with no zero byte is read whole. mid() returns fewer bytes near the buffer's end
    // instead of reading past it.
    return QString::fromUtf8(end < 0 ? field : field.left(end));
}

QByteArray PortConfig::record() const
{
    QByteArray bytes;
    // The record puts RS485 before RS232, against the field order, and fromSerialReply reads it
    // back in this same order.
    bytes.append(char(uartBaud));
    bytes.append(char(uartParity));
    bytes.append(char(rs485Baud));
    bytes.append(char(rs485Parity));
    bytes.append(char(rs232Baud));
    bytes.append(char(rs232Parity));
    bytes.append(char(canBaud));
    return bytes;
}

std::optional<PortConfig> PortConfig::fromSerialReply(const QByteArray &frame)
{
    if (frame.size() < 20)
        return std::nullopt;
    PortConfig config;
    config.uartBaud = u8(frame, 8);
    config.uartParity = u8(frame, 9);
    config.rs485Baud = u8(frame, 10);
    config.rs485Parity = u8(frame, 11);
    config.rs232Baud = u8(frame, 12);
    config.rs232Parity = u8(frame, 13);
    config.canBaud = u8(frame, 14);
    return config;
}

std::optional<PortConfig> PortConfig::fromCanReply(const QByteArray &payload)
{
    if (payload.size() < 8)
        return std::nullopt;
    PortConfig config;
    // On CAN, RS232 comes before RS485, so the serial and CAN layouts are not interchangeable. The
    // status at byte 7 is not read.
    config.uartBaud = u8(payload, 0);
    config.uartParity = u8(payload, 1);
    config.rs232Baud = u8(payload, 2);
    config.rs232Parity = u8(payload, 3);
    config.rs485Baud = u8(payload, 4);
    config.rs485Parity = u8(payload, 5);
    config.canBaud = u8(payload, 6);
    return config;
}

QByteArray PortConfig::canIdBytes(quint32 canId)
{
    QByteArray bytes;
    // The low half goes first and the high half second, so 0x12345678 becomes 78 56 34 12.
    appendLe16(bytes, quint16(canId & 0xFFFF));
    appendLe16(bytes, quint16(canId >> 16));
    return bytes;
}

std::optional<quint32> PortConfig::canIdFromSerialReply(const QByteArray &frame)
{
    if (frame.size() < 20)
        return std::nullopt;
    return le32(frame, 15);
}

std::optional<quint32> PortConfig::canIdFromCanReply(const QByteArray &payload)
{
    if (payload.size() < 6)
        return std::nullopt;
    return le32(payload, 0);
}

QByteArray DetectionParams::record() const
{
    // The bytes not set here (4, 6..12, 15 and 16) stay zero.
    QByteArray bytes(18, '\0');
    bytes[0] = char(deviceNumber & 0xFF);
    bytes[1] = char(deviceNumber >> 8);
    bytes[2] = char(detectPeriod & 0xFF);
    bytes[3] = char(detectPeriod >> 8);
    bytes[5] = char(displayMode);
    bytes[13] = char(canProtocol);
    bytes[14] = char(comProtocol);
    bytes[17] = char(portEnables);
    return bytes;
}

QByteArray DetectionParams::canPayload() const
{
    QByteArray bytes;
    // Only the device number's low byte fits this layout, so 0x0123 goes out as 0x23.
    bytes.append(char(deviceNumber & 0xFF));
    bytes.append(char(canProtocol));
    bytes.append(char(comProtocol));
    appendLe16(bytes, detectPeriod);
    bytes.append(char(displayMode));
    bytes.append(char(portEnables));
    return bytes;
}

std::optional<DetectionParams> DetectionParams::fromSerialReply(const QByteArray &frame)
{
    if (frame.size() < 27)
        return std::nullopt;
    DetectionParams params;
    // Each field sits at its record offset plus 8: record byte 5 is at 13, and record byte 17 is
    // at 25.
    params.deviceNumber = le16(frame, 8);
    params.detectPeriod = le16(frame, 10);
    params.displayMode = u8(frame, 13);
    params.canProtocol = u8(frame, 21);
    params.comProtocol = u8(frame, 22);
    params.portEnables = u8(frame, 25);
    return params;
}

std::optional<DetectionParams> DetectionParams::fromCanReply(const QByteArray &payload)
{
    if (payload.size() < 8)
        return std::nullopt;
    DetectionParams params;
    // The CAN reply carries one byte of device number, so the high byte stays 0.
    params.deviceNumber = u8(payload, 0);
    params.canProtocol = u8(payload, 1);
    params.comProtocol = u8(payload, 2);
    params.detectPeriod = le16(payload, 3);
    params.displayMode = u8(payload, 5);
    params.portEnables = u8(payload, 6);
    return params;
}

namespace AdvanceParams {

QByteArray payload(const ADVANCE_PARAM_t &param)
{
    QByteArray bytes;
    for (quint16 value : {param.detectGate, param.breakGate, param.pulseWidth, param.speedMin,
                          param.speedMax, param.adjust})
        appendLe16(bytes, value);
    return bytes;
}

QByteArray canFirstHalf(const ADVANCE_PARAM_t &param)
{
    QByteArray bytes;
    for (quint16 value : {param.detectGate, param.breakGate, param.pulseWidth})
        appendLe16(bytes, value);
    return bytes;
}

QByteArray canSecondHalf(const ADVANCE_PARAM_t &param)
{
    QByteArray bytes;
    // This half puts adjust first, whereas payload() puts it last.
    for (quint16 value : {param.adjust, param.speedMin, param.speedMax})
        appendLe16(bytes, value);
    return bytes;
}

std::optional<ADVANCE_PARAM_t> fromSerialReply(const QByteArray &frame)
{
    if (frame.size() < 21)
        return std::nullopt;
    ADVANCE_PARAM_t param;
    param.detectGate = le16(frame, 8);
    param.breakGate = le16(frame, 10);
    param.pulseWidth = le16(frame, 12);
    param.speedMin = le16(frame, 14);
    param.speedMax = le16(frame, 16);
    param.adjust = le16(frame, 18);
    return param;
}

std::optional<ADVANCE_PARAM_t> fromCanFirstHalf(const QByteArray &payload)
{
    if (payload.size() < 6)
        return std::nullopt;
    ADVANCE_PARAM_t param;
    param.detectGate = le16(payload, 0);
    param.breakGate = le16(payload, 2);
    param.pulseWidth = le16(payload, 4);
    return param;
}

std::optional<ADVANCE_PARAM_t> fromCanSecondHalf(const QByteArray &payload)
{
    if (payload.size() < 6)
        return std::nullopt;
    ADVANCE_PARAM_t param;
    param.adjust = le16(payload, 0);
    param.speedMin = le16(payload, 2);
    param.speedMax = le16(payload, 4);
    return param;
}

} // namespace AdvanceParams

namespace EchoData {

std::optional<QVector<quint16>> samplesFromReply(const QByteArray &frame)
{
    // A reply of any other length gives nullopt: 1033 is 8 + 2 × 512 + 1.
    if (frame.size() != FrameLength)
        return std::nullopt;
    QVector<quint16> samples(SampleCount);
    // Sample k lies at 8 + 2k, so sample 511 ends at byte 1031 and the last byte is not read.
    for (int k = 0; k < SampleCount; ++k)
        samples[k] = le16(frame, 8 + 2 * k);
    return samples;
}

} // namespace EchoData

namespace CanHeight {

quint32 nra24Identifier(quint16 deviceNumber)
{
    // Device number 1 gives 0x71C. The mask wraps larger results back into 16 bits.
    return (0x70Cu + 16u * deviceNumber) & 0xFFFFu;
}

std::optional<double> nra24Height(const QByteArray &payload)
{
    if (payload.size() < 4)
        return std::nullopt;
    // Bytes 0x01 0x2C give 300 cm, which is 3.0. Passing through float rounds the value to single
    // precision.
    const quint16 centimetres = quint16(u8(payload, 2) << 8 | u8(payload, 3));
    return double(float(centimetres / 100.0));
}

double KlvFrame::height() const
{
    // heightCode is in millimetres, so 1500 gives 1.5.
    return checkMatches() ? double(float(heightCode / 1000.0)) : 0.0;
}

std::optional<KlvFrame> klvFrame(const QByteArray &payload)
{
    if (payload.size() < 8)
        return std::nullopt;
    KlvFrame frame;
    // Bytes 3..5 form a 24-bit big-endian value; bytes 0..2 are not decoded.
    frame.heightCode = quint32(u8(payload, 3)) << 16 | quint32(u8(payload, 4)) << 8 | u8(payload, 5);
    frame.receivedCheck = le16(payload, 6);
    // The CRC covers payload bytes 0..5, and checkMatches compares it with the little-endian value
    // at 6..7.
    frame.computedCheck = crc16Modbus(reinterpret_cast<const quint8 *>(payload.constData()), 6);
    return frame;
}

} // namespace CanHeight

} // namespace RadarPayloads
