#ifndef CLIARGUMENTS_H
#define CLIARGUMENTS_H

#include "linkkind.h"

#include <QJsonObject>
#include <QSerialPort>
#include <QString>
#include <QStringList>

// The command line of velmoro-cli:
//   velmoro-cli --family 24G|77G|1000M LINK [--timeout S] COMMAND ...
// with LINK one of --serial PATH [--baud N] [--parity none|even|odd],
// --tcp HOST:PORT or --can PLUGIN:INTERFACE, and COMMAND one of
//   info | get GROUP | set GROUP JSON | stream [--count N] [--duration S]
//   | update FILE [--password-file F]
// Everything is checked here that can be without the radar: the family's
// groups, the JSON's shape (an object), the ranges of the numbers. The reason
// of an Error is one line without the program name.
class CliArguments
{
public:
    enum class Outcome { Run, Help, Error };
    enum class Family { Radar24g, Radar77g, Radar1000m };
    enum class Command { Info, Get, Set, Stream, Update };

    static CliArguments parse(const QStringList &arguments);
    static QString helpText();

    Outcome outcome = Outcome::Run;
    QString message;

    Family family = Family::Radar24g;
    LinkKind link = LinkKind::Uart;
    QString serialPath;
    qint32 baud = 115200;
    QSerialPort::Parity parity = QSerialPort::NoParity;
    QString host;
    quint16 port = 0;
    QString canPlugin;
    QString canInterface;
    int timeoutMs = 2000;

    Command command = Command::Info;
    QString group;      // get, set
    QJsonObject values; // set
    int count = 0;      // stream: 0 for no limit
    int durationMs = 0; // stream: 0 for no limit
    QString file;       // update
    QString passwordFile;
};

#endif // CLIARGUMENTS_H
