/*
 * Runs the simulator binary named in the environment as a child process and reads from its stdout
 * the ENDPOINT line that tells where to reach it. start() adds a request log and an image path
 * inside a private temporary directory, then waits with QTest::qWaitFor, which keeps the event
 * loop running. The endpoint accessors parse the kind and address words that start() stored. The
 * request methods re-read the log file on every call and split it into serial or TCP frames and
 * CAN frames. stdoutBuffer collects everything the process prints, and both start() and
 * finishHeights() search it.
 */
#include "radarsimprocess.h"

#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include <csignal>

RadarSimProcess::RadarSimProcess(const QStringList &arguments)
    : arguments(arguments)
{
    // Only stdout is read; the child's stderr goes straight to the test's own stderr.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
}

RadarSimProcess::~RadarSimProcess()
{
    stop();
}

bool RadarSimProcess::start(int timeoutMs)
{
    const QString program = qEnvironmentVariable("VELMORO_RADARSIM");
    if (program.isEmpty()) {
        error = QStringLiteral("VELMORO_RADARSIM is not set");
        return false;
    }
    if (!directory.isValid()) {
        error = QStringLiteral("no temporary directory: ") + directory.errorString();
        return false;
    }
    const QStringList fullArguments = arguments
        + QStringList {QStringLiteral("--request-log"), directory.filePath(QStringLiteral("requests.log")),
                       QStringLiteral("--image-out"), imagePath()};
    process.start(program, fullArguments);
    const bool ready = QTest::qWaitFor([this] {
        stdoutBuffer += process.readAllStandardOutput();
        // Only the first line is checked. It must read "ENDPOINT <kind> <address…>", and any extra
        // words are kept in address.
        const int end = stdoutBuffer.indexOf('\n');
        if (end >= 0) {
            const QStringList words = QString::fromLocal8Bit(stdoutBuffer.left(end)).split(QLatin1Char(' '));
            if (words.size() >= 3 && words.first() == QLatin1String("ENDPOINT")) {
                kind = words.at(1);
                address = words.mid(2);
                return true;
            }
        }
        // Also stops waiting when the process exits, so a crash does not use up the whole timeout.
        return process.state() == QProcess::NotRunning;
    }, timeoutMs);
    // ready is also true after an early exit, so an empty kind shows that no ENDPOINT line came.
    if (ready && !kind.isEmpty())
        return true;
    error = process.state() == QProcess::NotRunning
        ? QStringLiteral("%1 ended (exit code %2) before it was ready").arg(program).arg(process.exitCode())
        : QStringLiteral("no ENDPOINT line from %1 within %2 ms").arg(program).arg(timeoutMs);
    return false;
}

void RadarSimProcess::stop()
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    // Gives the simulator 3 s to exit on SIGTERM before killing it.
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished(3000);
    }
}

bool RadarSimProcess::isRunning() const
{
    return process.state() == QProcess::Running;
}

QString RadarSimProcess::ptyPath() const
{
    return kind == QLatin1String("pty") ? address.value(0) : QString();
}

QString RadarSimProcess::host() const
{
    const QString text = address.value(0);
    return text.left(text.lastIndexOf(QLatin1Char(':')));
}

quint16 RadarSimProcess::port() const
{
    const QString text = address.value(0);
    return quint16(text.mid(text.lastIndexOf(QLatin1Char(':')) + 1).toUInt());
}

QString RadarSimProcess::canPlugin() const
{
    return kind == QLatin1String("can") ? address.value(0) : QString();
}

QString RadarSimProcess::canInterface() const
{
    return kind == QLatin1String("can") ? address.value(1) : QString();
}

void RadarSimProcess::sendSignal(int number)
{
    if (process.state() == QProcess::Running)
        ::kill(pid_t(process.processId()), number);
}

bool RadarSimProcess::finishHeights(quint64 *sent, quint64 *intact, int timeoutMs)
{
    if (process.state() != QProcess::Running)
        return false;
    ::kill(pid_t(process.processId()), SIGUSR1);
    // MultilineOption lets ^ and $ match any line of the buffer, including the lines printed
    // before SIGUSR1.
    static const QRegularExpression countLine(QStringLiteral("^HEIGHTS sent (\\d+) intact (\\d+)$"),
                                              QRegularExpression::MultilineOption);
    return QTest::qWaitFor([&] {
        stdoutBuffer += process.readAllStandardOutput();
        const QRegularExpressionMatch match = countLine.match(QString::fromLatin1(stdoutBuffer));
        if (!match.hasMatch())
            return false;
        *sent = match.captured(1).toULongLong();
        *intact = match.captured(2).toULongLong();
        return true;
    }, timeoutMs);
}

QString RadarSimProcess::imagePath() const
{
    return directory.filePath(QStringLiteral("image.bin"));
}

QStringList RadarSimProcess::logLines() const
{
    QFile file(directory.filePath(QStringLiteral("requests.log")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines;
    // Blank lines, including the empty text after the final newline, are skipped.
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (!line.isEmpty())
            lines.append(QString::fromLatin1(line));
    }
    return lines;
}

QList<QByteArray> RadarSimProcess::requests() const
{
    QList<QByteArray> frames;
    for (const QString &line : logLines()) {
        // Lines without '#' hold plain frames written as hex.
        if (!line.contains(QLatin1Char('#')))
            frames.append(QByteArray::fromHex(line.toLatin1()));
    }
    return frames;
}

QList<RadarSimProcess::CanRequest> RadarSimProcess::canRequests() const
{
    QList<CanRequest> frames;
    for (const QString &line : logLines()) {
        const int hash = line.indexOf(QLatin1Char('#'));
        // The identifier is the hex before '#' and the payload the hex after it: for example,
        // "123#0102" gives id 0x123 and payload 01 02. A line that starts with '#' is skipped.
        if (hash > 0)
            frames.append({line.left(hash).toUInt(nullptr, 16), QByteArray::fromHex(line.mid(hash + 1).toLatin1())});
    }
    return frames;
}

bool RadarSimProcess::waitForRequests(int count, int timeoutMs) const
{
    // Counts every logged line, whatever its kind.
    return QTest::qWaitFor([this, count] { return logLines().size() >= count; }, timeoutMs);
}
