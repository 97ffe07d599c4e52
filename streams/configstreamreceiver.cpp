#include "configstreamreceiver.h"

#include "bytesearch.h"
#include "configframe.h"

#include <QDebug>

#include <cstring>

Q_LOGGING_CATEGORY(lcConfigFrames, "velmoro.frames", QtDebugMsg)

HeightProtocol heightProtocolForComText(const QString &text)
{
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

void ConfigStreamReceiver::start(QByteArray &buffer, const QByteArray &bytes)
{
    // A call the caller left before Finished still owes the buffer its waiting frame.
    waiting.forgetIfReplaced(buffer);
    waiting.putBack(buffer);

    if (buffer.size() >= ConfigFrame::BufferLimit) {
        qCDebug(lcConfigFrames) << "dataBuffer Overflow.";
        buffer.clear();
        phase = Phase::Overflowed;
        return;
    }
    // Frames are cut out of the buffer in place; keeping its capacity spares an
    // allocation each time a chunk empties it.
    if (buffer.capacity() < ConfigFrame::BufferLimit)
        buffer.reserve(ConfigFrame::BufferLimit);
    buffer.append(bytes);
    phase = Phase::Begin;
}

const ReceiveEvent &ConfigStreamReceiver::next(QByteArray &buffer, HeightProtocol protocol)
{
    waiting.forgetIfReplaced(buffer);
    const ReceiveEvent &found = step(buffer, protocol);
    waiting.handedBack(buffer);
    return found;
}

const ReceiveEvent &ConfigStreamReceiver::step(QByteArray &buffer, HeightProtocol protocol)
{
    switch (phase) {
    case Phase::Idle:
        return finish(buffer);
    case Phase::Overflowed:
        phase = Phase::Idle;
        event.kind = ReceiveEvent::Overflow;
        return event;
    case Phase::Begin:
        phase = protocol == HeightProtocol::Klv ? Phase::KlvHeights : Phase::Frames;
        return step(buffer, protocol);
    case Phase::KlvHeights:
        if (protocol == HeightProtocol::Klv && event.takeHeight(buffer, protocol))
            return event;
        phase = Phase::Frames;
        return nextFrame(buffer);
    case Phase::Frames:
        return nextFrame(buffer);
    case Phase::FramesDone:
        phase = Phase::Heights;
        event.kind = ReceiveEvent::FrameLoopDone;
        return event;
    case Phase::Heights:
        // KLV frames were taken before the frame loop.
        if (protocol != HeightProtocol::Klv && event.takeHeight(buffer, protocol))
            return event;
        return finish(buffer);
    }
    return finish(buffer);
}

const ReceiveEvent &ConfigStreamReceiver::nextFrame(QByteArray &buffer)
{
    const int i = indexOfBytes(buffer, ConfigFrame::Header, sizeof ConfigFrame::Header);
    if (i < 0 || buffer.size() - i < ConfigFrame::MinLength) {
        if (i >= 0)
            waiting.hold(buffer, i);
        phase = Phase::Heights;
        event.kind = ReceiveEvent::FrameLoopDone;
        return event;
    }

    const auto *f = reinterpret_cast<const quint8 *>(buffer.constData()) + i;
    const quint8 command = f[ConfigFrame::CommandOffset];
    int length = f[ConfigFrame::LengthOffset] | f[ConfigFrame::LengthOffset + 1] << 8;
    event.command = command;
    if (command == ConfigFrame::HeightFrameCommand) {
        length = ConfigFrame::HeightFrameLength;
    } else if (length < ConfigFrame::MinLength || length > ConfigFrame::MaxLength) {
        qCDebug(lcConfigFrames) << "invalid length:" << length;
        qCDebug(lcConfigFrames) << "invalid data:" << buffer.mid(i, 5).toHex(' ');
        // Resume the search one byte after the bad header on the next chunk.
        buffer.remove(0, i + 1);
        event.kind = ReceiveEvent::InvalidLength;
        event.length = length;
        phase = Phase::Idle;
        return event;
    }
    event.length = length;
    if (buffer.size() - i < length) {
        waiting.hold(buffer, i);
        event.kind = ReceiveEvent::IncompleteFrame;
        phase = Phase::FramesDone;
        return event;
    }

    quint8 computed = 0;
    for (int k = 0; k < length - 1; ++k)
        computed = quint8(computed + f[k]);
    const quint8 received = f[length - 1];
    if (command == ConfigFrame::HeightFrameCommand || computed == received) {
        event.kind = ReceiveEvent::Frame;
        event.frame.resize(length);
        std::memcpy(event.frame.data(), buffer.constData() + i, size_t(length));
    } else {
        event.kind = ReceiveEvent::FrameChecksumError;
        event.record = {QStringLiteral("KL") + QString::number(command), computed, received,
                        buffer.mid(i, length)};
        qCDebug(lcConfigFrames) << "len:" << length;
    }
    buffer.remove(i, length);
    return event;
}

const ReceiveEvent &ConfigStreamReceiver::finish(QByteArray &buffer)
{
    waiting.putBack(buffer);
    phase = Phase::Idle;
    event.kind = ReceiveEvent::Finished;
    return event;
}
