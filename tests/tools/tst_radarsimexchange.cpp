// One exchange per family over each byte-stream transport, the settings store,
// the height output protocols and the echo waveform of the radar simulator.
#include "simlink.h"

#include <QtTest>

namespace {
// fromHex skips the spaces that group the expected bytes.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// Used where a test reads only replies; the tests that read height frames pass --rate 20 instead.
const QStringList quiet = {QStringLiteral("--rate"), QStringLiteral("0")};
} // namespace

class TestRadarSimExchange : public QObject
{
    Q_OBJECT

private slots:
    void deviceInformation_data();
    void deviceInformation();
    void detectionWriteChangesTheStore();
    void heightFrames_data();
    void heightFrames();
    void detectionWriteSwitchesOutput_data();
    void detectionWriteSwitchesOutput();
    void echoIs512Samples();
    void strictBaudIgnoresOtherSpeeds_data();
    void strictBaudIgnoresOtherSpeeds();
};

void TestRadarSimExchange::deviceInformation_data()
{
    QTest::addColumn<QString>("transport");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("reply");

    const QStringList radar24g = {"--family", "24G", "--device-type", "22", "--version-bytes", "1.2.3.4"};
    const QStringList radar77g = {"--family", "77G", "--device-type", "30", "--version-bytes", "3.0.1.2"};
    const QStringList radar1000m = {"--family", "1000M", "--device-type", "5", "--version-bytes", "1.4.2"};
    // Same bytes as klRequest(0x0B): length 9 and sum 4B+4C+0B+09 = AB. The 24G and 77G rows both
    // send it.
    const QByteArray read0b = hex("4B4C0B0900000000AB");
    // Same bytes as qvRequest(0x70): length 6, read flag 1, sum 1E.
    const QByteArray read70 = hex("515670 0601 1E");
    // The length 0F is 15: 8 header bytes, a 6-byte payload (16 00 for type 22, then 01 02 03 04)
    // and the sum.
    const QByteArray reply24g = hex("4B4C0B0F 00000000 1600 01020304 D1");
    const QByteArray reply77g = hex("4B4C0B0F 00000000 1E00 03000102 D5");
    // model 5, version 1.4.2, output type 1, spare, antenna scan on, period code 20
    const QByteArray reply1000m = hex("5156700E00 05 010402 01 00 01 14 47");
    // Each family runs on each of the three transports, giving nine rows.
    for (const QString transport : {"pty", "tcp", "tcp-connect"}) {
        QTest::addRow("24G %s", qPrintable(transport)) << transport << radar24g << read0b << reply24g;
        QTest::addRow("77G %s", qPrintable(transport)) << transport << radar77g << read0b << reply77g;
        QTest::addRow("1000M %s", qPrintable(transport)) << transport << radar1000m << read70 << reply1000m;
    }
}

void TestRadarSimExchange::deviceInformation()
{
    QFETCH(QString, transport);
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, reply);

    SimLink link;
    QVERIFY2(link.open(transport, arguments + quiet), qPrintable(link.error));
    // endpointKind must name the same transport that was passed to open.
    QCOMPARE(link.sim->endpointKind(), transport);
    if (transport == QLatin1String("tcp-connect")) {
        // The server names the device by this port's last digit.
        QCOMPARE(link.sim->port(), link.localPort);
        QCOMPARE(link.peer.peerPort(), link.localPort);
    }
    link.peer.write(request);
    // readAtLeast returns everything received, so any extra byte after the reply also fails the
    // compare.
    QCOMPARE(link.peer.readAtLeast(reply.size()), reply);
    QVERIFY(link.sim->waitForRequests(1));
    // The simulator must have logged exactly the one request, byte for byte.
    QCOMPARE(link.sim->requests(), QList<QByteArray> {request});
}

void TestRadarSimExchange::detectionWriteChangesTheStore()
{
    SimLink link;
    QVERIFY2(link.open("pty", quiet), qPrintable(link.error));

    // Reads the store. The reply's length 0x1B is 27 bytes, and since the defaults are not spelled
    // out here, it is checked only by its size, header and sum.
    link.peer.write(hex("4B4C3C0900000000DC"));
    const QByteArray defaults = link.peer.readAtLeast(27);
    QCOMPARE(defaults.size(), 27);
    QCOMPARE(defaults.left(8), hex("4B4C3C1B00000000"));
    QCOMPARE(quint8(defaults.at(26)), sumOfAllButLast(defaults));

    // Device number 300, period 200, display mode 1, CAN protocol 4, COM protocol 5, RS485 only.
    link.peer.write(hex("4B4C3C2300000001 1122334455667788"
                        "2C01 C800 00 01 000000000000 00 04 05 0000 02 5C"));
    // The write frame is 35 bytes (0x23): 8 header bytes with write flag 01, the 8-byte guard, 18
    // setting bytes and the sum; 2C 01 is 300 little-endian. The 11-byte reply acknowledges it.
    QCOMPARE(link.peer.readAtLeast(11), hex("4B4C3C0B00000000 0000 DE"));
    link.peer.write(hex("4B4C3C0900000000DC"));
    // The read-back carries the same 18 setting bytes after a read header, and only the sum
    // differs from the write.
    QCOMPARE(link.peer.readAtLeast(27), hex("4B4C3C1B00000000 2C01 C800 00 01 000000000000 00 04 05 0000 02 EF"));
}

void TestRadarSimExchange::heightFrames_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("frame");

    // 12.5 m: 12500 mm, 1250 cm, 500 steps of 2.5 cm, 125 dm.
    QTest::newRow("24G KLV") << QStringList {"--family", "24G", "--output", "KLV"}
                             << hex("4B4C0D0A 0030D4 64 4FB4");
    // The NRA24 rows are byte for byte the same for 24G and 1000M.
    QTest::newRow("24G NRA24") << QStringList {"--family", "24G", "--output", "NRA24"}
                               << hex("AAAA0B07 01000000000000 01 5555 AAAA0C07 0000 04E2 000000 E6 5555");
    QTest::newRow("77G TF03") << QStringList {"--family", "77G", "--output", "TF03"}
                              << hex("5959 E204 E803 0000 83");
    // A 3-byte frame, so frame.left(3) in heightFrames is the whole frame.
    QTest::newRow("24G 48") << QStringList {"--family", "24G", "--output", "48"} << hex("48 74 03");
    QTest::newRow("1000M VER2") << QStringList {"--family", "1000M", "--output", "VER2"}
                                << hex("AA55 7D00 00000000000000000000000000000000 ED00");
    QTest::newRow("1000M NRA24") << QStringList {"--family", "1000M", "--output", "NRA24"}
                                 << hex("AAAA0B07 01000000000000 01 5555 AAAA0C07 0000 04E2 000000 E6 5555");
}

void TestRadarSimExchange::heightFrames()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, frame);

    SimLink link;
    // With --rate 20 the simulator streams frames, and each readFrame skips any bytes before a
    // match, such as a partial first frame.
    QVERIFY2(link.open("pty", arguments + QStringList {"--rate", "20", "--height", "12.5"}), qPrintable(link.error));
    QCOMPARE(link.peer.readFrame(frame.left(3), frame.size()), frame);
    // A second whole frame shows the output repeats rather than being sent once.
    QCOMPARE(link.peer.readFrame(frame.left(3), frame.size()), frame);
}

void TestRadarSimExchange::detectionWriteSwitchesOutput_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("write");
    QTest::addColumn<QByteArray>("acknowledgement");
    QTest::addColumn<QByteArray>("frame");

    // Device number 0, period 100, CAN_KLV, COM protocol 6 ("48"), all ports enabled.
    QTest::newRow("24G 0x3C to 48")
        << QStringList {"--family", "24G", "--output", "KLV"}
        << hex("4B4C3C2300000001 1122334455667788 0000 6400 00 00 000000000000 00 01 06 0000 07 CD")
        << hex("4B4C3C0B00000000 0000 DE") << hex("48 74 03");
    // Reserved bytes 0A 00 64 00, protocol 4 (TF03), period 100.
    QTest::newRow("1000M 0x20 to TF03")
        << QStringList {"--family", "1000M", "--output", "KLV"}
        << hex("5156200C00 0A006400 04 64 A9") << hex("5156200800 0000 CF") << hex("5959 E204 E803 0000 83");
}

void TestRadarSimExchange::detectionWriteSwitchesOutput()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, write);
    QFETCH(QByteArray, acknowledgement);
    QFETCH(QByteArray, frame);

    SimLink link;
    // Every row starts in KLV, so the first frame matched below is a KLV frame, whatever the row
    // switches to.
    QVERIFY2(link.open("tcp", arguments + QStringList {"--rate", "20", "--height", "12.5"}), qPrintable(link.error));
    // KLV first: 4B 4C 0D 0A ...
    QVERIFY(!link.peer.readFrame(hex("4B4C0D0A"), 10).isEmpty());
    link.peer.write(write);
    // readFrame drops the KLV frames still ahead of the acknowledgement, and then those ahead of
    // the new frame.
    QCOMPARE(link.peer.readFrame(acknowledgement.left(3), acknowledgement.size()), acknowledgement);
    // The new frame is matched on two bytes: 59 59 for TF03, 48 74 for 48.
    QCOMPARE(link.peer.readFrame(frame.left(2), frame.size()), frame);
}

void TestRadarSimExchange::echoIs512Samples()
{
    SimLink link;
    QVERIFY2(link.open("tcp", quiet), qPrintable(link.error));
    // The 0x0C reply is 1033 bytes: 8 header bytes, 1024 bytes for the 512 samples, and the sum.
    link.peer.write(hex("4B4C0C0900000000AC"));
    const QByteArray reply = link.peer.readAtLeast(1033);
    QCOMPARE(reply.size(), 1033);
    // The length field 09 04 is 0x0409, which is 1033 little-endian.
    QCOMPARE(reply.left(8), hex("4B4C0C0904000000"));
    QCOMPARE(quint8(reply.at(1032)), sumOfAllButLast(reply));
}

void TestRadarSimExchange::strictBaudIgnoresOtherSpeeds_data()
{
    QTest::addColumn<int>("peerBaud");
    QTest::addColumn<bool>("answered");

    QTest::newRow("peer at 115200") << 115200 << true;
    QTest::newRow("peer at 9600") << 9600 << false;
}

void TestRadarSimExchange::strictBaudIgnoresOtherSpeeds()
{
    QFETCH(int, peerBaud);
    QFETCH(bool, answered);

    // Built without SimLink, whose open always opens the pty at the default 115200.
    RadarSimProcess sim({"--pty", "--baud", "115200", "--strict-baud", "--rate", "0"});
    QVERIFY2(sim.start(), qPrintable(sim.errorString()));
    StreamPeer peer;
    QVERIFY2(peer.openPty(sim.ptyPath(), peerBaud), qPrintable(peer.errorString()));
    peer.write(hex("4B4C0B0900000000AB"));
    // At the matching speed the full 15-byte reply must come; at 9600 nothing may arrive within
    // 500 ms.
    if (answered)
        QCOMPARE(peer.readAtLeast(15).size(), 15);
    else
        QCOMPARE(peer.readFor(500), QByteArray());
}

QTEST_GUILESS_MAIN(TestRadarSimExchange)
#include "tst_radarsimexchange.moc"
