#include "logmessagehandler.h"

#include <QFile>
#include <QTextStream>
#include <QTime>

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
    QFile file(QStringLiteral("./debug.txt"));
    file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text);
    QTextStream stream(&file);
    stream << QTime::currentTime().toString(QStringLiteral("hh:mm:ss.zzz")) << ' '
           << logLineText(type, text) << Qt::endl;
    file.close();
}
