/*
 * Builds the two configuration framings and reads and writes their little-endian fields. Each
 * builder writes the header, appends the payload and closes with a sum8 taken over every byte
 * before it. A receiver can therefore check the whole frame, header included, against its last
 * byte.
 */
#include "radarframes.h"

#include "checksums.h"

namespace RadarFrames {

QByteArray klFrame(quint8 command, const QByteArray &payload, quint8 accessFlag)
{
    // The length counts the 8 header bytes, the payload and the trailing sum, so klAck's 2-byte
    // payload gives 8 + 2 + 1 = 11.
    const int length = klHeaderSize + payload.size() + 1;
    QByteArray frame;
    frame.reserve(length);
    frame.append('\x4B').append('\x4C').append(char(command));
    frame.append(le16(quint16(length)));
    frame.append('\0').append('\0').append(char(accessFlag));
    frame.append(payload);
    frame.append(char(sum8(frame)));
    return frame;
}

QByteArray qvFrame(quint8 command, const QByteArray &payload, quint8 accessFlag)
{
    QByteArray frame;
    frame.reserve(qvHeaderSize + payload.size() + 1);
    frame.append('\x51').append('\x56').append(char(command));
    // This framing keeps its total length in a single byte.
    frame.append(char(quint8(qvHeaderSize + payload.size() + 1)));
    frame.append(char(accessFlag));
    frame.append(payload);
    frame.append(char(sum8(frame)));
    return frame;
}

QByteArray klAck(quint8 command, quint16 status)
{
    return klFrame(command, le16(status));
}

QByteArray le16(quint16 value)
{
    QByteArray bytes(2, '\0');
    bytes[0] = char(value & 0xFF);
    bytes[1] = char(value >> 8);
    return bytes;
}

QByteArray le32(quint32 value)
{
    // The low half comes first, so 0x1A2B becomes 2B 1A 00 00.
    return le16(quint16(value & 0xFFFF)) + le16(quint16(value >> 16));
}

quint16 readLe16(const QByteArray &bytes, int offset)
{
    // The caller must make sure that offset + 1 lies inside bytes.
    return quint16(quint8(bytes.at(offset)) | (quint8(bytes.at(offset + 1)) << 8));
}

quint32 readLe32(const QByteArray &bytes, int offset)
{
    return readLe16(bytes, offset) | (quint32(readLe16(bytes, offset + 2)) << 16);
}

} // namespace RadarFrames
