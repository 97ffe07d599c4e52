#ifndef CONFIGFRAMEBUILDER_H
#define CONFIGFRAMEBUILDER_H

#include <QByteArray>
#include <QCanBusFrame>

// Builds the requests a device form sends to a 24G or 77G radar: configuration
// frames for the byte-stream links and CAN request messages.
class ConfigFrameBuilder
{
public:
    // The 8 bytes every settings write (commands 0x01, 0x06, 0x15, 0x16, 0x3C,
    // 0x3D) starts its payload with; the radar ignores writes without them.
    static QByteArray writeGuard();

    // 9-byte read request: 4B 4C command 09 00 00 00 00 sum8.
    static QByteArray readFrame(quint8 command);

    // Write request: 4B 4C command totalLength(LE) 00 00 01 payload sum8.
    // totalLength is written as given; callers pass 9 + payload.size() and a
    // payload that already starts with writeGuard().
    static QByteArray writeFrame(quint8 command, quint16 totalLength, const QByteArray &payload);

    // CAN data frame with a standard 11-bit identifier; requests that carry no
    // data have an empty payload.
    static QCanBusFrame canRequest(quint16 identifier, const QByteArray &payload = QByteArray());
};

#endif // CONFIGFRAMEBUILDER_H
