#ifndef CLIRUN_H
#define CLIRUN_H

#include "radarsimprocess.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>

#include <memory>

// The run ended with the exit status, or the test fails showing what it printed on stderr.
#define QCOMPARE_EXIT(run, status)                                                                              \
    QVERIFY2((run).exitCode == (status),                                                                          \
             qPrintable(QStringLiteral("exit status %1, stderr: %2").arg((run).exitCode).arg(QString::fromLocal8Bit((run).err))))

// One run of the built velmoro-cli, with what it printed and how it ended.
struct CliRun
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;

    // input goes to the program's standard input, which is then closed.
    static CliRun of(const QStringList &arguments, int timeoutMs = 60000, const QByteArray &input = QByteArray())
    {
        QProcess process;
        process.start(QStringLiteral(VELMORO_CLI), arguments);
        process.write(input);
        process.closeWriteChannel();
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

    QJsonObject json() const { return QJsonDocument::fromJson(out).object(); }
};

// The simulator with the options, serving a pty or (tcp) listening on 127.0.0.1.
inline std::unique_ptr<RadarSimProcess> startSimulator(bool tcp, const QStringList &options)
{
    QStringList arguments = options;
    if (tcp)
        arguments << QStringLiteral("--listen") << QStringLiteral("127.0.0.1:0");
    auto simulator = std::make_unique<RadarSimProcess>(arguments);
    if (!simulator->start())
        qWarning("%s", qPrintable(simulator->errorString()));
    return simulator;
}

// The link options of velmoro-cli for the simulator.
inline QStringList linkTo(const RadarSimProcess &simulator)
{
    if (simulator.endpointKind() == QLatin1String("tcp"))
        return {QStringLiteral("--tcp"), QStringLiteral("%1:%2").arg(simulator.host()).arg(simulator.port())};
    if (simulator.endpointKind() == QLatin1String("can"))
        return {QStringLiteral("--can"), simulator.canPlugin() + QLatin1Char(':') + simulator.canInterface()};
    return {QStringLiteral("--serial"), simulator.ptyPath()};
}

#endif // CLIRUN_H
