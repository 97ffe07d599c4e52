#ifndef CHECKSUMRECORD_H
#define CHECKSUMRECORD_H

#include <QByteArray>
#include <QDateTime>
#include <QString>

// The six-line record appended to "./checksum.txt" for every checksum mismatch:
//   yyyy-MM-dd hh:mm:ss.zzz
//   Checksum Error:<tag>
//   checksum:<checksum, lower-case hex>
//   checksumActual:<checksumActual, lower-case hex>
//   MsgArray Len:<frame length>
//   MsgArray:<frame as blank-separated hex pairs>
// Every line ends with "\n".
QString checksumRecordText(const QDateTime &when, const QString &tag, uint checksum,
                           uint checksumActual, const QByteArray &frame);

#endif // CHECKSUMRECORD_H
