#ifndef LOGMESSAGEHANDLER_H
#define LOGMESSAGEHANDLER_H

#include <QString>
#include <QtGlobal>

// Appends every Qt diagnostic message to "./debug.txt" as
// "hh:mm:ss.zzz <Kind>: <text>". The file stays open while the event loop runs
// and is written out at least every 200 ms; at 64 MB it becomes "debug.1.txt"
// and a new one starts (see RollingFile). A message raised while a line is
// being written is dropped rather than written recursively.
void logMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &text);

// With the file log off: warnings, critical and fatal messages go to stderr
// as Qt would write them; debug and info lines (the request dumps among them)
// are dropped.
void stderrMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &text);

// Switches the file log on (logMessageHandler) or off (stderrMessageHandler).
// The lines written per received chunk and per frame, in the "velmoro.*"
// logging categories, are written only while it is on: with the log off they
// would be formatted at the radars' rate for nothing.
// Rules from QT_LOGGING_RULES still take precedence.
void setFileLogEnabled(bool on);

// Writes out and closes "./debug.txt"; the next message opens it again.
void closeLogFile();

// The line text after the time stamp; a type outside Qt's five gives "".
QString logLineText(QtMsgType type, const QString &text);

#endif // LOGMESSAGEHANDLER_H
