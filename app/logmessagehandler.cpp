/*
 * Routes Qt diagnostic messages either to a time-stamped rolling file or to stderr. The file is a
 * function-local static created on the first logged line. On creation it is moved to the
 * application's thread, and a post routine closes it when the application object is destroyed.
 * setFileLogEnabled swaps the handler and the debug filter rules together.
 */
#include "logmessagehandler.h"

#include "rollingfile.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QTextCodec>
#include <QTime>

#include <cstdio>

namespace {
RollingFile &debugLog()
{
    static RollingFile file(QStringLiteral("./debug.txt"));
    // The lambda runs once, on the first call. If no QCoreApplication exists yet, the file stays
    // in the calling thread, no post routine is registered, and later calls do not try again.
    static const bool closesWithTheApplication = [] {
        // The flush timer belongs to the event loop's thread, and the file is
        // written out before that loop's dispatcher goes away.
        if (QCoreApplication *application = QCoreApplication::instance()) {
            file.moveToThread(application->thread());
            qAddPostRoutine(closeLogFile);
            return true;
        }
        return false;
    }();
    Q_UNUSED(closesWithTheApplication)
    return file;
}

// The flag is per thread, so another thread's message is still written meanwhile. Only a message
// raised on the same thread inside append is dropped.
thread_local bool writingLine = false;
}

QString logLineText(QtMsgType type, const QString &text)
{
    switch (type) {
    case QtDebugMsg: return QStringLiteral("Debug: %1").arg(text);
    case QtWarningMsg: return QStringLiteral("Warning: %1").arg(text);
    case QtCriticalMsg: return QStringLiteral("Critical: %1").arg(text);
    case QtFatalMsg: return QStringLiteral("Fatal: %1").arg(text);
    case QtInfoMsg: return QStringLiteral("Info: %1").arg(text);
    }
    return QString();
}

void logMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    Q_UNUSED(context)
    if (writingLine)
        return;
    writingLine = true;
    // For example "14:03:07.045 Warning: port closed\n".
    const QString line = QTime::currentTime().toString(QStringLiteral("hh:mm:ss.zzz")) + QLatin1Char(' ')
        + logLineText(type, text) + QLatin1Char('\n');
    // The encoding a QTextStream on the file would use.
    debugLog().append(QTextCodec::codecForLocale()->fromUnicode(line));
    writingLine = false;
}

void stderrMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtDebugMsg || type == QtInfoMsg)
        return;
    const QByteArray line = qFormatLogMessage(type, context, text).toLocal8Bit() + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fflush(stderr);
}

void setFileLogEnabled(bool on)
{
    qInstallMessageHandler(on ? logMessageHandler : stderrMessageHandler);
    // An empty string removes the rule set here, so those categories fall back to their default
    // filtering.
    QLoggingCategory::setFilterRules(on ? QStringLiteral("velmoro.*.debug=true") : QString());
}

void closeLogFile()
{
    debugLog().close();
}
