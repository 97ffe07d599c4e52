#ifndef WRITEACK_H
#define WRITEACK_H

#include <QByteArray>
#include <QString>

#include <optional>

// The radar answers a settings write (commands 0x01, 0x06, 0x0C, 0x3C, 0x3D) and
// the enter-update command (0x16) with an 11-byte frame whose bytes 8..9 hold a
// status (LE), 0 meaning done. Replies of
// any other length to these commands carry data instead.
struct WriteAck
{
    static constexpr int Length = 11;

    // The acknowledgement in frame, or nothing when frame is not an 11-byte reply
    // to one of the acknowledged commands.
    static std::optional<WriteAck> fromFrame(const QByteArray &frame);

    quint8 command = 0;
    quint16 status = 0;

    bool succeeded() const { return status == 0; }
    // What the form puts in place of %1: on success the command in upper-case
    // hexadecimal ("设置参数完成(3C)!"), otherwise the status read as a signed
    // 16-bit number ("设置参数错误(-1)!").
    QString reportArgument() const;
    // An acknowledged detection-parameter write makes the form take its device
    // number spin box as the program-wide device number, whatever the status.
    bool updatesDeviceNumber() const { return command == 0x3C; }
};

#endif // WRITEACK_H
