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

QString ReceiveEvent::reportArgument() const
{
    if (kind == HeightChecksumError)
        return record.tag;
    return QString::number(command, 16);
}

void ConfigStreamReceiver::start(QByteArray &buffer, const QByteArray &bytes)
{
    // A call the caller left before Finished still owes the buffer its waiting frame.
    forgetWaitingIfReplaced(buffer);
    putBackWaiting(buffer);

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
    forgetWaitingIfReplaced(buffer);
    const ReceiveEvent &found = step(buffer, protocol);
    leftData = buffer.constData();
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
        if (protocol == HeightProtocol::Klv && decodeHeight(buffer, protocol))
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
        if (protocol != HeightProtocol::Klv && decodeHeight(buffer, protocol))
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
            holdWaitingFrame(buffer, i);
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
        holdWaitingFrame(buffer, i);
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

void ConfigStreamReceiver::holdWaitingFrame(QByteArray &buffer, int header)
{
    const int size = buffer.size() - header;
    waiting.resize(size);
    std::memcpy(waiting.data(), buffer.constData() + header, size_t(size));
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

bool ConfigStreamReceiver::decodeHeight(QByteArray &buffer, HeightProtocol protocol)
{
    for (;;) {
        const int before = buffer.size();
        int result = HeightNoFrame;
        switch (protocol) {
        case HeightProtocol::None:
            return false;
        case HeightProtocol::Klv:
            result = decodeKlvHeight(buffer, &event.height, &event.validity, &event.record);
            break;
        case HeightProtocol::Nra24:
            result = decodeNra24Height(buffer, &event.height, &event.record);
            break;
        case HeightProtocol::Tf03:
            result = decodeTf03Height(buffer, &event.height, &event.record);
            break;
        case HeightProtocol::Height48:
            result = decode48Height(buffer, &event.height);
            break;
        }
        if (result == HeightDecoded || result == HeightChecksumError) {
            event.kind = result == HeightDecoded ? ReceiveEvent::Height : ReceiveEvent::HeightChecksumError;
            event.protocol = protocol;
            return true;
        }
        // A broken NRA24 frame was dropped: frames behind it may be complete.
        if (buffer.size() == before)
            return false;
    }
}

const ReceiveEvent &ConfigStreamReceiver::finish(QByteArray &buffer)
{
    putBackWaiting(buffer);
    phase = Phase::Idle;
    event.kind = ReceiveEvent::Finished;
    return event;
}
