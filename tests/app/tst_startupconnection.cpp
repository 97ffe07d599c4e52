/*
 * Feeds argument lists through StartupOptions::parse into applyStartupOptions with a fresh
 * MainWindow. It checks that the model and link menu actions end up checked and that the chosen
 * form's link really opens: a pseudo-terminal for serial, a local listener or client socket for
 * TCP, and the virtualcan plug-in for CAN. applyStartupOptions returns an empty string when it
 * applies the options and a reason when it refuses. The refused rows also check that no form
 * opened any link. init clears stored settings, so choices from an earlier run cannot affect a
 * test.
 */
#include "localports.h"
#include "mainwindow.h"
#include "ptypair.h"
#include "startupconnection.h"
#include "startupoptions.h"
#include "ui_mainwindow.h"

#include <QCanBusDevice>

#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

// The command line's model and link, applied to a real window and real links.
class TestStartupConnection : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void serialOpensAtOnce();
    void tcpClientConnects();
    void tcpServerListens();
    void canOpens();
    void valuesNotOfferedOpenNothing_data();
    void valuesNotOfferedOpenNothing();
};

namespace {

// parse expects the program name first, so it is prepended. A non-Run outcome is logged to explain
// a later failure, but the options are still returned so applyStartupOptions sees them unchanged.
StartupOptions parsed(const QStringList &arguments)
{
    const StartupOptions options = StartupOptions::parse(QStringList{QStringLiteral("velmoro")} + arguments);
    if (options.outcome != StartupOptions::Outcome::Run)
        qWarning() << options.message;
    return options;
}

} // namespace

void TestStartupConnection::init()
{
    // Every stored setting of the application is wiped before each test.
    QSettings(QStringLiteral("KLV"), QStringLiteral("Velmoro")).clear();
}

void TestStartupConnection::serialOpensAtOnce()
{
    // The pseudo-terminal's slave side acts as the serial port, and baudRate reads back the rate
    // the application set on it.
    PtyPair pty;
    QVERIFY(pty.isValid());
    MainWindow window;
    const QString refused = applyStartupOptions(
        window, parsed({"--model", "500M 24G", "--serial", pty.slavePath(), "--baud", "9600", "--plot"}));
    QCOMPARE(refused, QString());
    QVERIFY(window.ui->action500M_24G->isChecked());
    QVERIFY(window.ui->actionUART->isChecked());
    // The 500M 24G model is served by model2Form, so that form must be the one shown.
    QCOMPARE(window.ui->stackedWidget->currentWidget(), &window.model2Form);
    QVERIFY(window.model2Form.comForm.serialPort.isOpen());
    // The check uses endsWith because the port name may not carry the full path of the slave
    // device.
    QVERIFY(pty.slavePath().endsWith(window.model2Form.comForm.serialPort.portName()));
    QCOMPARE(pty.baudRate(), 9600);
    // Only the chosen form opens the link.
    QVERIFY(!window.model1Form.comForm.serialPort.isOpen());
    // --plot shows the chosen form's height plot; closing it afterwards leaves no visible window
    // behind.
    QVERIFY(window.model2Form.heightPlot.isVisible());
    window.model2Form.heightPlot.close();
}

void TestStartupConnection::tcpClientConnects()
{
    QTcpServer radar;
    // Listening on a system-chosen port keeps the test independent of any fixed port number.
    QVERIFY(radar.listen(QHostAddress::LocalHost));
    MainWindow window;
    const QString endpoint = QStringLiteral("127.0.0.1:%1").arg(radar.serverPort());
    QCOMPARE(applyStartupOptions(window, parsed({"--model", "1000M", "--tcp", endpoint})), QString());
    QVERIFY(window.ui->action1000M->isChecked());
    QVERIFY(window.ui->actionNet->isChecked());
    // An accepted connection proves the window's client really connected to the given endpoint.
    QVERIFY(radar.waitForNewConnection(5000));
}

void TestStartupConnection::tcpServerListens()
{
    // A return value of 0 means no free local port was found.
    const quint16 port = freeLocalPortEndingIn(4);
    QVERIFY(port != 0);
    MainWindow window;
    const QString endpoint = QStringLiteral("127.0.0.1:%1").arg(port);
    QCOMPARE(applyStartupOptions(window, parsed({"--model", "800M 77G", "--server", endpoint})), QString());
    QVERIFY(window.ui->actionNetServer->isChecked());
    QTcpSocket radar;
    radar.connectToHost(QHostAddress::LocalHost, port);
    QVERIFY(radar.waitForConnected(5000));
    // Accepting the client happens through the event loop, so the count is polled until it reaches
    // one.
    QTRY_COMPARE(window.model77gForm.netServerDialog.clients.size(), 1);
}

void TestStartupConnection::canOpens()
{
    MainWindow window;
    // virtualcan is a CAN plug-in shipped with Qt that needs no hardware.
    QCOMPARE(applyStartupOptions(window, parsed({"--model", "200M 24G", "--can", "virtualcan:can0"})), QString());
    QVERIFY(window.ui->actionCAN->isChecked());
    // The CAN device may finish connecting after applyStartupOptions returns, so the state is
    // polled.
    QTRY_VERIFY(window.model2Form.canDialog.isOpen());
}

void TestStartupConnection::valuesNotOfferedOpenNothing_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("reason");

    // "PTY" is swapped for a real slave path, so only the baud rate is wrong in this row.
    QTest::newRow("baud not in the 24G list") << QStringList{"--model", "500M 24G", "--serial", "PTY", "--baud", "12345"}
                                              << "Baud rate 12345 is not offered for 500M 24G";
    QTest::newRow("serial path that does not exist")
        << QStringList{"--model", "500M 24G", "--serial", "/dev/velmoro-no-such-port"} << "Cannot open /dev/velmoro-no-such-port";
    QTest::newRow("server address of another machine")
        << QStringList{"--model", "1000M", "--server", "198.51.100.7:60000"} << "not an IPv4 address of this machine";
    // "BUSY" is swapped for the port the occupant server already holds, so listening there fails.
    QTest::newRow("server port in use") << QStringList{"--model", "1000M", "--server", "127.0.0.1:BUSY"}
                                        << "Cannot listen on 127.0.0.1:BUSY: "; // and the reason, in the interface's language
    QTest::newRow("unknown CAN plug-in") << QStringList{"--model", "1000M", "--can", "nocan:can0"}
                                         << "CAN plug-in \"nocan\" is not offered";
    QTest::newRow("unknown CAN interface") << QStringList{"--model", "1000M", "--can", "virtualcan:vcan9"}
                                           << "CAN interface \"vcan9\" is not offered";
}

void TestStartupConnection::valuesNotOfferedOpenNothing()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, reason);
    // The pseudo-terminal and the occupant server are made for every row, whether or not the row's
    // arguments use them.
    PtyPair pty;
    arguments.replaceInStrings(QStringLiteral("PTY"), pty.slavePath());
    QTcpServer occupant;
    QVERIFY(occupant.listen(QHostAddress::LocalHost));
    arguments.replaceInStrings(QStringLiteral("BUSY"), QString::number(occupant.serverPort()));
    // The expected reason contains the port too, so it gets the same substitution as the
    // arguments.
    reason.replace(QStringLiteral("BUSY"), QString::number(occupant.serverPort()));
    MainWindow window;
    const QString refused = applyStartupOptions(window, parsed(arguments));
    QVERIFY2(refused.contains(reason), qPrintable(refused));
    // Every form is checked, not just the one the model selects, so a refusal must leave all links
    // closed.
    for (BaseDialog *form : {static_cast<BaseDialog *>(&window.model1Form), static_cast<BaseDialog *>(&window.model77gForm),
                             static_cast<BaseDialog *>(&window.model2Form)}) {
        QVERIFY(!form->comForm.serialPort.isOpen());
        QVERIFY(!form->canDialog.isOpen());
        QVERIFY(form->netServerDialog.clients.isEmpty());
        QVERIFY(!form->netServerDialog.isLinkOpen());
    }
}

QTEST_MAIN(TestStartupConnection)
#include "tst_startupconnection.moc"
