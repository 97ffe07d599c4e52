/*
 * Assembles configuration frames byte by byte in the ConfigFrame layout and builds CAN requests.
 * Both read and write requests go through frame, which writes the header, command, little-endian
 * length, two zero bytes, the access flag and the payload, and finally appends the checksum.
 */
#include "configframebuilder.h"

#include "checksums.h"
#include "configframe.h"

namespace {

// Chosen so that it holds none of the frame starts the receive paths search for
// (4B 4C, 51 56, 48, 59 59, AA AA, 55 55).
constexpr char kWriteGuard[8] = {'\x7E', '\x81', '\xA5', '\x5A', '\xC3', '\x3C', '\x96', '\x69'};

QByteArray frame(quint8 command, quint16 totalLength, quint8 access, const QByteArray &payload)
{
    QByteArray bytes;
    // Reserving room for the header, the payload and the checksum byte avoids reallocation while
    // appending.
    bytes.reserve(ConfigFrame::PayloadOffset + payload.size() + 1);
    bytes.append(ConfigFrame::Header, sizeof ConfigFrame::Header);
    bytes.append(char(command));
    bytes.append(char(totalLength & 0xFF));
    bytes.append(char(totalLength >> 8));
    bytes.append('\0');
    bytes.append('\0');
    bytes.append(char(access));
    bytes.append(payload);
    // The checksum covers every byte before it, header included; e.g. a read of command 0x01 sums
    // 4B+4C+01+09+01 = 0xA2.
    bytes.append(char(sum8(bytes)));
    return bytes;
}

} // namespace

QByteArray ConfigFrameBuilder::writeGuard()
{
    return QByteArray(kWriteGuard, sizeof kWriteGuard);
}

QByteArray ConfigFrameBuilder::readFrame(quint8 command)
{
    // A read carries no payload, so its total length is the 9-byte minimum.
    return frame(command, ConfigFrame::MinLength, ConfigFrame::ReadAccess, QByteArray());
}

QByteArray ConfigFrameBuilder::writeFrame(quint8 command, quint16 totalLength, const QByteArray &payload)
{
    return frame(command, totalLength, ConfigFrame::WriteAccess, payload);
}

QCanBusFrame ConfigFrameBuilder::canRequest(quint16 identifier, const QByteArray &payload)
{
    QCanBusFrame request(QCanBusFrame::DataFrame);
    request.setFrameId(identifier);
    // false selects the standard 11-bit identifier.
    request.setExtendedFrameFormat(false);
    request.setPayload(payload);
    return request;
}
