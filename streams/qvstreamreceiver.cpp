/*
 * Drives the pull loop of the 1000M stream. start or startOnBuffer fills the buffer and sets the
 * phase; each next call then runs step, which moves from Frames to Heights to Idle and yields one
 * QV frame or one height per event. A frame still waiting for bytes is held by WaitingFrame.
 * handedBack records the buffer's storage and size, so the next call can tell whether the caller
 * changed it. searchFrom lets the frame loop resume behind headers already judged.
 */
#include "qvstreamreceiver.h"

#include "bytesearch.h"
#include "checksums.h"
#include "framesearch.h"
#include "qvframe.h"

#include <QDebug>

Q_LOGGING_CATEGORY(lcQvFrames, "velmoro.qvframes", QtInfoMsg)

namespace {

// A whole QV frame at pos needs three things: its length byte is at least MinLength, the frame
// fits in the buffer, and its last byte equals the sum8 of the bytes before it. Also passed to
// firstWholeFrameIn as its frame test.
bool isGoodQvFrame(const QByteArray &buffer, int pos)
{
    if (buffer.size() - pos < QvFrame::MinLength)
        return false;
    const auto *f = reinterpret_cast<const quint8 *>(buffer.constData()) + pos;
    const int length = f[QvFrame::LengthOffset];
    return length >= QvFrame::MinLength && buffer.size() - pos >= length
           && sum8Buffer(qint16(length - 1), f) == f[length - 1];
}

} // namespace

HeightProtocol heightProtocolForNumber(int protocolNumber)
{
    switch (protocolNumber) {
    case 0:
        return HeightProtocol::Klv;
    case 1:
        return HeightProtocol::Ver2;
    case 2:
        return HeightProtocol::Height48;
    case 3:
        return HeightProtocol::Nra24;
    case 4:
        return HeightProtocol::Tf03;
    default:
        return HeightProtocol::None;
    }
}

void QvStreamReceiver::start(QByteArray &buffer, const QByteArray &bytes)
{
    // A call the caller left before Finished still owes the buffer its waiting frame.
    waiting.forgetIfReplaced(buffer);
    // The held frame goes back before the chunk is appended, so the new bytes follow it in stream
    // order.
    waiting.putBack(buffer);
    searchFrom = 0;
    framesOnly = false;

    // The limit is checked before appending: a buffer one byte under it still takes a chunk of any
    // size.
    if (buffer.size() >= QvFrame::BufferLimit) {
        qCDebug(lcQvFrames) << "dataBuffer Overflow.";
        buffer.clear();
        phase = Phase::Overflowed;
        return;
    }
    if (buffer.capacity() < QvFrame::BufferLimit)
        buffer.reserve(QvFrame::BufferLimit);
    buffer.append(bytes);
    phase = Phase::Frames;
    handedBack(buffer);
}

void QvStreamReceiver::startOnBuffer(QByteArray &buffer)
{
    waiting.forgetIfReplaced(buffer);
    waiting.putBack(buffer);
    searchFrom = 0;
    framesOnly = true;
    phase = Phase::Frames;
    handedBack(buffer);
}

const ReceiveEvent &QvStreamReceiver::next(QByteArray &buffer, HeightProtocol protocol)
{
    waiting.forgetIfReplaced(buffer);
    // The caller changed the buffer: its headers are looked at afresh.
    if (buffer.constData() != leftData || buffer.size() != leftSize)
        searchFrom = 0;
    const ReceiveEvent &found = step(buffer, protocol);
    handedBack(buffer);
    return found;
}

void QvStreamReceiver::handedBack(const QByteArray &buffer)
{
    waiting.handedBack(buffer);
    // next() compares these to spot a buffer the caller cleared, replaced or edited between
    // events.
    leftData = buffer.constData();
    leftSize = buffer.size();
}

const ReceiveEvent &QvStreamReceiver::step(QByteArray &buffer, HeightProtocol protocol)
{
    switch (phase) {
    case Phase::Idle:
        // After Finished, further next() calls keep answering Finished.
        return finish(buffer);
    case Phase::Overflowed:
        // Overflow is reported once; the following call finishes.
        phase = Phase::Idle;
        event.kind = ReceiveEvent::Overflow;
        return event;
    case Phase::Frames:
        return nextFrame(buffer, protocol);
    case Phase::Heights:
        return nextHeight(buffer, protocol);
    }
    return finish(buffer);
}

const ReceiveEvent &QvStreamReceiver::nextFrame(QByteArray &buffer, HeightProtocol protocol)
{
    for (;;) {
        const int i = indexOfBytes(buffer, QvFrame::Header, sizeof QvFrame::Header, searchFrom);
        if (i < 0)
            return nextHeight(buffer, protocol);
        // A header inside a whole height frame is passed over by one byte, and the height frame is
        // left for the decoders.
        const HeightFrameCheck around = heightFrameAround(buffer, i, protocol);
        if (around == WholeHeightFrame) {
            searchFrom = i + 1;
            continue;
        }
        // Three cases wait: a height frame around the header that is still cut off, a buffer under
        // MinLength, or a header whose length byte has not arrived. The header is held and the
        // heights are decoded.
        if (around == HeightFrameShort || buffer.size() < QvFrame::MinLength
            || buffer.size() - i <= QvFrame::LengthOffset) {
            waiting.hold(buffer, i);
            return nextHeight(buffer, protocol);
        }

        const auto *f = reinterpret_cast<const quint8 *>(buffer.constData()) + i;
        const quint8 command = f[QvFrame::CommandOffset];
        const int length = f[QvFrame::LengthOffset];
        event.command = command;
        event.length = length;
        if (length < QvFrame::MinLength) {
            qCDebug(lcQvFrames) << "invalid length2:" << length;
            qCDebug(lcQvFrames) << "invalid data2:" << buffer.mid(i, 5).toHex(' ');
            // Not a header: it costs its first byte; the bytes before it stay.
            buffer.remove(i, 1);
            searchFrom = i;
            event.kind = ReceiveEvent::InvalidLength;
            return event;
        }
        const bool complete = buffer.size() - i >= length;
        if (complete && isGoodQvFrame(buffer, i)) {
            event.takeFrame(buffer, i, length);
            // searchFrom stays at i: with the frame cut out, the bytes behind it now start at i.
            searchFrom = i;
            return event;
        }

        // A frame that fails, with a whole frame starting inside it, lost bytes
        // or never was one: it costs its first byte.
        bool pending = false;
        const int end = qMin(buffer.size(), i + length);
        // The search covers the bytes from i + 1 up to the claimed end, clipped to the buffer's
        // size.
        if (firstWholeFrameIn(buffer, i + 1, end, protocol, QvFrame::Header, isGoodQvFrame, &pending) >= 0) {
            qCDebug(lcQvFrames) << "invalid data2:" << buffer.mid(i, 5).toHex(' ');
            buffer.remove(i, 1);
            searchFrom = i;
            continue;
        }
        // Ends the frame loop: the phase moves to Heights, so the next call decodes heights while
        // these bytes are held.
        if (!complete || pending) {
            qCDebug(lcQvFrames) << "Receive Data Not Complete.";
            waiting.hold(buffer, i);
            event.kind = ReceiveEvent::IncompleteFrame;
            phase = Phase::Heights;
            return event;
        }

        // For length 8, bytes 0..6 are summed and compared with byte 7.
        const quint8 computed = sum8Buffer(qint16(length - 1), f);
        const quint8 received = f[length - 1];
        event.kind = ReceiveEvent::FrameChecksumError;
        event.record = {QStringLiteral("QV") + QString::number(command), computed, received, buffer.mid(i, length)};
        qCDebug(lcQvFrames) << "len:" << length;
        buffer.remove(i, length);
        searchFrom = i;
        return event;
    }
}

const ReceiveEvent &QvStreamReceiver::nextHeight(QByteArray &buffer, HeightProtocol protocol)
{
    phase = Phase::Heights;
    // startOnBuffer sets framesOnly, so heights stay in the buffer for the loop that appended
    // them.
    if (!framesOnly && event.takeHeight(buffer, protocol))
        return event;
    return finish(buffer);
}

const ReceiveEvent &QvStreamReceiver::finish(QByteArray &buffer)
{
    // The held frame returns to the buffer only here, after every height has been taken.
    waiting.putBack(buffer);
    phase = Phase::Idle;
    event.kind = ReceiveEvent::Finished;
    return event;
}
