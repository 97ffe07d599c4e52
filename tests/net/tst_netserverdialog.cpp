/*
 * Tests the TCP server page against real radar sockets on the loopback address. Each test builds a
 * page and opens it on a free port through open(). It attaches radars with addRadar or
 * addRefusedRadar, drives the device combo and OK button through choose(), and then checks the
 * page's signals, its clients list, its roster and the captured log. init gives each test a fresh
 * LogCapture, and cleanup destroys the sockets kept by addRadar, so no radar outlives its test.
 * NetServerDialog::currentDevice is one value for the whole process, so slot order matters: later
 * tests see the device left by earlier ones.
 */
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <memory>
#include <vector>

#include <sys/socket.h>

#include "localports.h"
#include "englishtranslation.h"
#include "logcapture.h"
#include "netserverdialog.h"
#include "ui_netserverdialog.h"

// The TCP server page with real radar-side sockets on 127.0.0.1. Each radar
// connects from a local port ending in a chosen digit, which is how the page
// names it. The current device is one value for the whole process: it is -1
// only until the first OK, so the test that needs -1 comes first.
class TestNetServerDialog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    // Declared first so it runs first: it is the only slot that expects currentDevice to be -1,
    // and no later OK can bring that value back.
    void noDeviceChosenBeforeFirstOk();
    void startsWithLocalAddresses();
    void opensOnChosenAddressAndPort();
    void failedOpenIsLogged();
    void deviceListFollowsClients();
    void duplicateDeviceIsRefused_data();
    void duplicateDeviceIsRefused();
    void routesByCurrentDevice_data();
    void routesByCurrentDevice();
    void currentDeviceIsSharedAcrossPages();
    void tcpWriteReachesTheCurrentDeviceOnly();
    void departedClientIsRemoved_data();
    void departedClientIsRemoved();
    void closeDropsAllClients_data();
    void closeDropsAllClients();
    void okWithEmptyListChoosesZero();
    void destroyingPageWithClients();
    void retranslatesToEnglish();

private:
    // Opens the page on 127.0.0.1 and a free port; returns the port or 0.
    quint16 open(NetServerDialog &page);
    // Connects a radar from a free local port ending in `digit` and waits until
    // the page lists it; returns the radar's socket or nullptr.
    QTcpSocket *addRadar(NetServerDialog &page, int digit);
    // Connects a radar from a port ending in `digit` that the page should
    // refuse; true once the radar's connection has ended. port: the radar's own.
    bool addRefusedRadar(NetServerDialog &page, int digit, quint16 *port = nullptr);
    // Picks the device in the page's list and presses OK.
    static bool choose(NetServerDialog &page, int digit);

    // Created in init and reset in cleanup; tests query it with contains and startingWith, so each
    // test sees only its own lines.
    std::unique_ptr<LogCapture> log;
    // Owns every socket made by addRadar, so the raw pointers handed to tests stay valid until
    // cleanup; departedClientIsRemoved erases the first element to make its peer vanish.
    std::vector<std::unique_ptr<QTcpSocket>> radars;
};

namespace {
// Concatenates argument 0 of each emission in order, so data that arrives in several reads
// compares as one stream, e.g. emissions "\x00\x01" and then "\x09" give three bytes.
QByteArray joined(const QSignalSpy &spy)
{
    QByteArray bytes;
    for (const QList<QVariant> &emission : spy)
        bytes += emission.at(0).toByteArray();
    return bytes;
}

// Item texts in list order, so comparisons also check the order in which the page keeps its
// devices.
QStringList deviceList(const NetServerDialog &page)
{
    QStringList items;
    for (int i = 0; i < page.ui->comboBoxCurrentDevice->count(); ++i)
        items.append(page.ui->comboBoxCurrentDevice->itemText(i));
    return items;
}

// The radar's local port is the page's peer port, so this rebuilds the client name the page writes
// in its log lines.
QString nameOf(const QTcpSocket *radar)
{
    return QStringLiteral("127.0.0.1:%1").arg(radar->localPort());
}

// Reads until `count` bytes came or two seconds passed, keeping the event loop
// running: the page's socket writes from it.
QByteArray readAtLeast(QTcpSocket &radar, int count)
{
    QByteArray bytes;
    // The result is discarded: on timeout the caller gets the bytes read so far, and its QCOMPARE
    // shows the shortfall.
    static_cast<void>(QTest::qWaitFor([&] {
        bytes += radar.readAll();
        return bytes.size() >= count;
    }, 2000));
    return bytes;
}

// Makes the next close send a reset instead of an orderly end, as a radar that
// loses its link would.
void resetOnClose(QTcpSocket &radar)
{
    // SO_LINGER on with a zero timeout makes close discard unsent data and send a TCP reset.
    const linger hard{ 1, 0 };
    ::setsockopt(int(radar.socketDescriptor()), SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
}
}

void TestNetServerDialog::init()
{
    log = std::make_unique<LogCapture>();
}

void TestNetServerDialog::cleanup()
{
    // Destroys the sockets addRadar kept; a socket made in one test never carries over into the
    // next.
    radars.clear();
    log.reset();
}

quint16 TestNetServerDialog::open(NetServerDialog &page)
{
    // Only the loopback entry is used; if it is not listed, returning 0 makes the caller's QVERIFY
    // fail.
    const int loopback = page.ui->comboBoxIpAddr->findText(QStringLiteral("127.0.0.1"));
    if (loopback < 0)
        return 0;
    page.ui->comboBoxIpAddr->setCurrentIndex(loopback);
    quint16 port = 0;
    {
        // A throwaway server bound to port 0 lets the system pick a free port; leaving the block
        // closes it so the page can bind that port.
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost))
            return 0;
        port = probe.serverPort();
    }
    page.ui->spinBoxPort->setValue(port);
    page.ui->pushButtonOpen->click();
    // Nonzero only if clicking Open left the server listening, so callers can treat the result as
    // success.
    return page.server->isListening() ? port : 0;
}

QTcpSocket *TestNetServerDialog::addRadar(NetServerDialog &page, int digit)
{
    auto radar = std::make_unique<QTcpSocket>();
    // Bound before connecting, since the page names a client by the last digit of its port.
    if (!bindLocalPortEndingIn(*radar, digit))
        return nullptr;
    // The count is taken before connecting, so the wait below ends only once the page has added
    // this radar, not an earlier one.
    const int listed = page.clients.size();
    radar->connectToHost(QHostAddress::LocalHost, page.server->serverPort());
    if (!radar->waitForConnected(30000))
        return nullptr;
    if (!QTest::qWaitFor([&] { return page.clients.size() > listed; }, 30000))
        return nullptr;
    // Ownership moves to the member vector, so the returned pointer lives until cleanup.
    radars.push_back(std::move(radar));
    return radars.back().get();
}

bool TestNetServerDialog::addRefusedRadar(NetServerDialog &page, int digit, quint16 *port)
{
    // A local socket: the refused radar is not kept and is destroyed on return.
    QTcpSocket radar;
    if (!bindLocalPortEndingIn(radar, digit))
        return false;
    // Recorded before connecting so the test can match the report message that names this port.
    if (port)
        *port = radar.localPort();
    radar.connectToHost(QHostAddress::LocalHost, page.server->serverPort());
    // True only if the page ends the link within two seconds; a radar the page accepted would stay
    // connected and make this false.
    return QTest::qWaitFor([&] { return radar.state() == QAbstractSocket::UnconnectedState; }, 2000);
}

bool TestNetServerDialog::choose(NetServerDialog &page, int digit)
{
    // Items are digit texts, so findText("7") finds device 7; when it is not listed, the combo is
    // left untouched and the caller's QVERIFY fails.
    const int item = page.ui->comboBoxCurrentDevice->findText(QString::number(digit));
    if (item < 0)
        return false;
    page.ui->comboBoxCurrentDevice->setCurrentIndex(item);
    // Pressing OK applies the selection; every test changes the shared device only through this
    // path.
    page.ui->pushButtonOK->click();
    return true;
}

void TestNetServerDialog::noDeviceChosenBeforeFirstOk()
{
    // Checked before any page exists; it holds only while no earlier slot has pressed OK.
    QCOMPARE(NetServerDialog::currentDevice(), qint8(-1));
    NetServerDialog page;
    QVERIFY(open(page));
    QSignalSpy current(&page, &NetServerDialog::sendData);
    QSignalSpy others(&page, &NetServerDialog::sendData2);
    QTcpSocket *radar0 = addRadar(page, 0);
    QTcpSocket *radar9 = addRadar(page, 9);
    QVERIFY(radar0 && radar9);
    // With -1 no client matches, so all incoming data takes the sendData2 route.
    QVERIFY(!NetServerDialog::matchesCurrentDevice(page.clients.at(0)));
    // The list offers both but shows none as chosen.
    QCOMPARE(page.ui->comboBoxCurrentDevice->count(), 2);
    QCOMPARE(page.ui->comboBoxCurrentDevice->currentIndex(), -1);

    // The explicit length makes sure the leading zero byte is sent.
    radar0->write("\x00\x01", 2);
    QTRY_COMPARE(joined(others), QByteArray("\x00\x01", 2));
    radar9->write("\x09");
    QTRY_COMPARE(joined(others), QByteArray("\x00\x01\x09", 3));
    QCOMPARE(current.count(), 0);

    // With no device chosen, tcpWrite sends nothing; this shows as no sent-bytes line in the log.
    page.tcpWrite("dropped");
    QVERIFY(log->startingWith(QStringLiteral("已发送")).isEmpty());
    // Once device 0 is chosen it gets only what is sent from then on.
    QVERIFY(choose(page, 0));
    page.tcpWrite("kept");
    // Only "kept" arrives, so the earlier "dropped" was not queued for later delivery.
    QCOMPARE(readAtLeast(*radar0, 4), QByteArray("kept"));
}

void TestNetServerDialog::startsWithLocalAddresses()
{
    NetServerDialog page;
    QVERIFY(page.ui->comboBoxIpAddr->findText(QStringLiteral("127.0.0.1")) >= 0);
    // Every offered address, loopback included, must parse as IPv4.
    for (int i = 0; i < page.ui->comboBoxIpAddr->count(); ++i) {
        const QHostAddress address(page.ui->comboBoxIpAddr->itemText(i));
        QCOMPARE(address.protocol(), QAbstractSocket::IPv4Protocol);
    }
    QVERIFY(log->contains(QStringLiteral("Addr Entry: QHostAddress(\"127.0.0.1\")")));
    QCOMPARE(page.ui->spinBoxPort->value(), 60000);
    QVERIFY(page.ui->pushButtonOpen->isEnabled());
    QVERIFY(page.ui->pushButtonClose->isEnabled());
    QCOMPARE(page.ui->comboBoxCurrentDevice->count(), 0);
    QVERIFY(!page.server->isListening());
    // A failed slot connection would show as a connectSlotsByName warning; if one appears, the
    // whole log is printed.
    QVERIFY2(log->startingWith(QStringLiteral("QMetaObject::connectSlotsByName")).isEmpty(),
             qPrintable(log->lines().join('\n')));
}

void TestNetServerDialog::opensOnChosenAddressAndPort()
{
    NetServerDialog page;
    const quint16 port = open(page);
    QVERIFY(port);
    QCOMPARE(page.server->serverAddress(), QHostAddress(QHostAddress::LocalHost));
    QCOMPARE(page.server->serverPort(), port);
    QVERIFY(log->contains(QStringLiteral("\"Server started listening on port %1\"").arg(port)));
    // After a successful open only Close stays enabled, so Open cannot be pressed a second time.
    QVERIFY(!page.ui->pushButtonOpen->isEnabled());
    QVERIFY(page.ui->pushButtonClose->isEnabled());
}

void TestNetServerDialog::failedOpenIsLogged()
{
    // Holds a loopback port so the page's listen on the same address and port fails with the
    // address-in-use reason.
    QTcpServer occupant;
    QVERIFY(occupant.listen(QHostAddress::LocalHost));
    NetServerDialog page;
    page.ui->comboBoxIpAddr->setCurrentIndex(page.ui->comboBoxIpAddr->findText(QStringLiteral("127.0.0.1")));
    page.ui->spinBoxPort->setValue(occupant.serverPort());
    QSignalSpy reports(&page, &NetServerDialog::reportMessage);
    page.ui->pushButtonOpen->click();
    QVERIFY(!page.server->isListening());
    QVERIFY2(log->contains(QStringLiteral("\"Failed to start server: The bound address is already in use\"")),
             qPrintable(log->lines().join('\n')));
    // On screen too, with the reason.
    QCOMPARE(reports.size(), 1);
    QCOMPARE(reports.at(0).at(0).toString(), QStringLiteral("服务器打开失败: The bound address is already in use"));
    // After a failed open both buttons stay enabled, so the user can retry.
    QVERIFY(page.ui->pushButtonOpen->isEnabled());
    QVERIFY(page.ui->pushButtonClose->isEnabled());
}

void TestNetServerDialog::deviceListFollowsClients()
{
    NetServerDialog page;
    QVERIFY(open(page));
    QSignalSpy departed(&page, &NetServerDialog::deviceDeparted);
    // Joined as 3, 7, 5; the list keeps join order, not numeric order.
    QTcpSocket *radar3 = addRadar(page, 3);
    QTcpSocket *radar7 = addRadar(page, 7);
    QTcpSocket *radar5 = addRadar(page, 5);
    QVERIFY(radar3 && radar7 && radar5);
    QCOMPARE(deviceList(page), (QStringList{ "3", "7", "5" }));
    QCOMPARE(page.clients.size(), 3);
    for (const QTcpSocket *radar : { radar3, radar7, radar5 })
        QVERIFY(log->contains(QStringLiteral("\"Client connected: %1\"").arg(nameOf(radar))));
    // The middle client's port is radar 7's, so clients is kept in join order too.
    QCOMPARE(NetServerDialog::clientPort(page.clients.at(1)), radar7->localPort());

    // Taken while the radar is still connected, so it carries the port the page logged.
    const QString radar3Name = nameOf(radar3);
    radar3->disconnectFromHost();
    QTRY_COMPARE(page.clients.size(), 2);
    // Removing 3 leaves the others in their original order.
    QCOMPARE(deviceList(page), (QStringList{ "7", "5" }));
    QCOMPARE(NetServerDialog::clientPort(page.clients.at(0)), radar7->localPort());
    QCOMPARE(NetServerDialog::clientPort(page.clients.at(1)), radar5->localPort());
    QVERIFY(log->contains(QStringLiteral("\"Client disconnected: %1\"").arg(radar3Name)));
    QCOMPARE(departed.size(), 1);
    // deviceDeparted carries the digit of the radar that left.
    QCOMPARE(departed.at(0).at(0).toInt(), 3);
}

void TestNetServerDialog::duplicateDeviceIsRefused_data()
{
    QTest::addColumn<QList<int>>("connected");
    QTest::addColumn<QList<int>>("leaving"); // of the connected, before the newcomer arrives
    QTest::addColumn<int>("newcomer");
    QTest::addColumn<bool>("refused");
    QTest::newRow("same digit as the only client") << QList<int>{ 3 } << QList<int>{} << 3 << true;
    QTest::newRow("same digit as the second client") << QList<int>{ 2, 8 } << QList<int>{} << 8 << true;
    // A digit is taken only while its client is connected: after 4 leaves, a new radar ending in 4
    // is accepted and listed after 6.
    QTest::newRow("digit free again after its client left") << QList<int>{ 4, 6 } << QList<int>{ 4 } << 4 << false;
    QTest::newRow("other digit") << QList<int>{ 1 } << QList<int>{} << 9 << false;
}

void TestNetServerDialog::duplicateDeviceIsRefused()
{
    QFETCH(QList<int>, connected);
    QFETCH(QList<int>, leaving);
    QFETCH(int, newcomer);
    QFETCH(bool, refused);
    NetServerDialog page;
    QVERIFY(open(page));
    QSignalSpy reports(&page, &NetServerDialog::reportMessage);
    QSignalSpy channel2(&page, &NetServerDialog::sendData2);
    // This local map shadows the member; its pointers still come from addRadar, which keeps
    // ownership in the member vector.
    QMap<int, QTcpSocket *> radars;
    for (int digit : connected) {
        radars.insert(digit, addRadar(page, digit));
        QVERIFY(radars.value(digit));
    }
    for (int digit : leaving) {
        radars.take(digit)->disconnectFromHost();
        // Waits for each leaver to be dropped before the newcomer comes, so the newcomer is never
        // compared against a client on its way out.
        QTRY_COMPARE(page.clients.size(), radars.size());
    }
    // Snapshot after the departures: a refusal must leave it as it is, and an acceptance appends
    // the newcomer's digit.
    QStringList expectedList = deviceList(page);

    if (refused) {
        quint16 refusedPort = 0;
        QVERIFY(addRefusedRadar(page, newcomer, &refusedPort));
        QCOMPARE(reports.size(), 1);
        QCOMPARE(reports.at(0).at(0).toString(), QStringLiteral("设备号重复! 127.0.0.1:%1").arg(refusedPort));
        QCOMPARE(log->startingWith(QStringLiteral("\"Client refused, device number taken: ")).size(), 1);
        // The radar that was there first keeps its name and its link.
        radars.value(newcomer)->write("still mine");
        QTRY_COMPARE(joined(channel2), QByteArray("still mine"));
    } else {
        QVERIFY(addRadar(page, newcomer));
        expectedList.append(QString::number(newcomer));
        QCOMPARE(reports.size(), 0);
    }
    QCOMPARE(deviceList(page), expectedList);
    QCOMPARE(page.clients.size(), expectedList.size());
}

void TestNetServerDialog::routesByCurrentDevice_data()
{
    QTest::addColumn<int>("chosen");
    QTest::addColumn<QByteArray>("toSendData");
    QTest::addColumn<QByteArray>("toSendData2");
    QTest::addColumn<QStringList>("byDevice"); // the sendData2FromDevice emissions as "digit:bytes"
    // The radars send "3a" "7" "5b" in this order.
    QTest::newRow("device 3") << 3 << QByteArray("3a") << QByteArray("75b") << QStringList{ "7:7", "5:5b" };
    QTest::newRow("device 7") << 7 << QByteArray("7") << QByteArray("3a5b") << QStringList{ "3:3a", "5:5b" };
}

void TestNetServerDialog::routesByCurrentDevice()
{
    QFETCH(int, chosen);
    QFETCH(QByteArray, toSendData);
    QFETCH(QByteArray, toSendData2);
    QFETCH(QStringList, byDevice);
    NetServerDialog page;
    QVERIFY(open(page));
    QSignalSpy current(&page, &NetServerDialog::sendData);
    QSignalSpy channel1(&page, &NetServerDialog::sendData1);
    QSignalSpy others(&page, &NetServerDialog::sendData2);
    QSignalSpy othersByDevice(&page, &NetServerDialog::sendData2FromDevice);
    QTcpSocket *radar3 = addRadar(page, 3);
    QTcpSocket *radar7 = addRadar(page, 7);
    QTcpSocket *radar5 = addRadar(page, 5);
    QVERIFY(radar3 && radar7 && radar5);
    QVERIFY(choose(page, chosen));
    QCOMPARE(NetServerDialog::currentDevice(), qint8(chosen));

    int expected = 0;
    const std::pair<QTcpSocket *, QByteArray> sends[] = {
        { radar3, "3a" }, { radar7, "7" }, { radar5, "5b" } };
    for (const auto &send : sends) {
        send.first->write(send.second);
        expected += send.second.size();
        // Waits after each send for the total on both channels, so the sends land in the listed
        // order and the concatenations are fixed.
        QTRY_COMPARE(joined(current).size() + joined(others).size(), expected);
    }
    QCOMPARE(joined(current), toSendData);
    QCOMPARE(joined(others), toSendData2);
    QStringList emitted;
    for (const QList<QVariant> &emission : qAsConst(othersByDevice))
        emitted << QStringLiteral("%1:%2").arg(emission.at(1).toInt()).arg(QString::fromLatin1(emission.at(0).toByteArray()));
    QCOMPARE(emitted, byDevice);
    // sendData1 is never emitted on any of these routes.
    QCOMPARE(channel1.count(), 0);
    // The log shows received bytes as spaced hex: "7" is 37 and "3a" is 33 61.
    QVERIFY(log->contains(QStringLiteral("\"Data from %1: 37\"").arg(nameOf(radar7))));
    QVERIFY(log->contains(QStringLiteral("\"Data from %1: 33 61\"").arg(nameOf(radar3))));
}

void TestNetServerDialog::currentDeviceIsSharedAcrossPages()
{
    NetServerDialog pageA;
    NetServerDialog pageB;
    QVERIFY(open(pageA));
    QVERIFY(open(pageB));
    QSignalSpy currentA(&pageA, &NetServerDialog::sendData);
    QSignalSpy othersA(&pageA, &NetServerDialog::sendData2);
    QSignalSpy currentB(&pageB, &NetServerDialog::sendData);
    QSignalSpy changedA(&pageA, &NetServerDialog::currentDeviceChanged);
    QSignalSpy changedB(&pageB, &NetServerDialog::currentDeviceChanged);
    QTcpSocket *radarA4 = addRadar(pageA, 4);
    QTcpSocket *radarB4 = addRadar(pageB, 4);
    QTcpSocket *radarB6 = addRadar(pageB, 6);
    QVERIFY(radarA4 && radarB4 && radarB6);

    // Choosing 4 on page A makes 4 current in the whole process, so page B's own radar 4 also
    // feeds B's sendData.
    QVERIFY(choose(pageA, 4));
    radarB4->write("B4");
    QTRY_COMPARE(joined(currentB), QByteArray("B4"));

    QVERIFY(choose(pageB, 6));
    QCOMPARE(NetServerDialog::currentDevice(), qint8(6));
    // Both pages hear of each change, and show it where the device is listed.
    QCOMPARE(changedA.size(), changedB.size());
    // Both pages are told of each change.
    QCOMPARE(changedA.last().at(0).toInt(), 6);
    // Page A lists no 6, so its combo shows no selection, while its roster still records 6 as
    // current.
    QCOMPARE(pageA.ui->comboBoxCurrentDevice->currentIndex(), -1);
    QCOMPARE(pageB.ui->comboBoxCurrentDevice->currentText(), QStringLiteral("6"));
    QCOMPARE(pageA.roster.currentDevice(), 6);
    // Choosing the current device again changes nothing.
    QVERIFY(choose(pageB, 6));
    QCOMPARE(changedB.size(), changedA.size());
    radarA4->write("A4");
    QTRY_COMPARE(joined(othersA), QByteArray("A4"));
    QCOMPARE(currentA.count(), 0);
    // Page A has no client ending in 6, so nothing is sent and no sent line is logged.
    pageA.tcpWrite("nothing ends in 6 here");
    QVERIFY(log->startingWith(QStringLiteral("已发送")).isEmpty());
    pageB.tcpWrite("to B6");
    QCOMPARE(readAtLeast(*radarB6, 5), QByteArray("to B6"));
}

void TestNetServerDialog::tcpWriteReachesTheCurrentDeviceOnly()
{
    NetServerDialog page;
    QVERIFY(open(page));
    QTcpSocket *radar3 = addRadar(page, 3);
    QTcpSocket *radar7 = addRadar(page, 7);
    QVERIFY(radar3 && radar7);
    QVERIFY(choose(page, 3));

    // An opaque seven-byte block: the checks are only that the exact bytes arrive and that the
    // logged count is 7.
    const QByteArray request("\x4b\x4c\x3c\x00\x00\x00\xd3", 7);
    page.tcpWrite(request);
    QCOMPARE(log->startingWith(QStringLiteral("已发送")), QStringList{ QStringLiteral("已发送 7 字节") });
    QCOMPARE(readAtLeast(*radar3, request.size()), request);

    // A radar that takes the digit over after the first one left gets exactly
    // what is sent next, so it never got the earlier request.
    radar3->disconnectFromHost();
    // Waits for the removal so the digit is free before the successor connects.
    QTRY_COMPARE(page.clients.size(), 1);
    QTcpSocket *successor3 = addRadar(page, 3);
    QVERIFY(successor3);
    // Device 3 is still current, so the successor, now the client ending in 3, gets this write.
    page.tcpWrite("next");
    QCOMPARE(readAtLeast(*successor3, 4), QByteArray("next"));
    QVERIFY(choose(page, 7));
    page.tcpWrite("seven");
    QCOMPARE(readAtLeast(*radar7, 5), QByteArray("seven"));
    // Nothing more is waiting, so radar 7 received none of the writes made while 3 was current.
    QVERIFY(radar7->readAll().isEmpty());
}

void TestNetServerDialog::departedClientIsRemoved_data()
{
    QTest::addColumn<QString>("how");
    // The four rows cover an orderly close, a reset through zero linger, data followed by a close,
    // and the peer's socket object being destroyed.
    QTest::newRow("peer closes") << QStringLiteral("close");
    QTest::newRow("peer resets") << QStringLiteral("reset");
    QTest::newRow("peer sends then closes") << QStringLiteral("send and close");
    QTest::newRow("peer socket destroyed") << QStringLiteral("destroy");
}

void TestNetServerDialog::departedClientIsRemoved()
{
    QFETCH(QString, how);
    NetServerDialog page;
    QVERIFY(open(page));
    QSignalSpy current(&page, &NetServerDialog::sendData);
    QSignalSpy departed(&page, &NetServerDialog::deviceDeparted);
    QSignalSpy reports(&page, &NetServerDialog::reportMessage);
    QTcpSocket *leaving = addRadar(page, 5);
    QTcpSocket *staying = addRadar(page, 6);
    QVERIFY(leaving && staying);
    // 5 is chosen so that its leaving triggers the report message checked below.
    QVERIFY(choose(page, 5));
    const QString leavingName = nameOf(leaving);

    if (how == QLatin1String("close")) {
        leaving->disconnectFromHost();
    } else if (how == QLatin1String("reset")) {
        resetOnClose(*leaving);
        leaving->abort();
    } else if (how == QLatin1String("send and close")) {
        leaving->write("last words");
        leaving->disconnectFromHost();
    } else {
        // The leaving radar was the first one addRadar stored in this test, so erasing the first
        // element destroys its socket.
        radars.erase(radars.begin());
    }
    QTRY_COMPARE(page.clients.size(), 1);
    QCOMPARE(NetServerDialog::clientPort(page.clients.at(0)), staying->localPort());
    QCOMPARE(deviceList(page), QStringList{ "6" });
    QVERIFY(log->contains(QStringLiteral("\"Client disconnected: %1\"").arg(leavingName)));
    QCOMPARE(departed.size(), 1);
    QCOMPARE(departed.at(0).at(0).toInt(), 5);
    // The chosen radar's leaving is told; the roster keeps it as left.
    QCOMPARE(reports.size(), 1);
    QCOMPARE(reports.at(0).at(0).toString(), QStringLiteral("设备5已断开!"));
    QCOMPARE(page.roster.find(5)->state, ServerRoster::State::Left);
    // The staying radar only has to be in some state other than Left.
    QCOMPARE(page.roster.find(6)->state == ServerRoster::State::Left, false);
    if (how == QLatin1String("send and close"))
        QCOMPARE(joined(current), QByteArray("last words"));

    QVERIFY(choose(page, 6));
    page.tcpWrite("still here");
    QCOMPARE(readAtLeast(*staying, 10), QByteArray("still here"));
}

void TestNetServerDialog::closeDropsAllClients_data()
{
    QTest::addColumn<bool>("unsentBytes");
    QTest::newRow("idle clients") << false;
    QTest::newRow("unsent bytes to current device") << true;
}

void TestNetServerDialog::closeDropsAllClients()
{
    QFETCH(bool, unsentBytes);
    NetServerDialog page;
    const quint16 port = open(page);
    QVERIFY(port);
    QSignalSpy departed(&page, &NetServerDialog::deviceDeparted);
    QSignalSpy reports(&page, &NetServerDialog::reportMessage);
    QTcpSocket *radar1 = addRadar(page, 1);
    QTcpSocket *radar2 = addRadar(page, 2);
    QTcpSocket *radar3 = addRadar(page, 3);
    QVERIFY(radar1 && radar2 && radar3);
    QVERIFY(choose(page, 2));
    if (unsentBytes)
        page.tcpWrite(QByteArray(256 * 1024, '\x5a'));

    page.ui->pushButtonClose->click();
    // Checked without waiting: Close removes the clients before the click returns.
    QVERIFY(page.clients.isEmpty());
    QCOMPARE(page.ui->comboBoxCurrentDevice->count(), 0);
    QVERIFY(!page.server->isListening());
    QVERIFY(log->contains(QStringLiteral("Server stopped listening.")));
    QCOMPARE(log->startingWith(QStringLiteral("\"Client disconnected: ")).size(), 3);
    QCOMPARE(departed.size(), 3);
    // The user closed the server: no radar is reported as gone.
    QVERIFY(reports.isEmpty());
    QVERIFY(page.ui->pushButtonOpen->isEnabled());
    QVERIFY(!page.ui->pushButtonClose->isEnabled());
    for (QTcpSocket *radar : { radar1, radar2, radar3 })
        QTRY_COMPARE(radar->state(), QAbstractSocket::UnconnectedState);
    // Closing the server leaves the process-wide device at 2.
    QCOMPARE(NetServerDialog::currentDevice(), qint8(2));

    QTcpSocket late;
    late.connectToHost(QHostAddress::LocalHost, port);
    // The port no longer listens, so a late radar is refused.
    QTRY_COMPARE(late.error(), QAbstractSocket::ConnectionRefusedError);

    // Open works again afterwards and lists new radars from scratch.
    page.ui->pushButtonOpen->click();
    QVERIFY(page.server->isListening());
    QVERIFY(addRadar(page, 8));
    QCOMPARE(deviceList(page), QStringList{ "8" });
    // The roster starts again from one row; the radars from before the close are gone.
    QCOMPARE(page.roster.radars().size(), size_t(1));
}

void TestNetServerDialog::okWithEmptyListChoosesZero()
{
    NetServerDialog page;
    QVERIFY(open(page));
    QVERIFY(addRadar(page, 7));
    // Makes 7 current so that the later OK visibly replaces a real choice.
    QVERIFY(choose(page, 7));
    QCOMPARE(NetServerDialog::currentDevice(), qint8(7));
    page.ui->pushButtonClose->click();
    QCOMPARE(page.ui->comboBoxCurrentDevice->count(), 0);
    // Close empties the list but leaves the current device as it was.
    QCOMPARE(NetServerDialog::currentDevice(), qint8(7));
    page.ui->pushButtonOK->click();
    // OK with an empty list sets the device to 0, not -1 and not the previous 7.
    QCOMPARE(NetServerDialog::currentDevice(), qint8(0));
}

void TestNetServerDialog::destroyingPageWithClients()
{
    auto page = std::make_unique<NetServerDialog>();
    QVERIFY(open(*page));
    QTcpSocket *radar1 = addRadar(*page, 1);
    QTcpSocket *radar2 = addRadar(*page, 2);
    QVERIFY(radar1 && radar2);
    // Destroying the page while clients are connected ends their links, and each radar sees its
    // connection close.
    page.reset();
    QTRY_COMPARE(radar1->state(), QAbstractSocket::UnconnectedState);
    QTRY_COMPARE(radar2->state(), QAbstractSocket::UnconnectedState);
}

void TestNetServerDialog::retranslatesToEnglish()
{
    NetServerDialog page;
    EnglishTranslation english;
    QVERIFY(english.isLoaded());
    // Widgets keep their texts until retranslateUi is called, so the labels are checked only after
    // it.
    page.retranslateUi();
    QCOMPARE(page.ui->label_2->text(), QStringLiteral("Port Number"));
    QCOMPARE(page.ui->label_3->text(), QStringLiteral("Choose Device"));
    QCOMPARE(page.ui->pushButtonOpen->text(), QStringLiteral("Open"));
    QCOMPARE(page.ui->pushButtonClose->text(), QStringLiteral("Close"));
    QCOMPARE(page.ui->pushButtonOK->text(), QStringLiteral("OK"));
    QVERIFY(open(page));
    QSignalSpy reports(&page, &NetServerDialog::reportMessage);
    QVERIFY(addRadar(page, 2));
    quint16 refusedPort = 0;
    QVERIFY(addRefusedRadar(page, 2, &refusedPort));
    QCOMPARE(reports.size(), 1);
    // The refusal text uses the language installed when the refusal happens.
    QCOMPARE(reports.at(0).at(0).toString(), QStringLiteral("Duplicate Device Number! 127.0.0.1:%1").arg(refusedPort));

    english.remove();
    // After the English translation is removed, retranslating brings back the source texts.
    page.retranslateUi();
    QCOMPARE(page.ui->label_3->text(), QStringLiteral("选择设备"));
    QCOMPARE(page.ui->pushButtonOK->text(), QStringLiteral("确定"));
}

// QTEST_MAIN runs the private slots in declaration order, which the shared current device depends
// on.
QTEST_MAIN(TestNetServerDialog)
#include "tst_netserverdialog.moc"
