#include "heightdecoders.h"

#include "byteorder.h"
#include "bytesearch.h"
#include "checksums.h"

#include <QDebug>

Q_LOGGING_CATEGORY(lcHeightStream, "velmoro.stream", QtDebugMsg)

namespace {

constexpr char kKlvStart[] = {'\x4B', '\x4C', '\x0D'};
constexpr int kKlvFrameSize = 10;
constexpr char k48Start = '\x48';
constexpr int k48FrameSize = 3;
constexpr char kNra24Start[] = {'\xAA', '\xAA'};
constexpr int kNra24FrameSize = 14;
constexpr quint16 kNra24HeightMessage = 0x070C;
constexpr char kTf03Start[] = {'\x59', '\x59'};
constexpr int kTf03FrameSize = 9;

const quint8 *bytesAt(const QByteArray &buffer, int pos)
{
    return reinterpret_cast<const quint8 *>(buffer.constData()) + pos;
}

quint8 sum8Of(const quint8 *data, int count)
{
    return sum8Buffer(qint16(count), data);
}

} // namespace

int decodeKlvHeight(QByteArray &buffer, double *height, quint8 *valid, ChecksumRecord *record)
{
    if (buffer.size() < kKlvFrameSize)
        return HeightNoFrame;
    const int p = indexOfBytes(buffer, kKlvStart, sizeof kKlvStart);
    if (p < 0 || buffer.size() - p < kKlvFrameSize)
        return HeightNoFrame;

    const quint8 *f = bytesAt(buffer, p);
    const quint32 code = quint32(f[4]) << 16 | quint32(f[5]) << 8 | f[6];
    const quint8 validity = f[7];
    const uint received = uint(f[8]) | uint(f[9]) << 8;
    const uint computed = crc16Modbus(f, 8);
    if (received != computed) {
        *record = {QStringLiteral("KLV"), received, computed, buffer.mid(p, kKlvFrameSize)};
        buffer.remove(p, kKlvFrameSize);
        return HeightChecksumError;
    }

    const float metres = float(code) / 1000.0f;
    qCDebug(lcHeightStream) << "F/T Height:" << double(metres);
    qCDebug(lcHeightStream) << "Height Valid:" << int(validity);
    qCDebug(lcHeightStream) << "Array" << buffer.mid(p, kKlvFrameSize).toHex(' ');
    buffer.remove(p, kKlvFrameSize);
    *height = double(metres);
    *valid = validity;
    return HeightDecoded;
}

int decode48Height(QByteArray &buffer, double *height)
{
    if (buffer.size() < k48FrameSize)
        return HeightNoFrame;
    const int p = buffer.indexOf(k48Start);
    if (p < 0)
        return HeightNoFrame;
    if (buffer.size() - p < k48FrameSize) {
        qCDebug(lcHeightStream) << "Receive Data Not Complete.";
        return HeightNoFrame;
    }

    // Both bytes carry seven bits of one count of 2.5 cm steps.
    const quint8 *f = bytesAt(buffer, p);
    const int steps = (f[2] & 0x7F) * 128 + (f[1] & 0x7F);
    const float metres = float(steps) * 2.5f / 100.0f;
    qCDebug(lcHeightStream) << "48 Height:" << double(metres);
    qCDebug(lcHeightStream) << "Array" << buffer.mid(p, k48FrameSize).toHex(' ');
    buffer.remove(p, k48FrameSize);
    *height = double(metres);
    return HeightDecoded;
}

int decodeNra24Height(QByteArray &buffer, double *height, ChecksumRecord *record)
{
    for (;;) {
        const int p = indexOfBytes(buffer, kNra24Start, sizeof kNra24Start);
        if (p < 0 || buffer.size() - p < kNra24FrameSize)
            return HeightNoFrame;

        const quint8 *f = bytesAt(buffer, p);
        if (f[12] != 0x55 || f[13] != 0x55) {
            qCDebug(lcHeightStream) << "Receive Data Error.";
            qCDebug(lcHeightStream) << "array:" << buffer.mid(p, kNra24FrameSize).toHex(' ');
            buffer.remove(p, kNra24FrameSize);
            return HeightNoFrame;
        }
        const quint16 message = le16(f + 2);
        if (message != kNra24HeightMessage) {
            buffer.remove(p, kNra24FrameSize);
            continue;
        }

        const quint16 code = quint16(f[6] << 8 | f[7]);
        const quint8 computed = sum8Of(f + 4, 7);
        const quint8 received = f[11];
        if (computed != received) {
            *record = {QStringLiteral("NRA24"), computed, received, buffer.mid(p, kNra24FrameSize)};
            buffer.remove(p, kNra24FrameSize);
            return HeightChecksumError;
        }

        const float metres = float(code) / 100.0f;
        qCDebug(lcHeightStream) << "NRA24 Height:" << double(metres);
        qCDebug(lcHeightStream) << "Array" << buffer.mid(p, kNra24FrameSize).toHex(' ');
        buffer.remove(p, kNra24FrameSize);
        *height = double(metres);
        return HeightDecoded;
    }
}

int decodeTf03Height(QByteArray &buffer, double *height, ChecksumRecord *record)
{
    if (buffer.size() < kTf03FrameSize)
        return HeightNoFrame;
    const int p = indexOfBytes(buffer, kTf03Start, sizeof kTf03Start);
    if (p < 0)
        return HeightNoFrame;
    if (buffer.size() - p < kTf03FrameSize) {
        qCDebug(lcHeightStream) << "Receive Data Not Complete.";
        return HeightNoFrame;
    }

    const quint8 *f = bytesAt(buffer, p);
    const quint16 code = le16(f + 2);
    const quint8 computed = sum8Of(f, 8);
    const quint8 received = f[8];
    if (computed != received) {
        *record = {QStringLiteral("TF03"), received, computed, buffer.mid(p, kTf03FrameSize)};
        buffer.remove(p, kTf03FrameSize);
        return HeightChecksumError;
    }

    const float metres = float(code) / 100.0f;
    qCDebug(lcHeightStream) << "TF03 Height:" << double(metres);
    qCDebug(lcHeightStream) << "Array" << buffer.mid(p, kTf03FrameSize).toHex(' ');
    buffer.remove(p, kTf03FrameSize);
    *height = double(metres);
    return HeightDecoded;
}
