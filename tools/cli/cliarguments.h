#ifndef CLIARGUMENTS_H
#define CLIARGUMENTS_H

#include "linkkind.h"
#include "radarfamily.h"

#include <QJsonObject>
#include <QSerialPort>
#include <QString>
#include <QStringList>

#include <optional>

// The command line of velmoro-cli:
//   velmoro-cli [--family 24G|77G|1000M|auto] [--force] LINK [--timeout S] COMMAND ...
// with LINK one of --serial PATH [--baud N] [--parity none|even|odd],
// --tcp HOST:PORT or --can PLUGIN:INTERFACE, and COMMAND one of
//   info | get GROUP | set GROUP JSON | apply FILE | verify FILE
//   | stream [--count N] [--duration S] [--format csv|jsonl]
//   | update FILE [--password-file F]
// or: velmoro-cli scan [--serial PATH]... [--family F] [--timeout S].
// Everything is checked here that can be without the radar: the family's
// groups (any family's while the family is asked from the radar), the JSON's
// shape (an object), the ranges of the numbers. The reason of an Error is one
// line without the program name.
class CliArguments
{
public:
    enum class Outcome { Run, Help, Version, Error };
    enum class Command { Info, Get, Set, Apply, Verify, Stream, Update, Scan };
    enum class Format { Csv, Jsonl };

    static CliArguments parse(const QStringList &arguments);
    static QString helpText();
    static QString versionText();

    // Reads the profile of apply or verify (path "-": standard input) and checks
    // its shape and family; the one-line reason when it cannot be used.
    QString loadProfile();
    // The family the profile names (loadProfile() checked there is one).
    RadarFamily profileFamily() const;
    // Checks the values of a set, or of a loaded profile, against every family
    // they may be for: the reason for exit status 2 when they fit none.
    QString checkValues() const;

    Outcome outcome = Outcome::Run;
    QString message;

    // Nothing: the family is asked from the radar.
    std::optional<RadarFamily> family;
    bool force = false;
    LinkKind link = LinkKind::Uart;
    QString serialPath;
    QStringList serialPaths; // scan: the ports given (none: every port listed)
    qint32 baud = 115200;
    QSerialPort::Parity parity = QSerialPort::NoParity;
    QString host;
    quint16 port = 0;
    QString canPlugin;
    QString canInterface;
    int timeoutMs = 2000;
    bool timeoutGiven = false;

    Command command = Command::Info;
    QString group;      // get, set
    QJsonObject values; // set
    QString file;       // apply, verify, update
    QJsonObject profile; // apply, verify, once loaded
    int count = 0;      // stream: 0 for no limit
    int durationMs = 0; // stream: 0 for no limit
    Format format = Format::Csv;
    QString passwordFile;
};

#endif // CLIARGUMENTS_H
