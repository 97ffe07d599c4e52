#ifndef HEIGHTCSV_H
#define HEIGHTCSV_H

#include <QByteArray>
#include <QDateTime>

#include <optional>

// Lines of a height table: the companion of a height recording and the export
// of a height window's history. Columns:
//   local_time  ISO 8601 local time with milliseconds and UTC offset
//   elapsed_s   seconds since the recording (or the history) started, from a
//               monotonic clock, so a changed wall clock cannot reorder rows
//   height_m    metres with 3 decimals, as in the text recording
//   validity    the radar's validity byte where its protocol has one, else empty
//   channel     1 for the radar on the link, 2 for the TCP server's other radars
//   device      the radar's device digit on the TCP server, else empty
// Every line ends with "\n".
class HeightCsv
{
public:
    static QByteArray header();
    // The local_time column: ISO 8601 local time with milliseconds and UTC offset.
    static QString timeText(const QDateTime &localTime);
    static QByteArray row(const QDateTime &localTime, qint64 elapsedMs, double height,
                          std::optional<int> validity, int channel, std::optional<int> device);
};

#endif // HEIGHTCSV_H
