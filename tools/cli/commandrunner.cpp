#include "commandrunner.h"

#include <QJsonDocument>

#include <cstdio>

CommandRunner::CommandRunner(const CliArguments &arguments, CliLink &link, QObject *parent)
    : QObject(parent)
    , arguments(arguments)
    , link(link)
    , wait(arguments.timeoutMs)
{
    output.open(stdout, QIODevice::WriteOnly);
    connect(&link, &CliLink::opened, this, [this] {
        linkOpen = true;
        wait.check();
    });
    connect(&link, &CliLink::failed, this, [this](const QString &reason) { finish(ExitFailure, reason); });
    connect(&wait, &ReplyWait::timedOut, this, [this](const QString &reply, int waitedMs) {
        finish(ExitNoReply, QStringLiteral("No %1 within %2 s.").arg(reply).arg(waitedMs / 1000.0));
    });
}

void CommandRunner::start()
{
    // A TCP peer that never answers would otherwise keep the run for minutes.
    wait.start(QStringLiteral("connection to %1").arg(link.name()), [this] { return linkOpen; }, [this] { run(); });
    link.open();
}

void CommandRunner::finish(int exitCode, const QString &message)
{
    if (done)
        return;
    done = true;
    wait.cancel();
    if (!message.isEmpty())
        printError(message);
    link.whenWritten([this, exitCode] { emit finished(exitCode); });
}

void CommandRunner::printJson(const QJsonObject &object)
{
    output.write(QJsonDocument(object).toJson(QJsonDocument::Indented));
    output.flush();
}

void CommandRunner::printError(const QString &line)
{
    std::fprintf(stderr, "velmoro-cli: %s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
}
