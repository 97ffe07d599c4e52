#include "qvstreamreceiver.h"

#include "bytesearch.h"
#include "checksums.h"
#include "qvframe.h"

#include <QDebug>

#include <cstring>

Q_LOGGING_CATEGORY(lcQvFrames, "velmoro.qvframes", QtInfoMsg)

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
    waiting.putBack(buffer);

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
}

void QvStreamReceiver::startOnBuffer(QByteArray &buffer)
{
    waiting.forgetIfReplaced(buffer);
    waiting.putBack(buffer);
    phase = Phase::Frames;
}

const ReceiveEvent &QvStreamReceiver::next(QByteArray &buffer, HeightProtocol protocol)
{
    waiting.forgetIfReplaced(buffer);
    const ReceiveEvent &found = step(buffer, protocol);
    waiting.handedBack(buffer);
    return found;
}

const ReceiveEvent &QvStreamReceiver::step(QByteArray &buffer, HeightProtocol protocol)
{
    switch (phase) {
    case Phase::Idle:
        return finish(buffer);
    case Phase::Overflowed:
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
    const int i = indexOfBytes(buffer, QvFrame::Header, sizeof QvFrame::Header);
    if (i < 0)
        return nextHeight(buffer, protocol);
    if (buffer.size() < QvFrame::MinLength || buffer.size() - i <= QvFrame::LengthOffset) {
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
        buffer.remove(0, i + 1);
        event.kind = ReceiveEvent::InvalidLength;
        return event;
    }
    if (buffer.size() - i < length) {
        qCDebug(lcQvFrames) << "Receive Data Not Complete.";
        waiting.hold(buffer, i);
        event.kind = ReceiveEvent::IncompleteFrame;
        phase = Phase::Heights;
        return event;
    }

    const quint8 computed = sum8Buffer(qint16(length - 1), f);
    const quint8 received = f[length - 1];
    if (computed == received) {
        event.kind = ReceiveEvent::Frame;
        event.frame.resize(length);
        std::memcpy(event.frame.data(), buffer.constData() + i, size_t(length));
    } else {
        event.kind = ReceiveEvent::FrameChecksumError;
        event.record = {QStringLiteral("QV") + QString::number(command), computed, received, buffer.mid(i, length)};
        qCDebug(lcQvFrames) << "len:" << length;
    }
    buffer.remove(i, length);
    return event;
}

const ReceiveEvent &QvStreamReceiver::nextHeight(QByteArray &buffer, HeightProtocol protocol)
{
    phase = Phase::Heights;
    if (event.takeHeight(buffer, protocol))
        return event;
    return finish(buffer);
}

const ReceiveEvent &QvStreamReceiver::finish(QByteArray &buffer)
{
    waiting.putBack(buffer);
    phase = Phase::Idle;
    event.kind = ReceiveEvent::Finished;
    return event;
}
