#ifndef CLISESSION_H
#define CLISESSION_H

#include "cliarguments.h"
#include "clilink.h"
#include "clioutput.h"
#include "radaridentifier.h"
#include "replywait.h"

#include <QObject>

#include <memory>
#include <optional>

class CommandRunner;

// One run of velmoro-cli against one radar: opens the link, asks the radar
// what it is, checks that against --family before anything is written, then
// hands the command to the family's CommandRunner. It owns the way out: the
// exit status, the message on stderr, the results on stdout. A link lost at any
// time ends the run with exit status 1 at once.
class CliSession : public QObject
{
    Q_OBJECT

public:
    CliSession(const CliArguments &arguments, CliLink &link, QObject *parent = nullptr);
    ~CliSession() override;

    void start();
    // Ends the run once; message (if any) goes to stderr.
    void finish(int exitCode, const QString &message = QString());
    // A result on stdout, stamped with the link's name as the port.
    void printJson(const QJsonObject &object);
    static void printError(const QString &line);

    const CliArguments arguments;
    CliLink &link;
    ReplyWait wait;
    CliOutput output;

signals:
    // The run is over and everything it sent has left.
    void finished(int exitCode);

private:
    void identify();
    void sendIdentification();
    void takeIdentity(const std::optional<RadarIdentity> &answer);
    void checkIdentity();
    void runCommands(RadarFamily family);

    RadarIdentifier identifier;
    std::optional<RadarIdentity> identity;
    bool identifying = false;
    std::unique_ptr<CommandRunner> runner;
    bool done = false;
    bool linkOpen = false;
};

#endif // CLISESSION_H
