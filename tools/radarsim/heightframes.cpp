/*
 * Builds one RadarOutput per measured height for each protocol. Each encoder scales metres to its
 * unit with scaled, lays out header, value and padding, and appends the protocol's check value.
 * The position of that check value goes in checkOffset, or -1 when the frame has none. The CAN
 * encoders also mark the output as CAN and set its identifier.
 */
#include "heightframes.h"

#include "checksums.h"

#include <QtMath>

namespace HeightFrames {

namespace {

// Rounds to the nearest unit and clamps into 0..maximum. The negated comparison also sends NaN and
// negative heights to 0. For example, 70000 m at 1000 units per metre exceeds 0xFFFFFF and is sent
// as 0xFFFFFF.
quint32 scaled(double metres, double unitsPerMetre, quint32 maximum)
{
    const double value = std::round(metres * unitsPerMetre);
    if (!(value > 0))
        return 0;
    return value >= maximum ? maximum : quint32(value);
}

RadarOutput height(const QByteArray &bytes, int checkOffset)
{
    RadarOutput out;
    out.kind = RadarOutput::Kind::Height;
    out.bytes = bytes;
    out.checkOffset = checkOffset;
    return out;
}

void appendCrcLowFirst(QByteArray *bytes, quint16 crc)
{
    bytes->append(char(crc & 0xFF));
    bytes->append(char(crc >> 8));
}

quint16 modbus(const QByteArray &bytes)
{
    return crc16Modbus(reinterpret_cast<const quint8 *>(bytes.constData()), uint(bytes.size()));
}

// Layout is AA AA, the message number's low byte, 07, the 7-byte body at 4 to 10, the sum8 of the
// body at 11, then 55 55. checkOffset 11 points at that sum.
RadarOutput nra24(quint8 messageLow, const QByteArray &body)
{
    QByteArray frame("\xAA\xAA", 2);
    frame.append(char(messageLow)).append('\x07');
    frame.append(body); // bytes 4 to 10
    frame.append(char(sum8(body)));
    frame.append("\x55\x55", 2);
    return height(frame, 11);
}

} // namespace

RadarOutput klv(double metres, quint8 validity)
{
    const quint32 mm = scaled(metres, 1000.0, 0xFFFFFF);
    QByteArray frame("\x4B\x4C\x0D\x0A", 4);
    frame.append(char(mm >> 16)).append(char(mm >> 8)).append(char(mm));
    frame.append(char(validity));
    appendCrcLowFirst(&frame, modbus(frame));
    return height(frame, 8);
}

RadarOutput nra24Status()
{
    return nra24(0x0B, QByteArray("\x01\0\0\0\0\0\0", 7));
}

RadarOutput nra24Target(double metres)
{
    const quint32 cm = scaled(metres, 100.0, 0xFFFF);
    QByteArray body(7, '\0');
    body[2] = char(cm >> 8);
    body[3] = char(cm);
    return nra24(0x0C, body);
}

RadarOutput tf03(double metres)
{
    const quint32 cm = scaled(metres, 100.0, 0xFFFF);
    QByteArray frame("\x59\x59", 2);
    frame.append(char(cm)).append(char(cm >> 8));
    frame.append("\xE8\x03\x00\x00", 4); // strength 1000, temperature 0
    frame.append(char(sum8(frame)));
    return height(frame, 8);
}

RadarOutput protocol48(double metres)
{
    // The count is metres × 40, clamped to 14 bits and split into two 7-bit bytes. 5 m gives 200,
    // sent as 48 48 01, because 200 & 0x7F = 0x48 and 200 >> 7 = 1.
    const quint32 count = scaled(metres, 40.0, 0x3FFF); // 40 steps of 2.5 cm per metre
    QByteArray frame(1, '\x48');
    frame.append(char(count & 0x7F)).append(char((count >> 7) & 0x7F));
    return height(frame, -1);
}

RadarOutput ver2(double metres)
{
    const quint32 dm = scaled(metres, 10.0, 0xFFFF);
    QByteArray frame("\xAA\x55", 2);
    frame.append(char(dm)).append(char(dm >> 8));
    frame.append(QByteArray(16, '\0'));
    appendCrcLowFirst(&frame, crc16Ccitt14(reinterpret_cast<const quint8 *>(frame.constData()), frame.size()));
    return height(frame, 20);
}

RadarOutput canKlv(double metres)
{
    const quint32 mm = scaled(metres, 1000.0, 0xFFFFFF);
    QByteArray payload(3, '\0');
    payload.append(char(mm >> 16)).append(char(mm >> 8)).append(char(mm));
    appendCrcLowFirst(&payload, modbus(payload));
    RadarOutput out = height(payload, 6);
    out.isCan = true;
    out.canId = 0x535;
    return out;
}

RadarOutput canNra24(double metres, quint16 deviceNumber)
{
    const quint32 cm = scaled(metres, 100.0, 0xFFFF);
    QByteArray payload(8, '\0');
    payload[2] = char(cm >> 8);
    payload[3] = char(cm);
    RadarOutput out = height(payload, -1);
    out.isCan = true;
    // The identifier is masked to 16 bits. Device 1 gives 0x71C; device 100 gives 0x70C + 0x640 =
    // 0xD4C.
    out.canId = (0x70Cu + 16u * deviceNumber) & 0xFFFFu;
    return out;
}

QVector<quint16> echoSamples(double metres)
{
    constexpr int count = 512;
    constexpr double binsPerMetre = 4.0;
    constexpr double peakWidth = 3.0;
    // The peak sits at bin metres × 4, clamped to the last bin. Each sample is 300 plus a ±40
    // ripple plus up to 3700 at the peak, so values stay between 260 and 4040.
    const double peakBin = qMin(metres * binsPerMetre, double(count - 1));
    QVector<quint16> samples(count);
    for (int k = 0; k < count; ++k) {
        const double distance = (k - peakBin) / peakWidth;
        const double value = 300.0 + 40.0 * std::sin(k * 0.7) + 3700.0 * std::exp(-0.5 * distance * distance);
        samples[k] = quint16(value);
    }
    return samples;
}

} // namespace HeightFrames
