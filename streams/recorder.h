#ifndef RECORDER_H
#define RECORDER_H

#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QTime>
#include <QTimer>

#include <array>
#include <optional>

// Recording of heights and echo frames to files in the working directory, for
// two channels (1: the radar on the link, 2: the TCP server's other radars):
//   heights  "Height.hh.mm.ss.txt" / "Height2.hh.mm.ss.txt": one "12.346" line per height
//            "Height.hh.mm.ss.csv" / "Height2.hh.mm.ss.csv": the same heights as HeightCsv rows
//   echoes   "Wave.hh.mm.ss.txt" / "Wave2.hh.mm.ss.txt": one line per echo frame,
//            lower-case hex pairs separated by blanks
// The time in the names is the one given to start. A file is created with its
// first line and then stays open; lines reach the disk at least every 200 ms
// and when the recording stops. A file that cannot be opened loses the line;
// the next line tries again. Files are appended to, so restarting within the
// same second continues them (a table gets its header only when it is empty).
class Recorder : public QObject
{
    Q_OBJECT

public:
    static constexpr int FlushIntervalMs = 200;

    explicit Recorder(QObject *parent = nullptr);
    ~Recorder() override;

    // Names the height files after time and starts the elapsed-seconds clock
    // of the tables; files of an earlier height recording are closed.
    void startHeights(const QTime &time);
    void stopHeights();
    // device: the radar's digit on the TCP server, for the table only.
    void recordHeight(int channel, double height, std::optional<int> validity, std::optional<int> device);

    // Names the echo files after time; files of an earlier echo recording are closed.
    void startEchoes(const QTime &time);
    void stopEchoes();
    void recordEcho(int channel, const QByteArray &frame);

    // Names of the text files being recorded to; empty when not recording.
    QString heightFileName(int channel) const { return file(HeightText, channel).fileName(); }
    QString echoFileName(int channel) const { return file(EchoText, channel).fileName(); }
    // Lines written to those files so far; a height table has as many rows.
    qint64 heightLineCount(int channel) const { return lineCount(HeightText, channel); }
    qint64 echoLineCount(int channel) const { return lineCount(EchoText, channel); }

    // Hands every buffered line to the disk; the flush timer calls it.
    void flush();

signals:
    // Lines were written since the last signal; sent with a flush, so at most
    // every FlushIntervalMs.
    void linesWritten();

private:
    enum FileKind { HeightText, HeightTable, EchoText, FileKindCount };

    void write(FileKind kind, int channel, const QByteArray &line);
    void rename(FileKind kind, const QString &prefix, const QTime &time, const QString &suffix);
    // Flushes and closes both channels' files of the kind and forgets their names.
    void close(FileKind kind);
    QFile &file(FileKind kind, int channel);
    const QFile &file(FileKind kind, int channel) const;
    qint64 lineCount(FileKind kind, int channel) const { return m_lineCounts[kind][channel == 2 ? 1 : 0]; }

    // Index 0 is channel 1, index 1 channel 2.
    std::array<std::array<QFile, 2>, FileKindCount> m_files;
    std::array<std::array<qint64, 2>, FileKindCount> m_lineCounts{};
    bool m_linesUnreported = false;
    QElapsedTimer m_heightClock;
    QTimer m_flushTimer;
};

#endif // RECORDER_H
