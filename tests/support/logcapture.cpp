/*
 * Replaces Qt's message handler for the lifetime of a LogCapture. captureMessage() stores debug
 * and info lines in a file-level list and passes every other message type to the handler that was
 * installed before. The list and the forwarding target are shared by all instances, which is why
 * only one capture can work at a time. The query methods filter that list by exact text, text
 * prefix or category prefix.
 */
#include "logcapture.h"

#include <QByteArray>
#include <QList>
#include <QLoggingCategory>

namespace {
struct CapturedLine {
    QByteArray category;
    QString text;
};
QList<CapturedLine> capturedLines;
QtMessageHandler forwardWarningsTo = nullptr;

void captureMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtDebugMsg || type == QtInfoMsg) {
        // A message without a category is stored with an empty category, which categoryLines()
        // matches only for an empty prefix.
        capturedLines.append({ QByteArray(context.category ? context.category : ""), text });
        return;
    }
    if (forwardWarningsTo)
        forwardWarningsTo(type, context, text);
}
}

LogCapture::LogCapture(const char *categories)
    : previous(qInstallMessageHandler(captureMessage))
    , categoriesTurnedOn(categories != nullptr)
{
    // Stored at file level because captureMessage is a plain function that cannot reach the
    // instance.
    forwardWarningsTo = previous;
    capturedLines.clear();
    if (categoriesTurnedOn)
        QLoggingCategory::setFilterRules(QStringLiteral("%1.debug=true").arg(QLatin1String(categories)));
}

LogCapture::~LogCapture()
{
    if (categoriesTurnedOn)
        QLoggingCategory::setFilterRules(QString());
    qInstallMessageHandler(previous);
    forwardWarningsTo = nullptr;
}

QStringList LogCapture::lines() const
{
    QStringList texts;
    for (const CapturedLine &line : qAsConst(capturedLines))
        texts.append(line.text);
    return texts;
}

QStringList LogCapture::categoryLines(const char *prefix) const
{
    QStringList texts;
    for (const CapturedLine &line : qAsConst(capturedLines)) {
        if (line.category.startsWith(prefix))
            texts.append(line.text);
    }
    return texts;
}

bool LogCapture::contains(const QString &line) const
{
    // Matches whole lines exactly; use startingWith() for prefixes.
    return lines().contains(line);
}

int LogCapture::count(const QString &line) const
{
    return lines().count(line);
}

QStringList LogCapture::startingWith(const QString &prefix) const
{
    QStringList found;
    for (const CapturedLine &line : qAsConst(capturedLines)) {
        if (line.text.startsWith(prefix))
            found.append(line.text);
    }
    return found;
}

void LogCapture::clear()
{
    capturedLines.clear();
}
