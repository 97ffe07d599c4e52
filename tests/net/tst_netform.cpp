/*
 * Drives the TCP client page against QTcpServer instances on loopback. The tests cover connecting
 * and disconnecting, bytes passing both ways through the sendData signal and tcpWrite, the page's
 * log lines, and the retry timer that reconnects after a lost or refused link. init gives each
 * test a fresh LogCapture and cleanup destroys it, so log checks see only the lines written during
 * that test. connectTo is the common setup step: it returns the server's end of the link only once
 * both sides agree the connection is up.
 */
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <memory>

#include "logcapture.h"
#include "englishtranslation.h"
#include "netform.h"
#include "ui_netform.h"

// The TCP client page against a real server on 127.0.0.1.
class TestNetForm : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void startsIdleWithEmptyAddress();
    void passesBytesBothWays();
    void dropsBytesUntilConnected_data();
    void dropsBytesUntilConnected();
    void logsFailedConnect_data();
    void logsFailedConnect();
    void noticesEndOfConnection_data();
    void noticesEndOfConnection();
    void disconnectGivesUpPendingConnect();
    void reconnectsWhenThePeerRestarts();
    void retriesBackOffUntilDisconnect_data();
    void retriesBackOffUntilDisconnect();
    void connectAgainMovesToNewServer();
    void retranslatesToEnglish();

private:
    // Points the page at the server and presses Connect.
    void pressConnect(NetForm &form, quint16 port, const QString &address = QStringLiteral("127.0.0.1"));
    // Connects the page to `server` and returns the server's side of the link.
    QTcpSocket *connectTo(NetForm &form, QTcpServer &server);

    // Created in init and reset in cleanup, so Qt's previous message handler is back in place
    // between tests.
    std::unique_ptr<LogCapture> log;
};

namespace {
// Received bytes may arrive split across several sendData emissions, so the first argument of each
// emission is concatenated in order.
QByteArray joined(const QSignalSpy &spy)
{
    QByteArray bytes;
    for (const QList<QVariant> &emission : spy)
        bytes += emission.at(0).toByteArray();
    return bytes;
}

// Reads until `count` bytes came or two seconds passed, keeping the event loop
// running: the page's socket writes from it.
QByteArray readAtLeast(QTcpSocket &peer, int count)
{
    QByteArray bytes;
    // The qWaitFor result is discarded; on timeout the caller's comparison fails and shows
    // whatever bytes did arrive.
    static_cast<void>(QTest::qWaitFor([&] {
        bytes += peer.readAll();
        return bytes.size() >= count;
    }, 2000));
    return bytes;
}

QString connectedLine(quint16 port)
{
    return QStringLiteral("已连接到服务器: \"127.0.0.1\" : %1").arg(port);
}
}

void TestNetForm::init()
{
    log = std::make_unique<LogCapture>();
}

void TestNetForm::cleanup()
{
    log.reset();
}

void TestNetForm::pressConnect(NetForm &form, quint16 port, const QString &address)
{
    form.ui->lineEditIP->setText(address);
    form.ui->spinBoxNetPortNum->setValue(port);
    form.ui->pushButtonNetConnect->click();
}

QTcpSocket *TestNetForm::connectTo(NetForm &form, QTcpServer &server)
{
    pressConnect(form, server.serverPort());
    // Either timeout returns nullptr, so callers fail at QVERIFY(peer) instead of using a
    // half-made link.
    if (!server.waitForNewConnection(2000))
        return nullptr;
    QTcpSocket *peer = server.nextPendingConnection();
    // The server accepting the connection does not mean the page's socket has processed its
    // connected event yet, so this waits for the page's side too.
    if (!QTest::qWaitFor([&] { return form.socket.state() == QAbstractSocket::ConnectedState; }, 2000))
        return nullptr;
    return peer;
}

void TestNetForm::startsIdleWithEmptyAddress()
{
    NetForm form;
    QCOMPARE(form.ui->lineEditIP->text(), QString());
    QCOMPARE(form.ui->spinBoxNetPortNum->value(), 0);
    QCOMPARE(form.ui->spinBoxNetPortNum->maximum(), 65535);
    QCOMPARE(form.ui->pushButtonNetConnect->text(), QStringLiteral("连接"));
    QCOMPARE(form.ui->pushButtonNetDisconnect->text(), QStringLiteral("断开"));
    QCOMPARE(form.socket.state(), QAbstractSocket::UnconnectedState);
    // The capture starts in init, before the page is built, so any connectSlotsByName message
    // written during construction would show up here.
    QVERIFY2(log->startingWith(QStringLiteral("QMetaObject::connectSlotsByName")).isEmpty(),
             qPrintable(log->lines().join('\n')));
}

void TestNetForm::passesBytesBothWays()
{
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    NetForm form;
    QSignalSpy received(&form, &NetForm::sendData);
    QTcpSocket *peer = connectTo(form, server);
    QVERIFY(peer);
    QTRY_VERIFY(log->contains(connectedLine(server.serverPort())));
    // The connect button keeps its label once connected, rather than turning into a status
    // display.
    QCOMPARE(form.ui->pushButtonNetConnect->text(), QStringLiteral("连接"));

    // The bytes include a zero, so the length is passed explicitly instead of being taken from a C
    // string.
    const QByteArray fromRadar("\x4b\x4c\x3c\x00\x00\x01\x00\xd4", 8);
    peer->write(fromRadar);
    // Incoming bytes are handled from the event loop, so the comparison must be retried until they
    // arrive.
    QTRY_COMPARE(joined(received), fromRadar);
    QVERIFY(log->contains(QStringLiteral("收到 8 字节数据")));

    const QByteArray toRadar("\x4b\x4c\x3c\x00\x00\x00\xd3", 7);
    form.tcpWrite(toRadar);
    // The sent line is checked without waiting, because tcpWrite logs before it returns.
    QVERIFY(log->contains(QStringLiteral("已发送 7 字节")));
    QCOMPARE(readAtLeast(*peer, toRadar.size()), toRadar);
}

void TestNetForm::dropsBytesUntilConnected_data()
{
    QTest::addColumn<bool>("writeWhileConnecting");
    QTest::newRow("unconnected") << false;
    QTest::newRow("connecting") << true;
}

void TestNetForm::dropsBytesUntilConnected()
{
    QFETCH(bool, writeWhileConnecting);
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    NetForm form;
    if (writeWhileConnecting) {
        pressConnect(form, server.serverPort());
        QCOMPARE(form.socket.state(), QAbstractSocket::ConnectingState);
    }
    form.tcpWrite("early");
    // Nothing is queued in the socket, so bytes written before the connection is up are dropped
    // rather than buffered for later.
    QCOMPARE(form.socket.bytesToWrite(), 0);
    if (!writeWhileConnecting)
        pressConnect(form, server.serverPort());

    QVERIFY(server.waitForNewConnection(2000));
    QTcpSocket *peer = server.nextPendingConnection();
    QTRY_COMPARE(form.socket.state(), QAbstractSocket::ConnectedState);
    form.tcpWrite("late");
    QCOMPARE(readAtLeast(*peer, 4), QByteArray("late"));
    // Only one send was logged, the one for "late"; the dropped "early" wrote no sent line.
    QCOMPARE(log->startingWith(QStringLiteral("已发送")), QStringList{ QStringLiteral("已发送 4 字节") });
}

void TestNetForm::logsFailedConnect_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("closedPort");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("report");
    QTest::newRow("closed port") << QStringLiteral("127.0.0.1") << true
                                 << QStringLiteral("\"Socket错误 (0): Connection refused\"") << "Connection refused";
    QTest::newRow("empty address, port 0") << QString() << false
                                           << QStringLiteral("\"Socket错误 (2): Host not found\"") << "Host not found";
}

void TestNetForm::logsFailedConnect()
{
    QFETCH(QString, address);
    QFETCH(bool, closedPort);
    QFETCH(QString, line);
    QFETCH(QString, report);
    quint16 port = 0;
    if (closedPort) {
        // The probe server is destroyed at the end of this block, so the port it was given is no
        // longer listening and connecting to it is refused.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        port = probe.serverPort();
    }
    NetForm form;
    QSignalSpy reports(&form, &NetForm::reportMessage);
    pressConnect(form, port, address);
    QTRY_VERIFY(log->contains(line));
    QCOMPARE(form.socket.state(), QAbstractSocket::UnconnectedState);
    QVERIFY(log->startingWith(QStringLiteral("已连接到服务器")).isEmpty());
    QCOMPARE(reports.size(), 1);
    QCOMPARE(reports.at(0).at(0).toString(), report);
    // A radar not up yet is tried again as a lost one would be; the status
    // line says why it waits.
    QVERIFY(form.retryTimer.isActive());
    QCOMPARE(form.retryTimer.interval(), 1000);
    // For the empty-address row this reads "等待设备… :0 (Host not found)".
    QCOMPARE(form.statusText(), QStringLiteral("等待设备… %1:%2 (%3)").arg(address).arg(port).arg(report));
}

void TestNetForm::noticesEndOfConnection_data()
{
    QTest::addColumn<bool>("peerCloses");
    QTest::newRow("peer closes") << true;
    QTest::newRow("Disconnect pressed") << false;
}

void TestNetForm::noticesEndOfConnection()
{
    QFETCH(bool, peerCloses);
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    NetForm form;
    QTcpSocket *peer = connectTo(form, server);
    QVERIFY(peer);
    if (peerCloses)
        peer->close();
    else
        form.ui->pushButtonNetDisconnect->click();
    QTRY_COMPARE(form.socket.state(), QAbstractSocket::UnconnectedState);
    // Whichever side ends the link, the page logs the loss exactly once.
    QCOMPARE(log->count(QStringLiteral("与服务器断开连接")), 1);
    if (!peerCloses)
        QTRY_COMPARE(peer->state(), QAbstractSocket::UnconnectedState);

    form.tcpWrite("after");
    // Once disconnected, a write is dropped without logging a send.
    QVERIFY(log->startingWith(QStringLiteral("已发送")).isEmpty());
}

void TestNetForm::disconnectGivesUpPendingConnect()
{
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    NetForm form;
    pressConnect(form, server.serverPort());
    QCOMPARE(form.socket.state(), QAbstractSocket::ConnectingState);
    form.ui->pushButtonNetDisconnect->click();
    // Pressing Disconnect abandons the pending attempt before control returns, so no wait is
    // needed.
    QCOMPARE(form.socket.state(), QAbstractSocket::UnconnectedState);

    // Whatever the given-up attempt left behind has been handled once a new
    // connection is up: it must not have connected on its own meanwhile.
    pressConnect(form, server.serverPort());
    QTRY_COMPARE(form.socket.state(), QAbstractSocket::ConnectedState);
    QCOMPARE(log->startingWith(QStringLiteral("已连接到服务器")), QStringList{ connectedLine(server.serverPort()) });
    // With no disconnect line logged, the abandoned attempt never reached the connected state.
    QVERIFY(log->startingWith(QStringLiteral("与服务器断开连接")).isEmpty());
}

void TestNetForm::reconnectsWhenThePeerRestarts()
{
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    const quint16 port = server.serverPort();
    NetForm form;
    QSignalSpy lost(&form, &NetForm::linkLost);
    QSignalSpy received(&form, &NetForm::sendData);
    QTcpSocket *peer = connectTo(form, server);
    QVERIFY(peer);
    // While connected, the status text is just host:port.
    QCOMPARE(form.statusText(), QStringLiteral("127.0.0.1:%1").arg(port));

    // The radar restarts: its link drops and it listens again a moment later.
    server.close();
    peer->close();
    QTRY_COMPARE(form.socket.state(), QAbstractSocket::UnconnectedState);
    // linkLost fires once for the dropped link.
    QCOMPARE(lost.size(), 1);
    QVERIFY(form.retryTimer.isActive());
    QCOMPARE(form.retryTimer.interval(), 1000);
    QCOMPARE(form.statusText(), QStringLiteral("等待设备… 127.0.0.1:%1 (The remote host closed the connection)").arg(port));
    QVERIFY(server.listen(QHostAddress::LocalHost, port));

    // The default QTRY wait is longer than the first one-second retry wait.
    QTRY_VERIFY(server.hasPendingConnections());
    QTcpSocket *restarted = server.nextPendingConnection();
    QTRY_COMPARE(form.socket.state(), QAbstractSocket::ConnectedState);
    // The connected line is logged twice: once for the first link and once for the reconnect.
    QCOMPARE(log->count(connectedLine(port)), 2);
    restarted->write("height");
    QTRY_COMPARE(joined(received), QByteArray("height"));
    form.tcpWrite("request");
    QCOMPARE(readAtLeast(*restarted, 7), QByteArray("request"));
}

void TestNetForm::retriesBackOffUntilDisconnect_data()
{
    QTest::addColumn<bool>("everConnected");
    QTest::addColumn<QString>("stop");
    QTest::newRow("disconnect pressed") << true << QStringLiteral("disconnect");
    QTest::newRow("link closed by the menu") << true << QStringLiteral("close");
    QTest::newRow("peer back after the longest wait") << true << QStringLiteral("peer back");
    QTest::newRow("refused at start, disconnect pressed") << false << QStringLiteral("disconnect");
    QTest::newRow("refused at start, peer back") << false << QStringLiteral("peer back");
}

void TestNetForm::retriesBackOffUntilDisconnect()
{
    QFETCH(bool, everConnected);
    QFETCH(QString, stop);
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    const quint16 port = server.serverPort();
    NetForm form;
    QSignalSpy reports(&form, &NetForm::reportMessage);
    // The two branches reach the retrying state in different ways: one loses an established link,
    // the other is refused on the very first Connect.
    if (everConnected) {
        QTcpSocket *peer = connectTo(form, server);
        QVERIFY(peer);
        server.close();
        peer->close();
    } else {
        server.close();
        pressConnect(form, port);
    }
    QTRY_VERIFY(form.retryTimer.isActive());

    // Each refused try doubles the wait, up to half a minute.
    const QList<int> waits = { 1000, 2000, 4000, 8000, 16000, 30000, 30000 };
    // Doubling 16000 would give 32000, so the sixth wait is capped at 30000 and stays there after
    // the next refusal too.
    for (int wait : waits) {
        QCOMPARE(form.retryTimer.interval(), wait);
        const int refusals = reports.size();
        // Emitting timeout directly makes the retry happen now instead of after the real wait, and
        // DirectConnection runs the slot before invokeMethod returns.
        QVERIFY(QMetaObject::invokeMethod(&form.retryTimer, "timeout", Qt::DirectConnection));
        QTRY_COMPARE(reports.size(), refusals + 1);
        QCOMPARE(reports.last().at(0).toString(), QStringLiteral("Connection refused"));
        // The timer is restarted after each refusal, so retrying continues until something stops
        // it.
        QVERIFY(form.retryTimer.isActive());
        QCOMPARE(form.statusText(), QStringLiteral("等待设备… 127.0.0.1:%1 (Connection refused)").arg(port));
    }

    if (stop == QLatin1String("peer back")) {
        QVERIFY(server.listen(QHostAddress::LocalHost, port));
        QVERIFY(QMetaObject::invokeMethod(&form.retryTimer, "timeout", Qt::DirectConnection));
        QTRY_COMPARE(form.socket.state(), QAbstractSocket::ConnectedState);
        // A successful connect stops the retry timer.
        QVERIFY(!form.retryTimer.isActive());
        // A later loss starts again from the shortest wait.
        QTRY_VERIFY(server.hasPendingConnections());
        // Closing the accepted connection makes the page lose its link again.
        server.nextPendingConnection()->close();
        QTRY_VERIFY(form.retryTimer.isActive());
        QCOMPARE(form.retryTimer.interval(), 1000);
        return;
    }
    if (stop == QLatin1String("disconnect"))
        form.ui->pushButtonNetDisconnect->click();
    else
        form.closeLink();
    // Both Disconnect and closeLink stop retrying and clear the status line.
    QVERIFY(!form.retryTimer.isActive());
    QVERIFY(form.statusText().isEmpty());
    QCOMPARE(form.socket.state(), QAbstractSocket::UnconnectedState);
}

void TestNetForm::connectAgainMovesToNewServer()
{
    QTcpServer first;
    QTcpServer second;
    QVERIFY(first.listen(QHostAddress::LocalHost));
    QVERIFY(second.listen(QHostAddress::LocalHost));
    NetForm form;
    QTcpSocket *firstPeer = connectTo(form, first);
    QVERIFY(firstPeer);

    // Pressing Connect again while connected drops the first server's link before the second link
    // is made.
    QTcpSocket *secondPeer = connectTo(form, second);
    QVERIFY(secondPeer);
    QTRY_COMPARE(firstPeer->state(), QAbstractSocket::UnconnectedState);
    QTRY_VERIFY(log->contains(connectedLine(second.serverPort())));
    form.tcpWrite("to second");
    // Data goes to the second server only.
    QCOMPARE(readAtLeast(*secondPeer, 9), QByteArray("to second"));
}

void TestNetForm::retranslatesToEnglish()
{
    NetForm form;
    EnglishTranslation english;
    QVERIFY(english.isLoaded());
    // retranslateUi is called by hand after the English translation loads, so the labels pick up
    // the English texts.
    form.retranslateUi();
    QCOMPARE(form.ui->label->text(), QStringLiteral("IP"));
    QCOMPARE(form.ui->label_2->text(), QStringLiteral("Port Number"));
    QCOMPARE(form.ui->pushButtonNetConnect->text(), QStringLiteral("Connect"));
    QCOMPARE(form.ui->pushButtonNetDisconnect->text(), QStringLiteral("Disconnect"));

    english.remove();
    // After the translation is removed, retranslating restores the Chinese source texts.
    form.retranslateUi();
    QCOMPARE(form.ui->label_2->text(), QStringLiteral("端口号"));
    QCOMPARE(form.ui->pushButtonNetConnect->text(), QStringLiteral("连接"));
}

// QTEST_MAIN supplies main(). The test class is declared in this source file, so its moc output is
// included below.
QTEST_MAIN(TestNetForm)
#include "tst_netform.moc"
