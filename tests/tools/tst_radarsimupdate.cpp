// The two firmware update procedures the radar simulator runs: the 24G block
// protocol of its boot loader and the 1000M procedure (which the 77G radar runs
// too). The test plays the application and compares the image the simulator
// writes with the file it sent.
#include "simlink.h"

#include <QFile>
#include <QtTest>

namespace {

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

QByteArray firmware(int size)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + 3) & 0xFF);
    return bytes;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray le16(int value)
{
    return QByteArray(1, char(value & 0xFF)) + QByteArray(1, char((value >> 8) & 0xFF));
}

// The 86-byte 0x15 data frame: marker, index, valid size, 64-byte area, sum of the valid bytes.
QByteArray blockFrame(int index, const QByteArray &data, bool spoilSum = false)
{
    quint8 sum = 0;
    for (char byte : data)
        sum = quint8(sum + quint8(byte));
    if (spoilSum)
        sum = quint8(sum + 1);
    const QByteArray record = QByteArray(1, '\x01') + le16(index) + QByteArray(1, char(data.size()))
                              + data.leftJustified(64, '\0') + QByteArray(1, char(sum));
    return klRequest(0x15, testWriteGuard() + record, true);
}

// The 248-byte 0x1D frame: index and 240 bytes, zero padded.
QByteArray programFrame(int index, const QByteArray &data)
{
    return qvRequest(0x1D, le16(index) + data.leftJustified(240, '\0'), true);
}

} // namespace

class TestRadarSimUpdate : public QObject
{
    Q_OBJECT

private slots:
    void blockProtocol24g();
    void procedure1000m_data();
    void procedure1000m();
    void refusal_data();
    void refusal();
};

void TestRadarSimUpdate::blockProtocol24g()
{
    SimLink link;
    QVERIFY2(link.open("pty", {"--family", "24G", "--rate", "0", "--strict-baud", "--device-type", "22",
                               "--version-bytes", "2.1.0.5"}),
             qPrintable(link.error));
    StreamPeer &peer = link.peer;

    peer.write(klRequest(0x16, testWriteGuard(), true));
    QCOMPARE(peer.readAtLeast(11), hex("4B4C160B00000000 0000 B8"));

    // The boot loader listens at 460800 baud and answers with version byte 1 = 10.
    peer.setBaudRate(460800);
    peer.write(hex("4B4C0B0900000000AB"));
    QCOMPARE(peer.readAtLeast(15), hex("4B4C0B0F00000000 1600 0A000001 D2"));

    // 130 bytes: blocks of 64, 64 and 2.
    const QByteArray image = firmware(130);
    peer.write(klRequest(0x15, testWriteGuard() + hex("00"), true));
    QCOMPARE(peer.readAtLeast(12), hex("4B4C150C00000000 01 0000 B9"));
    peer.write(blockFrame(0, image.mid(0, 64)));
    QCOMPARE(peer.readAtLeast(12), hex("4B4C150C00000000 01 0100 BA"));
    peer.write(blockFrame(1, image.mid(64, 64), true));
    QCOMPARE(peer.readAtLeast(12), hex("4B4C150C00000000 01 0100 BA")); // bad sum: asked again
    peer.write(blockFrame(1, image.mid(64, 64)));
    QCOMPARE(peer.readAtLeast(12), hex("4B4C150C00000000 01 0200 BB"));
    peer.write(blockFrame(2, image.mid(128)));
    QCOMPARE(peer.readAtLeast(12), hex("4B4C150C00000000 01 0300 BC"));
    peer.write(klRequest(0x15, testWriteGuard() + hex("02") + le16(3), true));
    QCOMPARE(peer.readAtLeast(12), hex("4B4C150C00000000 02 0000 BA"));
    QCOMPARE(readFile(link.sim->imagePath()), image);

    // The new firmware runs at the configured baud rate again.
    peer.setBaudRate(115200);
    peer.write(hex("4B4C0B0900000000AB"));
    QCOMPARE(peer.readAtLeast(15), hex("4B4C0B0F00000000 1600 02010005 CF"));
}

void TestRadarSimUpdate::procedure1000m_data()
{
    QTest::addColumn<QString>("family");
    QTest::newRow("1000M") << "1000M";
    QTest::newRow("77G") << "77G";
}

void TestRadarSimUpdate::procedure1000m()
{
    QFETCH(QString, family);

    SimLink link;
    QVERIFY2(link.open("tcp", {"--family", family, "--rate", "0"}), qPrintable(link.error));
    StreamPeer &peer = link.peer;

    // 241 bytes: two blocks, the second one byte and 239 zero bytes.
    const QByteArray image = firmware(241);
    peer.write(qvRequest(0x1B, testWriteGuard(), true));
    QCOMPARE(peer.readAtLeast(10), hex("51561B0A00 00000000 CC"));
    peer.write(qvRequest(0x1C, hex("02000000"), true));
    QCOMPARE(peer.readAtLeast(10), hex("51561C0A00 02000000 CF"));
    peer.write(programFrame(0, image.left(240)));
    QCOMPARE(peer.readAtLeast(10), hex("51561D0A00 01000000 CF"));
    peer.write(programFrame(0, image.left(240)));
    QCOMPARE(peer.readAtLeast(10), hex("51561D0A00 01000000 CF")); // a repeated block: block 1 wanted
    peer.write(programFrame(1, image.mid(240)));
    QCOMPARE(peer.readAtLeast(10), hex("51561D0A00 02000000 D0"));
    peer.write(qvRequest(0x1E, {}, true));
    QCOMPARE(peer.readAtLeast(10), hex("51561E0A00 00000000 CF"));
    QCOMPARE(readFile(link.sim->imagePath()), image + QByteArray(239, '\0'));
    // The written image is forgotten: a repeated 0x1E is answered with a failure.
    peer.write(qvRequest(0x1E, {}, true));
    QCOMPARE(peer.readAtLeast(10), hex("51561E0A00 01000000 D0"));
}

void TestRadarSimUpdate::refusal_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<QByteArray>("enter");
    QTest::addColumn<QByteArray>("refusal");
    QTest::addColumn<QByteArray>("stillRunning"); // a request the radar's own firmware still answers
    QTest::addColumn<QByteArray>("answer");

    QTest::newRow("24G 0x16") << "24G" << klRequest(0x16, testWriteGuard(), true)
                              << hex("4B4C160B00000000 0300 BB") << hex("4B4C0B0900000000AB")
                              << hex("4B4C0B0F00000000 1600 02010005 CF");
    QTest::newRow("1000M 0x1b") << "1000M" << qvRequest(0x1B, testWriteGuard(), true)
                                << hex("51561B0A00 03000000 CF") << qvRequest(0x24)
                                << hex("5156 24 08 00 05 01 d9");
}

// --ack-status refuses the update too: the status comes back and the radar
// stays in its own firmware at its own rate.
void TestRadarSimUpdate::refusal()
{
    QFETCH(QString, family);
    QFETCH(QByteArray, enter);
    QFETCH(QByteArray, refusal);
    QFETCH(QByteArray, stillRunning);
    QFETCH(QByteArray, answer);

    SimLink link;
    QVERIFY2(link.open("pty", {"--family", family, "--rate", "0", "--strict-baud", "--ack-status", "3"}),
             qPrintable(link.error));
    link.peer.write(enter);
    QCOMPARE(link.peer.readAtLeast(refusal.size()), refusal);
    link.peer.write(stillRunning);
    QCOMPARE(link.peer.readAtLeast(answer.size()), answer);
}

QTEST_GUILESS_MAIN(TestRadarSimUpdate)
#include "tst_radarsimupdate.moc"
