/*
 * Builds the CSV header and rows of a height table; every field comes from its arguments, and an
 * absent validity or device leaves its column empty.
 */
#include "heightcsv.h"

QByteArray HeightCsv::header()
{
    return QByteArrayLiteral("local_time,elapsed_s,height_m,validity,channel,device\n");
}

QString HeightCsv::timeText(const QDateTime &localTime)
{
    // Naming the offset keeps the rows unambiguous across a change of daylight saving time.
    return localTime.toOffsetFromUtc(localTime.offsetFromUtc()).toString(Qt::ISODateWithMs);
}

QByteArray HeightCsv::row(const QDateTime &localTime, qint64 elapsedMs, double height,
                          std::optional<int> validity, int channel, std::optional<int> device)
{
    QByteArray line = timeText(localTime).toLatin1();
    line += ',';
    // Whole seconds, a dot and the milliseconds padded to three digits: 61234 ms gives "61.234",
    // 5007 ms gives "5.007".
    line += QByteArray::number(elapsedMs / 1000) + '.' + QByteArray::number(elapsedMs % 1000).rightJustified(3, '0');
    line += ',';
    // Fixed notation with exactly three decimals, so 2.5 is written "2.500".
    line += QByteArray::number(height, 'f', 3);
    line += ',';
    if (validity)
        line += QByteArray::number(*validity);
    line += ',';
    line += QByteArray::number(channel);
    line += ',';
    if (device)
        line += QByteArray::number(*device);
    line += '\n';
    return line;
}
