/*
 * Recognises the radar's 11-byte status reply to settings writes and to the enter-update command,
 * and gives the text the form reports for it.
 */
#include "writeack.h"

#include "byteorder.h"
#include "configframe.h"

std::optional<WriteAck> WriteAck::fromFrame(const QByteArray &frame)
{
    if (frame.size() != Length)
        return std::nullopt;
    const auto *bytes = reinterpret_cast<const quint8 *>(frame.constData());
    const quint8 command = bytes[ConfigFrame::CommandOffset];
    // An 11-byte reply to any other command counts as data, not as an acknowledgement.
    switch (command) {
    case 0x01:
    case 0x06:
    case 0x0C:
    case 0x16:
    case 0x3C:
    case 0x3D:
        break;
    default:
        return std::nullopt;
    }
    WriteAck ack;
    ack.command = command;
    ack.status = le16(bytes + ConfigFrame::PayloadOffset);
    return ack;
}

QString WriteAck::reportArgument() const
{
    if (succeeded())
        return QString::number(command, 16).toUpper();
    return QString::number(qint16(status));
}
