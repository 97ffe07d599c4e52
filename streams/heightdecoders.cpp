/*
 * Turns height frames of each protocol into metres and tests them in place for the frame search.
 * Each decode function finds its protocol's start pattern in the buffer and waits while the frame
 * is cut off. It checks the frame, removes it, and returns HeightDecoded, HeightNoFrame or
 * HeightChecksumError, filling a ChecksumRecord for the last. checkHeightFrame() and
 * indexOfHeightFrameStart() apply the same start patterns and checks without removing anything.
 * formatOf() ties each protocol to its start pattern and size.
 */
#include "heightdecoders.h"

#include "byteorder.h"
#include "bytesearch.h"
#include "checksums.h"
#include "configframe.h"

#include <QDebug>

#include <cstring>

// QtInfoMsg leaves the debug lines of this category off unless logging rules enable them.
Q_LOGGING_CATEGORY(lcHeightStream, "velmoro.stream", QtInfoMsg)

namespace {

// The start patterns and sizes come from heightFrameFirstByte() and heightFrameSize(), so the
// decoders and the frame search agree on them.
constexpr char kKlvStart[] = {heightFrameFirstByte(HeightProtocol::Klv), '\x4C', '\x0D'};
constexpr int kKlvFrameSize = heightFrameSize(HeightProtocol::Klv);
constexpr char k48Start = heightFrameFirstByte(HeightProtocol::Height48);
constexpr int k48FrameSize = heightFrameSize(HeightProtocol::Height48);
constexpr char kNra24Start[] = {heightFrameFirstByte(HeightProtocol::Nra24), '\xAA'};
constexpr int kNra24FrameSize = heightFrameSize(HeightProtocol::Nra24);
constexpr quint16 kNra24HeightMessage = 0x070C;
constexpr char kTf03Start[] = {heightFrameFirstByte(HeightProtocol::Tf03), '\x59'};
constexpr int kTf03FrameSize = heightFrameSize(HeightProtocol::Tf03);
constexpr char kVer2Start[] = {heightFrameFirstByte(HeightProtocol::Ver2), '\x55'};
constexpr int kVer2FrameSize = heightFrameSize(HeightProtocol::Ver2);

const quint8 *bytesAt(const QByteArray &buffer, int pos)
{
    return reinterpret_cast<const quint8 *>(buffer.constData()) + pos;
}

quint8 sum8Of(const quint8 *data, int count)
{
    return sum8Buffer(qint16(count), data);
}

// The received CRC sits low byte first at bytes 8 and 9, behind the 8 bytes it covers.
uint klvReceivedCrc(const quint8 *frame)
{
    return uint(frame[8]) | uint(frame[9]) << 8;
}

uint klvComputedCrc(const quint8 *frame)
{
    return crc16Modbus(frame, 8);
}

bool hasNra24EndMarker(const quint8 *frame)
{
    return frame[12] == 0x55 && frame[13] == 0x55;
}

quint8 tf03Sum(const quint8 *frame)
{
    return sum8Of(frame, 8);
}

// The debug lines of a decoded frame: its height and its bytes. Callers ask the
// category first, once for both lines.
void logDecoded(const char *heightLine, float metres, const QByteArray &buffer, int pos, int size)
{
    qCDebug(lcHeightStream) << heightLine << double(metres);
    qCDebug(lcHeightStream) << "Array" << buffer.mid(pos, size).toHex(' ');
}

struct FrameFormat
{
    const char *start;
    int startSize;
    int frameSize;
};

// None yields a zero frame size, which checkHeightFrame() and indexOfHeightFrameStart() take as
// "no protocol".
FrameFormat formatOf(HeightProtocol protocol)
{
    switch (protocol) {
    case HeightProtocol::Klv:
        return {kKlvStart, int(sizeof kKlvStart), kKlvFrameSize};
    case HeightProtocol::Nra24:
        return {kNra24Start, int(sizeof kNra24Start), kNra24FrameSize};
    case HeightProtocol::Tf03:
        return {kTf03Start, int(sizeof kTf03Start), kTf03FrameSize};
    case HeightProtocol::Height48:
        return {&k48Start, 1, k48FrameSize};
    case HeightProtocol::Ver2:
        return {kVer2Start, int(sizeof kVer2Start), kVer2FrameSize};
    case HeightProtocol::None:
        break;
    }
    return {nullptr, 0, 0};
}

} // namespace

int decodeKlvHeight(QByteArray &buffer, double *height, quint8 *valid, ChecksumRecord *record)
{
    if (buffer.size() < kKlvFrameSize)
        return HeightNoFrame;
    const int p = indexOfBytes(buffer, kKlvStart, sizeof kKlvStart);
    // Only the first start pattern is looked at. A frame still cut off stays in the buffer to be
    // completed by later bytes.
    if (p < 0 || buffer.size() - p < kKlvFrameSize)
        return HeightNoFrame;

    const quint8 *f = bytesAt(buffer, p);
    // Three bytes, high byte first, in thousandths of a metre: 00 30 39 gives 12345, which is
    // 12.345 m.
    const quint32 code = quint32(f[4]) << 16 | quint32(f[5]) << 8 | f[6];
    const quint8 validity = f[7];
    const uint received = klvReceivedCrc(f);
    const uint computed = klvComputedCrc(f);
    if (received != computed) {
        *record = {QStringLiteral("KLV"), received, computed, buffer.mid(p, kKlvFrameSize)};
        // A frame with a bad CRC is removed, so the next call goes on behind it.
        buffer.remove(p, kKlvFrameSize);
        return HeightChecksumError;
    }

    const float metres = float(code) / 1000.0f;
    // The category is asked once, so a disabled log costs neither the hex text nor the copy.
    if (lcHeightStream().isDebugEnabled()) {
        qCDebug(lcHeightStream) << "F/T Height:" << double(metres);
        qCDebug(lcHeightStream) << "Height Valid:" << int(validity);
        qCDebug(lcHeightStream) << "Array" << buffer.mid(p, kKlvFrameSize).toHex(' ');
    }
    buffer.remove(p, kKlvFrameSize);
    *height = double(metres);
    *valid = validity;
    return HeightDecoded;
}

int decode48Height(QByteArray &buffer, double *height)
{
    if (buffer.size() < k48FrameSize)
        return HeightNoFrame;
    // A frame has no checksum, so the first start byte with enough bytes behind it is taken as a
    // frame.
    const int p = buffer.indexOf(k48Start);
    if (p < 0)
        return HeightNoFrame;
    if (buffer.size() - p < k48FrameSize) {
        qCDebug(lcHeightStream) << "Receive Data Not Complete.";
        return HeightNoFrame;
    }

    // Both bytes carry seven bits of one count of 2.5 cm steps.
    const quint8 *f = bytesAt(buffer, p);
    // Example: byte 1 = 0x10 and byte 2 = 0x01 give 1 * 128 + 16 = 144 steps, which is 3.6 m.
    const int steps = (f[2] & 0x7F) * 128 + (f[1] & 0x7F);
    const float metres = float(steps) * 2.5f / 100.0f;
    if (lcHeightStream().isDebugEnabled())
        logDecoded("48 Height:", metres, buffer, p, k48FrameSize);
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
        // A frame without its end marker is dropped as a whole and reported as no frame, not as a
        // checksum error.
        if (!hasNra24EndMarker(f)) {
            qCDebug(lcHeightStream) << "Receive Data Error.";
            qCDebug(lcHeightStream) << "array:" << buffer.mid(p, kNra24FrameSize).toHex(' ');
            buffer.remove(p, kNra24FrameSize);
            return HeightNoFrame;
        }
        const quint16 message = le16(f + 2);
        // Whole frames carrying any other message are dropped and the search goes on, so one call
        // can skip several of them.
        if (message != kNra24HeightMessage) {
            buffer.remove(p, kNra24FrameSize);
            continue;
        }

        // The height is read high byte first at bytes 6 and 7, in hundredths of a metre. The
        // message code above is read by le16().
        const quint16 code = quint16(f[6] << 8 | f[7]);
        // The sum covers bytes 4 to 10 and is compared with byte 11.
        const quint8 computed = sum8Of(f + 4, 7);
        const quint8 received = f[11];
        if (computed != received) {
            *record = {QStringLiteral("NRA24"), computed, received, buffer.mid(p, kNra24FrameSize)};
            buffer.remove(p, kNra24FrameSize);
            return HeightChecksumError;
        }

        const float metres = float(code) / 100.0f;
        if (lcHeightStream().isDebugEnabled())
            logDecoded("NRA24 Height:", metres, buffer, p, kNra24FrameSize);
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
    // Low byte first, in hundredths of a metre: 10 27 gives 10000, which is 100.00 m. The sum of
    // the first 8 bytes must equal byte 8.
    const quint16 code = le16(f + 2);
    const quint8 computed = tf03Sum(f);
    const quint8 received = f[8];
    if (computed != received) {
        *record = {QStringLiteral("TF03"), received, computed, buffer.mid(p, kTf03FrameSize)};
        buffer.remove(p, kTf03FrameSize);
        return HeightChecksumError;
    }

    const float metres = float(code) / 100.0f;
    if (lcHeightStream().isDebugEnabled())
        logDecoded("TF03 Height:", metres, buffer, p, kTf03FrameSize);
    buffer.remove(p, kTf03FrameSize);
    *height = double(metres);
    return HeightDecoded;
}

HeightFrameCheck checkHeightFrame(const QByteArray &buffer, int pos, HeightProtocol protocol)
{
    const FrameFormat format = formatOf(protocol);
    if (format.frameSize == 0 || pos < 0 || pos >= buffer.size())
        return NotHeightFrame;
    const int available = buffer.size() - pos;
    // Only the bytes present are compared, so a buffer that ends partway into the start pattern
    // counts as a cut-off frame rather than no frame.
    if (std::memcmp(buffer.constData() + pos, format.start, size_t(qMin(available, format.startSize))) != 0)
        return NotHeightFrame;
    // A "48" frame is told by the start of the frame behind it.
    const int needed = protocol == HeightProtocol::Height48 ? format.frameSize + 1 : format.frameSize;
    if (available < needed)
        return HeightFrameShort;

    const quint8 *f = bytesAt(buffer, pos);
    bool holds = false;
    switch (protocol) {
    case HeightProtocol::Klv:
        holds = klvReceivedCrc(f) == klvComputedCrc(f);
        break;
    case HeightProtocol::Nra24:
        holds = hasNra24EndMarker(f);
        break;
    case HeightProtocol::Tf03:
        holds = tf03Sum(f) == f[8];
        break;
    case HeightProtocol::Height48:
        // Byte 3 must be another "48" start or the first configuration header byte.
        holds = f[3] == quint8(k48Start) || f[3] == quint8(ConfigFrame::Header[0]);
        break;
    case HeightProtocol::Ver2:
        // The stored CRC sits low byte first at bytes 20 and 21, behind the 20 bytes it covers.
        holds = (uint(f[20]) | uint(f[21]) << 8) == crc16Ccitt14(f, 20);
        break;
    case HeightProtocol::None:
        break;
    }
    return holds ? WholeHeightFrame : NotHeightFrame;
}

bool heightFrameHasCheck(HeightProtocol protocol)
{
    // A "48" frame is only recognised by what follows it, so firstWholeFrameIn() does not use it
    // to resynchronise.
    return protocol != HeightProtocol::None && protocol != HeightProtocol::Height48;
}

int indexOfHeightFrameStart(const QByteArray &buffer, HeightProtocol protocol, int from, int to)
{
    const FrameFormat format = formatOf(protocol);
    if (format.frameSize == 0)
        return -1;
    const int whole = indexOfBytes(buffer, format.start, format.startSize, from, to);
    if (whole >= 0)
        return whole;
    // The start pattern cut off by the end of the buffer, longest part first.
    for (int part = format.startSize - 1; part > 0; --part) {
        const int at = buffer.size() - part;
        if (at >= qMax(from, 0) && (to < 0 || at < to)
            && std::memcmp(buffer.constData() + at, format.start, size_t(part)) == 0)
            return at;
    }
    return -1;
}
