#ifndef CLIRUN_H
#define CLIRUN_H

#include <QByteArray>
#include <QProcess>
#include <QStringList>

// One run of the built velmoro-cli, with what it printed and how it ended.
struct CliRun
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;

    static CliRun of(const QStringList &arguments, int timeoutMs = 60000)
    {
        QProcess process;
        process.start(QStringLiteral(VELMORO_CLI), arguments);
        CliRun run;
        // The simulator is another process: waiting here holds up nothing it needs.
        if (!process.waitForFinished(timeoutMs)) {
            process.kill();
            process.waitForFinished();
            return run;
        }
        run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        run.out = process.readAllStandardOutput();
        run.err = process.readAllStandardError();
        return run;
    }
};

#endif // CLIRUN_H
