/*
 * Reads and writes little-endian 16- and 32-bit fields, building the 32-bit forms from two 16-bit
 * halves with the low half first.
 */
#include "littleendian.h"

namespace LittleEndian {

quint16 read16(const QByteArray &bytes, int offset)
{
    // Each byte goes through quint8 first, so a negative char does not sign-extend into the high
    // byte.
    return quint16(quint8(bytes.at(offset)) | quint8(bytes.at(offset + 1)) << 8);
}

quint32 read32(const QByteArray &bytes, int offset)
{
    return quint32(read16(bytes, offset)) | quint32(read16(bytes, offset + 2)) << 16;
}

QByteArray bytes16(quint16 value)
{
    QByteArray bytes(2, '\0');
    bytes[0] = char(value & 0xFF);
    bytes[1] = char(value >> 8);
    return bytes;
}

QByteArray bytes32(quint32 value)
{
    return bytes16(quint16(value & 0xFFFF)) + bytes16(quint16(value >> 16));
}

} // namespace LittleEndian
