#ifndef QVFRAMEBUILDER_H
#define QVFRAMEBUILDER_H

#include <QByteArray>

// Builds the frames the tool sends to a 1000M radar (and to a 77G radar in its
// firmware update). The payloads of the settings writes come from QvPayloads,
// the program blocks from QvFirmwareTransfer.
class QvFrameBuilder
{
public:
    // 6-byte read request: 51 56 command 06 01 sum8.
    static QByteArray readFrame(quint8 command);

    // Write request: 51 56 command (6 + payload size) 00 payload sum8. A payload
    // of more than 249 bytes does not fit the length byte: the result is empty.
    static QByteArray writeFrame(quint8 command, const QByteArray &payload);

    // 0x1B, 14 bytes: the guard value the radar checks before it enters its
    // update mode, two 32-bit words, little-endian.
    static QByteArray enterUpdateFrame();
    // 0x1C, 10 bytes: the number of 240-byte blocks to come, 32-bit LE.
    static QByteArray updateReadyFrame(quint32 blockCount);
    // 0x1E, 6 bytes: every block is out.
    static QByteArray updateFinishFrame();
    // 0x1F, 6 bytes: the radar leaves its update mode.
    static QByteArray leaveUpdateFrame();
};

#endif // QVFRAMEBUILDER_H
