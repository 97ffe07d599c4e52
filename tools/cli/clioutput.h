#ifndef CLIOUTPUT_H
#define CLIOUTPUT_H

#include <QDateTime>
#include <QFile>
#include <QJsonObject>
#include <QString>
#include <QStringList>

// What velmoro-cli writes on stdout. Every JSON result is stamped with the port
// it concerns, the time (ISO 8601 local time with milliseconds and UTC offset)
// and the tool ("velmoro-cli 0.1"), and is flushed at once, so a pipe reader
// gets it as soon as it is complete.
class CliOutput
{
public:
    CliOutput();

    // The program's name and version.
    static QString tool();
    // The members of the stamp: "port", "time", "tool".
    static QStringList stampKeys();
    static QJsonObject stamped(QJsonObject object, const QString &port, const QDateTime &time);

    // An indented document.
    void printJson(const QJsonObject &object, const QString &port);
    // One line.
    void printJsonLine(const QJsonObject &object, const QString &port, const QDateTime &time);
    void write(const QByteArray &bytes);

private:
    QFile out;
};

#endif // CLIOUTPUT_H
