#ifndef COMMANDRUNNER_H
#define COMMANDRUNNER_H

#include "cliarguments.h"
#include "cliexit.h"
#include "clilink.h"
#include "replywait.h"

#include <QFile>
#include <QJsonObject>
#include <QObject>

// One run of velmoro-cli: opens the link, runs the command with the family's
// controller, and ends with an exit status. Subclasses run the commands;
// this class owns the link, the reply wait and the way out.
class CommandRunner : public QObject
{
    Q_OBJECT

public:
    CommandRunner(const CliArguments &arguments, CliLink &link, QObject *parent = nullptr);

    // Checks what can be checked before the radar is reached (the values of a
    // `set`); empty when all is well, else the reason for exit status 2.
    virtual QString checkArguments() const = 0;
    void start();

signals:
    // The run is over and everything it sent has left.
    void finished(int exitCode);

protected:
    virtual void run() = 0;
    // Ends the run once; message (if any) goes to stderr.
    void finish(int exitCode, const QString &message = QString());
    bool isFinished() const { return done; }
    void printJson(const QJsonObject &object);
    void printError(const QString &line);

    const CliArguments arguments;
    CliLink &link;
    ReplyWait wait;
    QFile output;

private:
    bool done = false;
    bool linkOpen = false;
};

#endif // COMMANDRUNNER_H
