/*
 * Replaces Qt's message handler with one that appends every message text to a list shared across
 * the whole file. Warnings and more severe messages are also passed on to the handler that was
 * replaced, and the destructor puts that handler back. Because the list and the forward target are
 * statics, a second live capture would clear and share the first one's lines.
 */
#include "logcapture.h"

namespace {
QStringList capturedLines;
QtMessageHandler forwardWarningsTo = nullptr;

void captureMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    capturedLines.append(text);
    // Debug and info lines are only recorded, which keeps the test output quiet.
    if (type != QtDebugMsg && type != QtInfoMsg && forwardWarningsTo)
        forwardWarningsTo(type, context, text);
}
}

LogCapture::LogCapture()
    : previous(qInstallMessageHandler(captureMessage))
{
    forwardWarningsTo = previous;
    capturedLines.clear();
}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(previous);
    forwardWarningsTo = nullptr;
}

QStringList LogCapture::lines() const
{
    return capturedLines;
}

bool LogCapture::contains(const QString &line) const
{
    return capturedLines.contains(line);
}

int LogCapture::count(const QString &line) const
{
    return capturedLines.count(line);
}

QStringList LogCapture::startingWith(const QString &prefix) const
{
    QStringList found;
    for (const QString &line : capturedLines) {
        if (line.startsWith(prefix))
            found.append(line);
    }
    return found;
}

void LogCapture::clear()
{
    capturedLines.clear();
}
