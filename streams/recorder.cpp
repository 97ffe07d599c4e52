/*
 * Writes heights and echo frames as text lines to per-channel files, each opened on its first line
 * and then kept open. start* name the files after a time; record* go through write(), which opens
 * in append mode, counts the line and starts the flush timer. The timer's flush() writes buffered
 * data out, stops itself once no file is open and sends linesWritten() when lines came since the
 * last signal. stop* and the destructor close the files and clear names and counts, so later
 * record calls write nothing.
 */
#include "recorder.h"

#include "heightcsv.h"

#include <QDateTime>

namespace {

QString timeText(const QTime &time)
{
    // 14:05:09 gives "14.05.09", so the file names carry no colons.
    return time.toString(QStringLiteral("hh.mm.ss"));
}

} // namespace

Recorder::Recorder(QObject *parent)
    : QObject(parent)
    , m_flushTimer(this)
{
    m_flushTimer.setObjectName(QStringLiteral("flushTimer"));
    m_flushTimer.setInterval(FlushIntervalMs);
    connect(&m_flushTimer, &QTimer::timeout, this, &Recorder::flush);
}

Recorder::~Recorder()
{
    for (int kind = 0; kind < FileKindCount; ++kind)
        close(FileKind(kind));
}

void Recorder::startHeights(const QTime &time)
{
    rename(HeightText, QStringLiteral("Height"), time, QStringLiteral(".txt"));
    rename(HeightTable, QStringLiteral("Height"), time, QStringLiteral(".csv"));
    m_heightClock.start();
}

void Recorder::stopHeights()
{
    close(HeightText);
    close(HeightTable);
}

void Recorder::recordHeight(int channel, double height, std::optional<int> validity, std::optional<int> device)
{
    write(HeightText, channel, QByteArray::number(height, 'f', 3) + '\n');
    QFile &table = file(HeightTable, channel);
    // A table with no name means heights are not being recorded; leave before building a row.
    if (table.fileName().isEmpty())
        return;
    // The header goes in only when this write will be the file's first line: the file is not yet
    // open and is missing or empty. Once it is open, later rows come without one.
    const bool firstLine = !table.isOpen() && (!table.exists() || table.size() == 0);
    const QByteArray row = HeightCsv::row(QDateTime::currentDateTime(), m_heightClock.elapsed(), height, validity, channel, device);
    write(HeightTable, channel, firstLine ? HeightCsv::header() + row : row);
}

void Recorder::startEchoes(const QTime &time)
{
    rename(EchoText, QStringLiteral("Wave"), time, QStringLiteral(".txt"));
}

void Recorder::stopEchoes()
{
    close(EchoText);
}

void Recorder::recordEcho(int channel, const QByteArray &frame)
{
    write(EchoText, channel, frame.toHex(' ') + '\n');
}

void Recorder::flush()
{
    bool anyOpen = false;
    for (auto &pair : m_files) {
        for (QFile &file : pair) {
            if (file.isOpen()) {
                file.flush();
                anyOpen = true;
            }
        }
    }
    if (!anyOpen)
        m_flushTimer.stop();
    if (m_linesUnreported) {
        m_linesUnreported = false;
        emit linesWritten();
    }
}

void Recorder::write(FileKind kind, int channel, const QByteArray &line)
{
    QFile &target = file(kind, channel);
    if (target.fileName().isEmpty())
        return;
    // A failed open loses only this line; the name stays, so the next write tries again.
    if (!target.isOpen() && !target.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return;
    if (target.write(line) < 0)
        return;
    // Any channel other than 2 counts as channel 1, as in file().
    ++m_lineCounts[kind][channel == 2 ? 1 : 0];
    m_linesUnreported = true;
    if (!m_flushTimer.isActive())
        m_flushTimer.start();
}

// Channel 2 files carry a "2" after the prefix: "Height2.14.05.09.txt".
void Recorder::rename(FileKind kind, const QString &prefix, const QTime &time, const QString &suffix)
{
    close(kind);
    const QString stem = QLatin1Char('.') + timeText(time) + suffix;
    file(kind, 1).setFileName(prefix + stem);
    file(kind, 2).setFileName(prefix + QLatin1Char('2') + stem);
}

void Recorder::close(FileKind kind)
{
    for (QFile &file : m_files[kind]) {
        file.close(); // flushes
        file.setFileName(QString());
    }
    m_lineCounts[kind] = {};
}

QFile &Recorder::file(FileKind kind, int channel)
{
    return m_files[kind][channel == 2 ? 1 : 0];
}

const QFile &Recorder::file(FileKind kind, int channel) const
{
    return m_files[kind][channel == 2 ? 1 : 0];
}
