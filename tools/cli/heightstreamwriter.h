#ifndef HEIGHTSTREAMWRITER_H
#define HEIGHTSTREAMWRITER_H

#include "cliarguments.h"
#include "interruptwatch.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <optional>

class CliOutput;

// The output of `stream`: a CSV header and one row per height, or one JSON
// object per line, each written out at once so a pipe reader sees it as it
// comes. finished() comes after the count of heights, when the duration is
// over, when no height came for noHeightMs, or on an interrupt (Ctrl+C,
// SIGTERM), whichever is first. The summary tells what came, however the
// stream ended.
class HeightStreamWriter : public QObject
{
    Q_OBJECT

public:
    enum class Ending { Count, Duration, NoHeight, Interrupted };

    // count and durationMs 0: no limit.
    HeightStreamWriter(CliOutput &output, CliArguments::Format format, const QString &port, int count, int durationMs,
                       int noHeightMs, QObject *parent = nullptr);

    void start();
    void addHeight(double height, std::optional<int> validity, int channel);
    void addChecksumError();
    // Ends the stream (if it still runs); later heights are not written.
    void stop();
    // "summary count=N min_m=... max_m=... mean_m=... checksum_errors=N longest_gap_s=...";
    // without heights only the count and the checksum errors. Meant once the stream stopped.
    QString summary() const;

signals:
    void finished(HeightStreamWriter::Ending ending);

private:
    void end(Ending ending);
    void noteGap();

    CliOutput &output;
    CliArguments::Format format;
    QString port;
    int remaining;
    int durationMs;
    bool running = false;
    QElapsedTimer elapsed;
    QTimer durationTimer;
    QTimer noHeightTimer;
    InterruptWatch interrupts;

    int heights = 0;
    double minimum = 0;
    double maximum = 0;
    double sum = 0;
    int checksumErrors = 0;
    qint64 lastHeightMs = 0;
    qint64 longestGapMs = 0;
};

#endif // HEIGHTSTREAMWRITER_H
