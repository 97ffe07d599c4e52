#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

namespace {
// True once the process catches the signal (its SigCgt mask in /proc says
// so): until then the signal's default action would end it, as it ends any
// program that is still starting.
bool catchesSignal(qint64 pid, int signal)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (signal - 1)) & 1;
    }
    return false;
}
} // namespace

// Starts the real executable offscreen, checks that it stays up and that it
// shuts down through its normal path when asked to.
class TestSmoke : public QObject
{
    Q_OBJECT

private slots:
    void startsStaysUpAndQuitsCleanly_data();
    void startsStaysUpAndQuitsCleanly();
    void answersTheCommandLine_data();
    void answersTheCommandLine();
};

void TestSmoke::startsStaysUpAndQuitsCleanly_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("logWritten");
    QTest::addColumn<int>("signal");
    QTest::newRow("no arguments") << QStringList() << false << int(SIGTERM);
    QTest::newRow("log switch 1") << QStringList { QStringLiteral("1") } << true << int(SIGTERM);
    QTest::newRow("log switch 1, Ctrl+C") << QStringList { QStringLiteral("1") } << true << int(SIGINT);
    QTest::newRow("log switch 0") << QStringList { QStringLiteral("0") } << false << int(SIGTERM);
}

void TestSmoke::startsStaysUpAndQuitsCleanly()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, logWritten);
    QFETCH(int, signal);
    const QString executable = qEnvironmentVariable("VELMORO_EXECUTABLE");
    if (executable.isEmpty())
        QSKIP("VELMORO_EXECUTABLE is not set");
    QTemporaryDir workDir;
    QProcess velmoro;
    velmoro.setWorkingDirectory(workDir.path());
    velmoro.start(executable, arguments);
    QVERIFY(velmoro.waitForStarted());
    // A loaded machine may take long to start it; the signal goes once it is caught.
    QVERIFY2(QTest::qWaitFor([&] {
                 return catchesSignal(velmoro.processId(), signal) || velmoro.state() != QProcess::Running;
             }, 60000),
             "Velmoro did not come to catch the signal");
    QVERIFY2(!velmoro.waitForFinished(1500), "Velmoro ended by itself");
    ::kill(pid_t(velmoro.processId()), signal);
    QVERIFY(velmoro.waitForFinished(60000));
    const QByteArray errors = velmoro.readAllStandardError();
    QVERIFY2(velmoro.exitStatus() == QProcess::NormalExit && velmoro.exitCode() == 0, errors.constData());
    // Debug lines go to the log file or nowhere, never to stderr.
    QVERIFY2(!errors.contains("Addr Entry"), errors.constData());
    // With "1" the lines written while the window is built already reach the
    // log, whole, by the time the process has ended.
    QFile log(workDir.filePath(QStringLiteral("debug.txt")));
    QCOMPARE(log.exists(), logWritten);
    if (logWritten) {
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QByteArray text = log.readAll();
        QVERIFY(text.contains(" Debug: Addr Entry: QHostAddress(\"127.0.0.1\")\n"));
        QVERIFY(text.endsWith('\n'));
    }
}

void TestSmoke::answersTheCommandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("output"); // a part of what it prints
    QTest::newRow("help") << QStringList{"--help"} << 0 << "--serial PATH";
    QTest::newRow("unknown model") << QStringList{"--model", "600M 24G"} << 2 << "velmoro: Unknown model";
    QTest::newRow("unknown option") << QStringList{"--colour"} << 2 << "Try 'velmoro --help'";
    QTest::newRow("port that cannot open")
        << QStringList{"--model", "500M 24G", "--serial", "/dev/velmoro-no-such-port"} << 2 << "Cannot open";
    QTest::newRow("server on a busy port") << QStringList{"--model", "500M 24G", "--server", "127.0.0.1:BUSY"} << 2
                                           << "Cannot listen on 127.0.0.1:";
    QTest::newRow("server on a foreign address") << QStringList{"--model", "500M 24G", "--server", "198.51.100.7:60000"}
                                                 << 2 << "not an IPv4 address of this machine";
}

void TestSmoke::answersTheCommandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, output);
    const QString executable = qEnvironmentVariable("VELMORO_EXECUTABLE");
    if (executable.isEmpty())
        QSKIP("VELMORO_EXECUTABLE is not set");
    QTcpServer occupant;
    QVERIFY(occupant.listen(QHostAddress::LocalHost));
    arguments.replaceInStrings(QStringLiteral("BUSY"), QString::number(occupant.serverPort()));
    QTemporaryDir workDir;
    QProcess velmoro;
    velmoro.setWorkingDirectory(workDir.path());
    velmoro.start(executable, arguments);
    QVERIFY(velmoro.waitForFinished(60000));
    QCOMPARE(velmoro.exitCode(), exitCode);
    const QString printed = QString::fromLocal8Bit(velmoro.readAllStandardOutput() + velmoro.readAllStandardError());
    QVERIFY2(printed.contains(output), qPrintable(printed));
}

QTEST_GUILESS_MAIN(TestSmoke)
#include "tst_smoke.moc"
