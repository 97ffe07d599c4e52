#ifndef BYTEORDER_H
#define BYTEORDER_H

#include <QByteArray>
#include <QtGlobal>

// The radars' multi-byte fields are little-endian unless a format says
// otherwise. Callers check the length; these read what they are given.
quint16 le16(const quint8 *bytes);
quint16 le16(const QByteArray &bytes, int offset);
quint32 le32(const QByteArray &bytes, int offset);
QByteArray le16Bytes(quint16 value);

#endif // BYTEORDER_H
