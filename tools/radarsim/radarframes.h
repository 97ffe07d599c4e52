#ifndef RADARFRAMES_H
#define RADARFRAMES_H

#include <QByteArray>
#include <QtGlobal>

// Frame builders and field helpers of the two configuration framings the radars
// speak. All multi-byte fields are little-endian.
namespace RadarFrames {

// 24G/77G frame: 4B 4C, command, 16-bit total length, 00 00, access flag, payload, sum8.
// Replies carry 00 00 00 at offsets 5 to 7.
constexpr int klHeaderSize = 8;
QByteArray klFrame(quint8 command, const QByteArray &payload, quint8 accessFlag = 0);

// 1000M frame: 51 56, command, 8-bit total length, access flag, payload, sum8.
constexpr int qvHeaderSize = 5;
QByteArray qvFrame(quint8 command, const QByteArray &payload, quint8 accessFlag = 0);

// The 11-byte write acknowledgement: status at offsets 8 and 9.
QByteArray klAck(quint8 command, quint16 status);

QByteArray le16(quint16 value);
QByteArray le32(quint32 value);
quint16 readLe16(const QByteArray &bytes, int offset);
quint32 readLe32(const QByteArray &bytes, int offset);

} // namespace RadarFrames

#endif // RADARFRAMES_H
