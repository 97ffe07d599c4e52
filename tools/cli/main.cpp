/*
 * Entry point of the command-line tool. It parses the arguments and answers help and version on
 * stdout. Everything that needs no radar (firmware file, password file, profile, values) is
 * checked before a link is made; a failed check prints one line on stderr and exits with
 * ExitBadArguments. A scan runs on its own runner. Every other command builds the link the
 * arguments name and runs a CliSession on it, and the runner's finished signal ends the event loop
 * with its exit code.
 */
#include "cliarguments.h"
#include "cliexit.h"
#include "clicanlink.h"
#include "cliseriallink.h"
#include "clisession.h"
#include "clitcplink.h"
#include "firmwarefile.h"
#include "scanrunner.h"
#include "updatepasswordsource.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace {

int failWith(int exitCode, const QString &reason)
{
    // Every failure line starts with the program's name, so a script's log shows where it came
    // from.
    std::fprintf(stderr, "velmoro-cli: %s\n", qPrintable(reason));
    return exitCode;
}

std::unique_ptr<CliLink> makeLink(const CliArguments &arguments)
{
    // Any link kind other than TCP client and CAN falls through to a serial link, using the path,
    // baud and parity from the arguments.
    switch (arguments.link) {
    case LinkKind::TcpClient:
        return std::make_unique<CliTcpLink>(arguments.host, arguments.port);
    case LinkKind::Can:
        return std::make_unique<CliCanLink>(arguments.canPlugin, arguments.canInterface);
    default:
        return std::make_unique<CliSerialLink>(arguments.serialPath, arguments.baud, arguments.parity);
    }
}

// The file must be there before the radar is sent into its update mode.
QString checkFirmwareFile(const QString &path)
{
    QFile file(path);
    // The QFile closes when it leaves this scope. Only readability and a size of zero are tested
    // here.
    if (!openFirmwareFile(file))
        return QStringLiteral("Cannot read the firmware file %1.").arg(path);
    if (file.size() == 0)
        return QStringLiteral("The firmware file %1 is empty.").arg(path);
    return QString();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("velmoro-cli"));
    // The controllers' diagnostic lines are the window's log; a script's stderr
    // carries only what went wrong (QT_LOGGING_RULES can bring them back).
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false"));

    CliArguments arguments = CliArguments::parse(QCoreApplication::arguments());
    // Help and version succeed before any other argument is checked.
    if (arguments.outcome == CliArguments::Outcome::Help || arguments.outcome == CliArguments::Outcome::Version) {
        std::fputs(qPrintable(arguments.message), stdout);
        return ExitOk;
    }
    if (arguments.outcome == CliArguments::Outcome::Error)
        return failWith(ExitBadArguments, arguments.message + QStringLiteral(" (see --help)"));

    // The update's file and password are checked first, so a missing one is reported before any
    // link exists.
    if (arguments.command == CliArguments::Command::Update) {
        const QString fileProblem = checkFirmwareFile(arguments.file);
        if (!fileProblem.isEmpty())
            return failWith(ExitBadArguments, fileProblem);
        const QString passwordProblem = UpdatePasswordSource::verify(arguments.passwordFile);
        if (!passwordProblem.isEmpty())
            return failWith(ExitBadArguments, passwordProblem);
    }
    if (arguments.command == CliArguments::Command::Apply || arguments.command == CliArguments::Command::Verify) {
        const QString profileProblem = arguments.loadProfile();
        if (!profileProblem.isEmpty())
            return failWith(ExitBadArguments, profileProblem);
    }

    // This check runs for every command, after the command-specific ones, so their messages come
    // first.
    const QString valueProblem = arguments.checkValues();
    if (!valueProblem.isEmpty())
        return failWith(ExitBadArguments, valueProblem);

    if (arguments.command == CliArguments::Command::Scan) {
        ScanRunner scan(arguments);
        // Queued, so exit() runs from the event loop even if finished() is emitted from inside
        // start().
        QObject::connect(&scan, &ScanRunner::finished, &app, &QCoreApplication::exit, Qt::QueuedConnection);
        // The zero timer starts the runner inside exec(), so an early finished() finds a running
        // loop to exit.
        QTimer::singleShot(0, &scan, &ScanRunner::start);
        return app.exec();
    }

    // The session holds the link by reference. It is declared after the link, so it is destroyed
    // first.
    const std::unique_ptr<CliLink> link = makeLink(arguments);
    CliSession session(arguments, *link);
    QObject::connect(&session, &CliSession::finished, &app, &QCoreApplication::exit, Qt::QueuedConnection);
    QTimer::singleShot(0, &session, &CliSession::start);
    return app.exec();
}
