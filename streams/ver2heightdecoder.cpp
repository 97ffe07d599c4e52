/*
 * Looks for the two VER2 start bytes and, once a whole frame follows them, checks its CRC over the
 * first 20 bytes and removes the frame from the buffer whether or not it matches.
 */
#include "ver2heightdecoder.h"

#include "bytesearch.h"
#include "checksums.h"

#include <QDebug>

namespace {

constexpr char kVer2Start[] = {heightFrameFirstByte(HeightProtocol::Ver2), '\x55'};
constexpr int kVer2FrameSize = heightFrameSize(HeightProtocol::Ver2);
constexpr int kVer2CheckedSize = 20;

} // namespace

int decodeVer2Height(QByteArray &buffer, double *height, ChecksumRecord *record)
{
    if (buffer.size() < kVer2FrameSize)
        return HeightNoFrame;
    const int p = indexOfBytes(buffer, kVer2Start, sizeof kVer2Start);
    if (p < 0)
        return HeightNoFrame;
    // A start found near the end waits for the rest; the bytes before it are left in place.
    if (buffer.size() - p < kVer2FrameSize) {
        qCDebug(lcHeightStream) << "Receive Data Not Complete.";
        return HeightNoFrame;
    }

    const auto *f = reinterpret_cast<const quint8 *>(buffer.constData()) + p;
    // Little-endian: bytes 34 12 give 0x1234 = 4660, which is 466.0 m after the division by 10.
    const quint16 code = quint16(f[2] | f[3] << 8);
    const uint received = uint(f[20]) | uint(f[21]) << 8;
    const uint computed = crc16Ccitt14(f, kVer2CheckedSize);
    if (received != computed) {
        *record = {QStringLiteral("VER2"), received, computed, buffer.mid(p, kVer2FrameSize)};
        buffer.remove(p, kVer2FrameSize);
        return HeightChecksumError;
    }

    buffer.remove(p, kVer2FrameSize);
    *height = double(float(code) / 10.0f);
    return HeightDecoded;
}
