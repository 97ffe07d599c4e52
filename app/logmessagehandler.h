#ifndef LOGMESSAGEHANDLER_H
#define LOGMESSAGEHANDLER_H

#include <QString>
#include <QtGlobal>

// Appends every Qt diagnostic message to "./debug.txt" as
// "hh:mm:ss.zzz <Kind>: <text>". It keeps no state: the file is opened and
// closed per message, so a second process appending interleaves whole lines.
void logMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &text);

// The line text after the time stamp; a type outside Qt's five gives "".
QString logLineText(QtMsgType type, const QString &text);

#endif // LOGMESSAGEHANDLER_H
