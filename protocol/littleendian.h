#ifndef LITTLEENDIAN_H
#define LITTLEENDIAN_H

#include <QByteArray>
#include <QtGlobal>

// Multi-byte fields of the radars' frames are little-endian. The readers take
// the field at offset; the caller has checked that the bytes are there.
namespace LittleEndian {

quint16 read16(const QByteArray &bytes, int offset);
quint32 read32(const QByteArray &bytes, int offset);
QByteArray bytes16(quint16 value);
QByteArray bytes32(quint32 value);

} // namespace LittleEndian

#endif // LITTLEENDIAN_H
