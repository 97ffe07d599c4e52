/*
 * Formats one checksum-mismatch record as six newline-terminated lines holding the time, tag, both
 * checksums, frame length and frame bytes.
 */
#include "checksumrecord.h"

QString checksumRecordText(const QDateTime &when, const QString &tag, uint checksum,
                           uint checksumActual, const QByteArray &frame)
{
    // toHex(' ') puts a blank between byte pairs, so bytes 0x0A 0xFF print as "0a ff".
    return when.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")) + QLatin1Char('\n')
        + QStringLiteral("Checksum Error:") + tag + QLatin1Char('\n')
        + QStringLiteral("checksum:") + QString::number(checksum, 16) + QLatin1Char('\n')
        + QStringLiteral("checksumActual:") + QString::number(checksumActual, 16) + QLatin1Char('\n')
        + QStringLiteral("MsgArray Len:") + QString::number(frame.size()) + QLatin1Char('\n')
        + QStringLiteral("MsgArray:") + QString::fromLatin1(frame.toHex(' ')) + QLatin1Char('\n');
}
