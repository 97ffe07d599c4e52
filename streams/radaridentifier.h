#ifndef RADARIDENTIFIER_H
#define RADARIDENTIFIER_H

#include "radaridentity.h"

#include <QByteArray>
#include <QCanBusFrame>

#include <optional>

// Finds a radar's answer to the identification requests in what a link
// receives: bytes go in, the identity comes out once a whole answer with a good
// checksum is among them. Height frames and other replies around it are
// skipped; the buffers stay bounded as the receive loops keep them.
class RadarIdentifier
{
public:
    // Both requests for a byte stream: the device-information request (0x0B)
    // and the 1000M radar-information read (0x70). Each radar answers its own
    // and ignores the other.
    static QByteArray byteRequests();
    // The device-information request on CAN (0x329).
    static QCanBusFrame canRequest();

    std::optional<RadarIdentity> takeBytes(const QByteArray &bytes);
    std::optional<RadarIdentity> takeCanFrame(const QCanBusFrame &frame);
    // Forgets the bytes so far (the line rate changed).
    void clear();

private:
    QByteArray configBuffer;
    QByteArray qvBuffer;
};

#endif // RADARIDENTIFIER_H
