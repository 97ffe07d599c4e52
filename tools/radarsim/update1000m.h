#ifndef UPDATE1000M_H
#define UPDATE1000M_H

#include "firmwarereceiver.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

// The firmware update of the 1000M radar (the 77G radar runs the same one):
// 0x1B enters the update mode, 0x1C announces the block count, 0x1D carries one
// 240-byte block, 0x1E ends the transfer and 0x1F leaves the update mode.
//
// Replies are 10-byte frames with a 32-bit value at offsets 5 to 8: 0x1B the
// status (0 = update mode entered), 0x1C the block count it accepted (0 when the
// count is impossible), 0x1D the index of the block it wants next, 0x1E the
// result (0 = image complete). 0x1F gets no reply.
//
// The frames carry no file size, so the image file holds whole blocks: the
// zero padding of the last block stays in it.
class Update1000m
{
public:
    Update1000m(quint16 refusalStatus, const QString &imagePath);

    static bool isUpdateCommand(quint8 command) { return command >= 0x1B && command <= 0x1F; }
    bool isActive() const { return active; }

    // Handles one update frame; returns the reply frames.
    QList<QByteArray> handle(const QByteArray &frame, QStringList *notes);

private:
    quint16 refusalStatus; // non-zero: the radar refuses to enter the update mode
    FirmwareReceiver receiver;
    bool active = false;
    quint32 blockCount = 0;
};

#endif // UPDATE1000M_H
