#include "clirun.h"

#include <QElapsedTimer>
#include <QtTest>

#include <csignal>

// A stream never outlives its radar: a lost link ends it with exit status 1,
// a radar that sends no height for --timeout seconds with exit status 4; an
// interrupt ends it as its count would (0). Each ending tells the summary. The
// CAN rows share Qt's virtual bus, so this test holds the virtualcan lock.
class TestCliLinkLoss : public QObject
{
    Q_OBJECT

private slots:
    void streamEnds_data();
    void streamEnds();
};

void TestCliLinkLoss::streamEnds_data()
{
    QTest::addColumn<QString>("transport");
    QTest::addColumn<QString>("fault");
    for (const char *transport : {"pty", "tcp", "can"}) {
        for (const char *fault : {"kill", "stop", "rate 0"})
            QTest::addRow("%s %s", transport, fault) << QString::fromLatin1(transport) << QString::fromLatin1(fault);
    }
    QTest::newRow("pty interrupt") << QStringLiteral("pty") << QStringLiteral("interrupt");
}

void TestCliLinkLoss::streamEnds()
{
    QFETCH(QString, transport);
    QFETCH(QString, fault);
    QStringList options{QStringLiteral("--family"), QStringLiteral("24G")};
    if (transport == QLatin1String("tcp"))
        options << QStringLiteral("--listen") << QStringLiteral("127.0.0.1:0");
    else if (transport == QLatin1String("can"))
        options << QStringLiteral("--can") << QStringLiteral("virtualcan:can1");
    if (fault == QLatin1String("rate 0"))
        options << QStringLiteral("--rate") << QStringLiteral("0");
    RadarSimProcess radar(options);
    QVERIFY2(radar.start(), qPrintable(radar.errorString()));

    QProcess cli;
    cli.start(QStringLiteral(VELMORO_CLI), linkTo(radar) + QStringList{QStringLiteral("--timeout"), QStringLiteral("1"),
                                                                      QStringLiteral("stream"), QStringLiteral("--count"),
                                                                      QStringLiteral("10")});
    // The stream runs: its header is out, and with heights coming, a first row.
    const int linesWanted = fault == QLatin1String("rate 0") ? 1 : 2;
    QByteArray out;
    QVERIFY(QTest::qWaitFor(
        [&] {
            out += cli.readAllStandardOutput();
            return out.count('\n') >= linesWanted || cli.state() == QProcess::NotRunning;
        },
        30000));
    QVERIFY2(out.count('\n') >= linesWanted, cli.readAllStandardError().constData());

    QElapsedTimer sinceFault;
    sinceFault.start();
    if (fault == QLatin1String("kill"))
        radar.sendSignal(SIGKILL);
    else if (fault == QLatin1String("stop"))
        radar.sendSignal(SIGSTOP);
    else if (fault == QLatin1String("interrupt"))
        ::kill(pid_t(cli.processId()), SIGINT);
    const bool ended = cli.waitForFinished(10000);
    const qint64 endedAfterMs = sinceFault.elapsed();
    radar.sendSignal(SIGCONT);
    if (!ended)
        cli.kill();
    QVERIFY(ended);
    QCOMPARE(cli.exitStatus(), QProcess::NormalExit);
    if (fault == QLatin1String("interrupt"))
        QCOMPARE(cli.exitCode(), 0);
    else
        QVERIFY2(cli.exitCode() == 1 || cli.exitCode() == 4, qPrintable(QString::number(cli.exitCode())));
    QVERIFY2(endedAfterMs < 3000, qPrintable(QStringLiteral("%1 ms").arg(endedAfterMs)));
    const QByteArray err = cli.readAllStandardError();
    QVERIFY2(err.contains("velmoro-cli: summary count="), err.constData());
    if (cli.exitCode() == 4)
        QVERIFY2(err.contains("velmoro-cli: No height for 1 s."), err.constData());
    // Fewer heights than asked for came.
    QVERIFY((out + cli.readAllStandardOutput()).count('\n') < 11);
}

QTEST_GUILESS_MAIN(TestCliLinkLoss)
#include "tst_clilinkloss.moc"
