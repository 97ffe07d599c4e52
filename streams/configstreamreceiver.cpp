/*
 * Cuts configuration frames and height frames out of a growing byte buffer, one event per call.
 * start() appends a received chunk, and the caller then calls next() until it returns Finished.
 * Each call advances a phase machine: KLV heights first when KLV is chosen, then the frame loop,
 * then the other height protocols, then finish(), which drops bytes that can no longer begin a
 * frame. A configuration frame still arriving is moved out into waiting, so the height decoders
 * never see it, and it is put back at the end. leftData and leftSize record the buffer as last
 * left, to detect a caller that changed it between calls.
 */
#include "configstreamreceiver.h"

#include "bytesearch.h"
#include "checksums.h"
#include "configframe.h"
#include "framesearch.h"

#include <QDebug>

#include <cstring>

Q_LOGGING_CATEGORY(lcConfigFrames, "velmoro.frames", QtInfoMsg)

HeightProtocol heightProtocolForComText(const QString &text)
{
    // Both KLV_F and KLV_T choose the KLV decoder. Any other text, the empty one included, gives
    // None.
    if (text == QLatin1String("KLV_F") || text == QLatin1String("KLV_T"))
        return HeightProtocol::Klv;
    if (text == QLatin1String("NRA24"))
        return HeightProtocol::Nra24;
    if (text == QLatin1String("TF03"))
        return HeightProtocol::Tf03;
    if (text == QLatin1String("48"))
        return HeightProtocol::Height48;
    return HeightProtocol::None;
}

namespace {

const quint8 *bytesAt(const QByteArray &buffer, int pos)
{
    return reinterpret_cast<const quint8 *>(buffer.constData()) + pos;
}

int lengthField(const quint8 *frame)
{
    // The length is a 16-bit little-endian field.
    return frame[ConfigFrame::LengthOffset] | frame[ConfigFrame::LengthOffset + 1] << 8;
}

bool isValidLength(int length)
{
    return length >= ConfigFrame::MinLength && length <= ConfigFrame::MaxLength;
}

quint8 frameSum(const quint8 *frame, int length)
{
    // The sum covers every byte but the last, which holds the checksum it is compared with.
    return sum8Buffer(qint16(length - 1), frame);
}

// A whole configuration frame with a good checksum at pos (the radar's own height
// frame, which has none, does not count).
bool isGoodConfigFrame(const QByteArray &buffer, int pos)
{
    // firstWholeFrameIn uses this as its test when it looks for a real frame starting inside a bad
    // one.
    if (buffer.size() - pos < ConfigFrame::MinLength)
        return false;
    const quint8 *f = bytesAt(buffer, pos);
    const int length = lengthField(f);
    return f[ConfigFrame::CommandOffset] != ConfigFrame::HeightFrameCommand && isValidLength(length)
           && buffer.size() - pos >= length && frameSum(f, length) == f[length - 1];
}

} // namespace

void ConfigStreamReceiver::start(QByteArray &buffer, const QByteArray &bytes)
{
    // A call the caller left before Finished still owes the buffer its waiting frame.
    forgetWaitingIfReplaced(buffer);
    // The forget step must come first, so that held bytes are not appended to a buffer the caller
    // replaced.
    putBackWaiting(buffer);
    searchFrom = 0;

    // At the limit, the buffer is cleared and the new chunk is dropped too; the next call reports
    // Overflow.
    if (buffer.size() >= ConfigFrame::BufferLimit) {
        qCDebug(lcConfigFrames) << "dataBuffer Overflow.";
        buffer.clear();
        phase = Phase::Overflowed;
    } else {
        // Frames are cut out of the buffer in place; keeping its capacity spares an
        // allocation each time a chunk empties it.
        if (buffer.capacity() < ConfigFrame::BufferLimit)
            buffer.reserve(ConfigFrame::BufferLimit);
        buffer.append(bytes);
        phase = Phase::Begin;
    }
    leftData = buffer.constData();
    leftSize = buffer.size();
}

const ReceiveEvent &ConfigStreamReceiver::next(QByteArray &buffer, HeightProtocol protocol)
{
    // A buffer changed by the caller since it was last left invalidates searchFrom, so the search
    // restarts from 0.
    if (buffer.constData() != leftData || buffer.size() != leftSize) {
        forgetWaitingIfReplaced(buffer);
        searchFrom = 0;
    }
    // Only an event that decoded a height carries a number; every other event carries NaN.
    event.height = std::numeric_limits<double>::quiet_NaN();
    const ReceiveEvent &found = step(buffer, protocol);
    leftData = buffer.constData();
    leftSize = buffer.size();
    return found;
}

const ReceiveEvent &ConfigStreamReceiver::step(QByteArray &buffer, HeightProtocol protocol)
{
    switch (phase) {
    // After Finished, further calls keep returning Finished.
    case Phase::Idle:
        return finish(buffer, protocol);
    case Phase::Overflowed:
        // Overflow is reported once, then the next call reports Finished.
        phase = Phase::Idle;
        event.kind = ReceiveEvent::Overflow;
        return event;
    case Phase::Begin:
        phase = protocol == HeightProtocol::Klv ? Phase::KlvHeights : Phase::Frames;
        return step(buffer, protocol);
    case Phase::KlvHeights:
        // This phase is kept while heights keep coming, so each call yields one KLV height.
        if (protocol == HeightProtocol::Klv && event.takeHeight(buffer, protocol))
            return event;
        phase = Phase::Frames;
        return nextFrame(buffer, protocol);
    case Phase::Frames:
        return nextFrame(buffer, protocol);
    case Phase::FramesDone:
        // The phase after IncompleteFrame: this call reports FrameLoopDone, and the heights
        // follow.
        return frameLoopDone();
    case Phase::Heights:
        // KLV frames were taken before the frame loop.
        if (protocol != HeightProtocol::Klv && event.takeHeight(buffer, protocol))
            return event;
        return finish(buffer, protocol);
    }
    return finish(buffer, protocol);
}

const ReceiveEvent &ConfigStreamReceiver::frameLoopDone()
{
    phase = Phase::Heights;
    event.kind = ReceiveEvent::FrameLoopDone;
    return event;
}

const ReceiveEvent &ConfigStreamReceiver::nextFrame(QByteArray &buffer, HeightProtocol protocol)
{
    for (;;) {
        const int i = indexOfBytes(buffer, ConfigFrame::Header, sizeof ConfigFrame::Header, searchFrom);
        if (i < 0)
            return frameLoopDone();
        const HeightFrameCheck around = heightFrameAround(buffer, i, protocol);
        // A header inside a whole height frame is part of its payload, so the search skips one
        // byte.
        if (around == WholeHeightFrame) {
            searchFrom = i + 1;
            continue;
        }
        // Too few bytes to judge the frame: the rest of the buffer is held back so the height
        // decoders do not read it.
        if (around == HeightFrameShort || buffer.size() - i < ConfigFrame::MinLength) {
            holdWaitingFrame(buffer, i);
            return frameLoopDone();
        }

        const quint8 *f = bytesAt(buffer, i);
        const quint8 command = f[ConfigFrame::CommandOffset];
        int length = lengthField(f);
        event.command = command;
        // The height frame has a fixed length and no checksum, so its length field is ignored.
        if (command == ConfigFrame::HeightFrameCommand) {
            length = ConfigFrame::HeightFrameLength;
        } else if (!isValidLength(length)) {
            qCDebug(lcConfigFrames) << "invalid length:" << length;
            qCDebug(lcConfigFrames) << "invalid data:" << buffer.mid(i, 5).toHex(' ');
            // Only this header is skipped, and nothing is removed, so the bytes remain for the
            // height decoders.
            searchFrom = i + 1;
            event.kind = ReceiveEvent::InvalidLength;
            event.length = length;
            return event;
        }
        event.length = length;
        const bool complete = buffer.size() - i >= length;
        if (complete && (command == ConfigFrame::HeightFrameCommand || frameSum(f, length) == f[length - 1])) {
            event.takeFrame(buffer, i, length);
            // The frame was cut out, so the bytes after it now start at i.
            searchFrom = i;
            return event;
        }

        // No whole frame is shorter than a read request.
        bool pending = false;
        // A bad or unfinished frame may hide a real one. The search looks between i + 1 and the
        // claimed end, but only when the span is whole or enough bytes follow the header. pending
        // tells that a candidate may still complete.
        const int inside = complete || buffer.size() - (i + 1) >= ConfigFrame::MinLength
                               ? firstWholeFrameIn(buffer, i + 1, qMin(buffer.size(), i + length), protocol,
                                                   ConfigFrame::Header, isGoodConfigFrame, &pending)
                               : -1;
        if (inside >= 0) {
            qCDebug(lcConfigFrames) << "invalid data:" << buffer.mid(i, inside - i).toHex(' ');
            // The bytes before the inner frame are dropped, so the inner frame now starts at i.
            buffer.remove(i, inside - i);
            searchFrom = i;
            continue;
        }
        if (!complete || pending) {
            holdWaitingFrame(buffer, i);
            event.kind = ReceiveEvent::IncompleteFrame;
            // The next call reports FrameLoopDone without searching again.
            phase = Phase::FramesDone;
            return event;
        }

        const quint8 computed = frameSum(f, length);
        const quint8 received = f[length - 1];
        event.kind = ReceiveEvent::FrameChecksumError;
        // The tag is "KL" plus the command in decimal, so command 0x3C gives "KL60".
        event.record = {QStringLiteral("KL") + QString::number(command), computed, received, buffer.mid(i, length)};
        qCDebug(lcConfigFrames) << "len:" << length;
        // The whole frame with the bad sum is dropped, and the search resumes where it stood.
        buffer.remove(i, length);
        searchFrom = i;
        return event;
    }
}

void ConfigStreamReceiver::holdWaitingFrame(QByteArray &buffer, int header)
{
    const int size = buffer.size() - header;
    waiting.resize(size);
    std::memcpy(waiting.data(), buffer.constData() + header, size_t(size));
    // truncate keeps the buffer's storage, so leftData still matches on the next call.
    buffer.truncate(header);
    holding = true;
}

void ConfigStreamReceiver::forgetWaitingIfReplaced(const QByteArray &buffer)
{
    // A caller that clears or replaces the buffer means to drop what it held;
    // removing bytes in place (the 77G update step) keeps the storage.
    if (holding && buffer.constData() != leftData)
        holding = false;
}

void ConfigStreamReceiver::putBackWaiting(QByteArray &buffer)
{
    if (holding)
        buffer.append(waiting);
    holding = false;
}


const ReceiveEvent &ConfigStreamReceiver::finish(QByteArray &buffer, HeightProtocol protocol)
{
    // The frame loop and the height decoders took every frame they could: only a
    // height frame cut off at the end (the first start left) or a header whose 4C
    // is still to come may yet complete. Nothing before them can. Mostly such a
    // frame is all there is.
    if (phase == Phase::Heights && !buffer.isEmpty()
        && !(buffer.size() < heightFrameSize(protocol) && buffer.at(0) == heightFrameFirstByte(protocol))
        && !(buffer.size() == 1 && buffer.at(0) == ConfigFrame::Header[0])) {
        // A buffer that is only a cut-off height frame or a lone first header byte is left whole.
        // Otherwise, the bytes are kept from the earliest point where a frame may still begin: a
        // trailing first header byte, a height-frame start, or the other header. For example, ten
        // stray bytes ending in Header[0] lose nine.
        int keep = buffer.size();
        if (buffer.back() == ConfigFrame::Header[0])
            keep = buffer.size() - 1;
        const int height = indexOfHeightFrameStart(buffer, protocol);
        if (height >= 0)
            keep = qMin(keep, height);
        if (otherHeader) {
            const int other = indexOfBytes(buffer, otherHeader, 2);
            if (other >= 0)
                keep = qMin(keep, other);
            else if (buffer.back() == otherHeader[0])
                keep = qMin(keep, buffer.size() - 1);
        }
        buffer.remove(0, keep);
    }
    // The held frame returns only after trimming, so the trim never cuts it.
    putBackWaiting(buffer);
    phase = Phase::Idle;
    event.kind = ReceiveEvent::Finished;
    return event;
}
