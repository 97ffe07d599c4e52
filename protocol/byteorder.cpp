/*
 * Reads and writes little-endian fields by shifting bytes, low byte first; offsets are not
 * bounds-checked.
 */
#include "byteorder.h"

quint16 le16(const quint8 *bytes)
{
    return quint16(bytes[0] | bytes[1] << 8);
}

quint16 le16(const QByteArray &bytes, int offset)
{
    return le16(reinterpret_cast<const quint8 *>(bytes.constData()) + offset);
}

quint32 le32(const QByteArray &bytes, int offset)
{
    // The bytes 78 56 34 12 give 0x5678 and 0x1234, which combine to 0x12345678.
    return quint32(le16(bytes, offset)) | quint32(le16(bytes, offset + 2)) << 16;
}

QByteArray le16Bytes(quint16 value)
{
    QByteArray bytes;
    bytes.append(char(value & 0xFF));
    bytes.append(char(value >> 8));
    return bytes;
}
