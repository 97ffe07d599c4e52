#ifndef BOOTLOADER24G_H
#define BOOTLOADER24G_H

#include "firmwarereceiver.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

// The 24G boot loader: after the enter-update command (0x16) it answers the
// device-information poll (0x0B) with its own version, whose first byte is 10,
// and takes a firmware image in 64-byte blocks (command 0x15). It asks for each
// block with status 1 and the block index, asks again for a block whose sum or
// index is wrong, and ends with status 2 and a result (0 = image complete).
//
// Its 0x15 replies are 12 bytes: offset 8 status, 9-10 the requested index
// (status 1) or 9 the result and 10 zero (status 2), 11 the sum.
class BootLoader24g
{
public:
    BootLoader24g(quint16 deviceType, const QByteArray &version, const QString &imagePath);

    bool isActive() const { return active; }
    void enter();

    // Handles a configuration frame while active. Returns the reply frames;
    // notes collects what the boot loader did, for the diagnostic output.
    QList<QByteArray> handle(const QByteArray &frame, QStringList *notes);

    // A repeated end frame after the boot loader has left (its status-2 reply
    // was lost) is answered again with the result it had.
    QList<QByteArray> handleLateEndFrame(const QByteArray &frame) const;

private:
    QList<QByteArray> handleTransfer(const QByteArray &frame, QStringList *notes);
    static QByteArray statusReply(quint8 status, quint16 value);

    quint16 deviceType;
    QByteArray version;
    FirmwareReceiver receiver;
    bool active = false;
    int lastResult = -1; // result of the last finished transfer, -1 before any
};

#endif // BOOTLOADER24G_H
