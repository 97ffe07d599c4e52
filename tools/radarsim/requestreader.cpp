/*
 * Splits incoming request bytes into checked frames. feed appends bytes to a buffer, then
 * repeatedly finds the earliest accepted header, reads its length field, waits until the whole
 * frame is buffered, and keeps it only when its last byte equals sum8 of the bytes before it. Each
 * problem is added as text and parsing goes on with the rest of the buffer.
 */
#include "requestreader.h"

#include "checksums.h"
#include "radarframes.h"

namespace {
const QByteArray klHeader("\x4B\x4C", 2);
const QByteArray qvHeader("\x51\x56", 2);
constexpr int klMinimum = 9;
constexpr int klMaximum = 4096;
constexpr int qvMinimum = 6;
} // namespace

RequestReader::RequestReader(bool acceptKl, bool acceptQv)
    : acceptKl(acceptKl)
    , acceptQv(acceptQv)
{
}

int RequestReader::findHeader(Framing *framing) const
{
    // When both headers are accepted and present, the earlier one wins. With no Kl header, Qv's
    // position is returned, which is -1 when Qv is absent or not accepted.
    const int kl = acceptKl ? buffer.indexOf(klHeader) : -1;
    const int qv = acceptQv ? buffer.indexOf(qvHeader) : -1;
    if (kl >= 0 && (qv < 0 || kl < qv)) {
        *framing = Framing::Kl;
        return kl;
    }
    *framing = Framing::Qv;
    return qv;
}

QList<RequestReader::Frame> RequestReader::feed(const QByteArray &bytes, QStringList *problems)
{
    buffer.append(bytes);
    QList<Frame> frames;
    for (;;) {
        Framing framing;
        const int start = findHeader(&framing);
        if (start < 0) {
            // Keep a last byte that may be the first half of a header.
            buffer = buffer.right(1);
            return frames;
        }
        if (start > 0) {
            problems->append(QStringLiteral("skipped %1 bytes before a header").arg(start));
            buffer.remove(0, start);
        }
        const bool kl = framing == Framing::Kl;
        // For Kl the length is little-endian in bytes 3 and 4; for Qv it is byte 3. The header and
        // length field must be buffered before they can be read.
        if (buffer.size() < (kl ? 5 : 4))
            return frames;
        const int length = kl ? RadarFrames::readLe16(buffer, 3) : quint8(buffer.at(3));
        if (length < (kl ? klMinimum : qvMinimum) || length > klMaximum) {
            problems->append(QStringLiteral("invalid length %1").arg(length));
            buffer.remove(0, 1);
            continue;
        }
        if (buffer.size() < length)
            return frames;
        const QByteArray frame = buffer.left(length);
        buffer.remove(0, length);
        // For a 9-byte Kl frame, bytes 0 to 7 are summed and compared with byte 8. The frame has
        // already left the buffer, so a mismatch drops it whole.
        const quint8 expected = sum8(frame.left(length - 1));
        if (quint8(frame.at(length - 1)) != expected) {
            problems->append(QStringLiteral("bad sum %1 (expected %2) in %3")
                                 .arg(quint8(frame.at(length - 1)), 2, 16, QLatin1Char('0'))
                                 .arg(expected, 2, 16, QLatin1Char('0'))
                                 .arg(QString::fromLatin1(frame.toHex(' '))));
            continue;
        }
        frames.append({framing, frame});
    }
}
