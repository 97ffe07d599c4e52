// The fault options of the radar simulator: each does what it says and no more.
#include "simlink.h"

#include <QtTest>

namespace {

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// Same bytes as klRequest(0x0B).
const QByteArray readDeviceInfo = hex("4B4C0B0900000000AB");
// Device type 22, version 1.2.3.4.
const QByteArray deviceInfoReply = hex("4B4C0B0F00000000 1600 01020304 D1");
// Every test starts this 24G radar, with the device type and version that the reply above carries.
const QStringList radar = {"--family", "24G", "--device-type", "22", "--version-bytes", "1.2.3.4", "--seed", "11"};
// 20 requests; their replies make 300 bytes.
constexpr int requestCount = 20;

} // namespace

class TestRadarSimFaults : public QObject
{
    Q_OBJECT

private slots:
    void dropLosesAShareOfReplies_data();
    void dropLosesAShareOfReplies();
    void corruptSpoilsTheCheckValue_data();
    void corruptSpoilsTheCheckValue();
    void splitSendsSmallChunks();
    void garbageComesBetweenFrames();
    void silentSendsNothing();
    void scriptedReplyDropped();
    void scriptedReplyHeldBack();
    void heightCountMatchesTheLine();
};

void TestRadarSimFaults::dropLosesAShareOfReplies_data()
{
    QTest::addColumn<QString>("share");
    QTest::addColumn<int>("least");
    QTest::addColumn<int>("most");

    // Bounds on the replies received: all 20, between 1 and 19, or none.
    QTest::newRow("drop 0") << "0" << requestCount << requestCount;
    QTest::newRow("drop 0.5") << "0.5" << 1 << requestCount - 1;
    QTest::newRow("drop 1") << "1" << 0 << 0;
}

void TestRadarSimFaults::dropLosesAShareOfReplies()
{
    QFETCH(QString, share);
    QFETCH(int, least);
    QFETCH(int, most);

    SimLink link;
    QVERIFY2(link.open("tcp", radar + QStringList {"--rate", "0", "--drop", share}), qPrintable(link.error));
    link.peer.write(readDeviceInfo.repeated(requestCount));
    // All the requests reach the simulator before any replies are read.
    QVERIFY(link.sim->waitForRequests(requestCount));
    // With nothing dropped the test waits for all 300 bytes. Otherwise the count is unknown, so it
    // collects for a fixed 500 ms.
    const QByteArray replies = least == requestCount ? link.peer.readAtLeast(requestCount * 15)
                                                     : link.peer.readFor(500);
    // Every reply that came is whole and right.
    QCOMPARE(replies, deviceInfoReply.repeated(replies.size() / deviceInfoReply.size()));
    // Integer division: 47 bytes would give 3 and a 45-byte expectation, so a partial reply
    // already fails the compare above.
    const int count = replies.size() / deviceInfoReply.size();
    QVERIFY2(count >= least && count <= most, qPrintable(QString::number(count)));
}

void TestRadarSimFaults::corruptSpoilsTheCheckValue_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<int>("checkOffset");

    // The 15-byte reply's sum is its last byte, at index 14.
    QTest::newRow("reply sum") << QStringList {"--rate", "0"} << readDeviceInfo << deviceInfoReply << 14;
    // TF03 at 12.5 m: sum at offset 8.
    QTest::newRow("TF03 sum") << QStringList {"--output", "TF03", "--rate", "20", "--height", "12.5"} << QByteArray()
                              << hex("5959 E204 E803 0000 83") << 8;
    // KLV at 12.5 m: CRC at offsets 8 and 9, low byte first.
    QTest::newRow("KLV CRC") << QStringList {"--output", "KLV", "--rate", "20", "--height", "12.5"} << QByteArray()
                             << hex("4B4C0D0A 0030D4 64 4FB4") << 8;
}

void TestRadarSimFaults::corruptSpoilsTheCheckValue()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, frame);
    QFETCH(int, checkOffset);

    SimLink link;
    QVERIFY2(link.open("tcp", radar + arguments + QStringList {"--corrupt", "1"}), qPrintable(link.error));
    // Streamed rows have no request, because their frames come on their own.
    if (!request.isEmpty())
        link.peer.write(request);
    // Matched on four bytes, so a frame whose check bytes changed is still found.
    const QByteArray received = link.peer.readFrame(frame.left(4), frame.size());
    QCOMPARE(received.size(), frame.size());
    QCOMPARE(received.left(checkOffset), frame.left(checkOffset));
    // For KLV the tail holds both CRC bytes, so a change in either one passes.
    QVERIFY(received.mid(checkOffset) != frame.mid(checkOffset));
}

void TestRadarSimFaults::splitSendsSmallChunks()
{
    SimLink link;
    QVERIFY2(link.open("tcp", radar + QStringList {"--rate", "0", "--split"}), qPrintable(link.error));
    link.peer.write(hex("4B4C0C0900000000AC"));
    // The echo must be the same 1033 bytes as without faults, however it is cut up.
    const QByteArray echo = link.peer.readAtLeast(1033);
    QCOMPARE(echo.size(), 1033);
    QCOMPARE(echo.left(8), hex("4B4C0C0904000000"));
    QCOMPARE(quint8(echo.at(1032)), sumOfAllButLast(echo));
    // Chunks of at most 7 bytes, 1 ms apart: far more than a handful of reads.
    QVERIFY2(link.peer.readCount() > 10, qPrintable(QString::number(link.peer.readCount())));
}

void TestRadarSimFaults::garbageComesBetweenFrames()
{
    SimLink link;
    QVERIFY2(link.open("tcp", radar + QStringList {"--rate", "0", "--garbage", "1"}), qPrintable(link.error));
    link.peer.write(readDeviceInfo.repeated(requestCount));
    // Stops once all 20 replies are present, with any garbage around them.
    const QByteArray stream = link.peer.readUntil([](const QByteArray &bytes) {
        return bytes.count(deviceInfoReply) == requestCount;
    });

    // Walks the stream reply by reply. The bytes between the previous reply's end and the next
    // reply's start are that reply's garbage.
    int at = 0;
    for (int reply = 0; reply < requestCount; ++reply) {
        const int next = stream.indexOf(deviceInfoReply, at);
        QVERIFY2(next >= 0, qPrintable(QStringLiteral("reply %1 missing").arg(reply)));
        const QByteArray garbage = stream.mid(at, next - at);
        // Each reply, the first included, must be preceded by between 1 and 8 bytes.
        QVERIFY(garbage.size() >= 1 && garbage.size() <= 8);
        // No garbage byte may be one of the five listed byte values.
        for (char byte : garbage)
            QVERIFY(!QByteArray::fromHex("484B5159AA").contains(byte));
        at = next + deviceInfoReply.size();
    }
    // Nothing may follow the last reply.
    QCOMPARE(at, stream.size());
}

void TestRadarSimFaults::silentSendsNothing()
{
    SimLink link;
    // --rate 20 would otherwise stream heights, so an empty window shows those are withheld too,
    // while the request is still logged.
    QVERIFY2(link.open("tcp", radar + QStringList {"--rate", "20", "--silent"}), qPrintable(link.error));
    link.peer.write(readDeviceInfo);
    QVERIFY(link.sim->waitForRequests(1));
    QCOMPARE(link.sim->requests(), QList<QByteArray> {readDeviceInfo});
    QCOMPARE(link.peer.readFor(500), QByteArray());
}

// --drop-reply CMD:N loses exactly the Nth reply with that command.
void TestRadarSimFaults::scriptedReplyDropped()
{
    SimLink link;
    QVERIFY2(link.open("tcp", radar + QStringList {"--rate", "0", "--drop-reply", "0b:2", "--drop-reply", "0b:4"}),
             qPrintable(link.error));
    // Replies 2 and 4 are dropped, so replies 1, 3 and 5 arrive, 45 bytes in all.
    link.peer.write(readDeviceInfo.repeated(5));
    QVERIFY(link.sim->waitForRequests(5));
    QCOMPARE(link.peer.readAtLeast(3 * deviceInfoReply.size()), deviceInfoReply.repeated(3));
    // Then nothing more may arrive.
    QCOMPARE(link.peer.readFor(300), QByteArray());
}

// --delay-reply CMD:N:MS sends the Nth reply with that command late, and what
// the radar answers meanwhile behind it, in order.
void TestRadarSimFaults::scriptedReplyHeldBack()
{
    SimLink link;
    QVERIFY2(link.open("tcp", radar + QStringList {"--rate", "0", "--delay-reply", "0b:2:1000"}),
             qPrintable(link.error));
    // The first reply is not held back.
    link.peer.write(readDeviceInfo);
    QCOMPARE(link.peer.readAtLeast(deviceInfoReply.size()), deviceInfoReply);
    // The second reply is held for 1000 ms, and the third queues behind it.
    link.peer.write(readDeviceInfo.repeated(2));
    QVERIFY(link.sim->waitForRequests(3));
    // Neither reply arrives within 300 ms.
    QCOMPARE(link.peer.readFor(300), QByteArray());
    // Both replies then come within readAtLeast's default 5000 ms.
    QCOMPARE(link.peer.readAtLeast(2 * deviceInfoReply.size()), deviceInfoReply.repeated(2));
    // A fresh request after the held replies must get its own reply on a later read.
    const int reads = link.peer.readCount();
    link.peer.write(readDeviceInfo);
    QCOMPARE(link.peer.readAtLeast(deviceInfoReply.size()), deviceInfoReply);
    QVERIFY(link.peer.readCount() > reads);
}

// When its height stream ends the radar says how many height frames it sent and
// how many of them kept their check value: exactly what went down the line,
// including the paced chunks still waiting when the stream was ended.
void TestRadarSimFaults::heightCountMatchesTheLine()
{
    // TF03 at 12.5 m; its sum 83 is the byte --corrupt changes.
    const QByteArray frameStart = hex("5959 E204 E803 0000");
    const QByteArray frame = frameStart + hex("83");
    SimLink link;
    // --rate 200 produces many frames, --corrupt 0.3 makes some keep their sum and some lose it,
    // and --split sends frames down the line in chunks.
    QVERIFY2(link.open("tcp", radar + QStringList {"--output", "TF03", "--rate", "200", "--height", "12.5",
                                                   "--corrupt", "0.3", "--split"}),
             qPrintable(link.error));
    // Reads until 40 frame starts have come in.
    QByteArray stream = link.peer.readUntil([&](const QByteArray &bytes) { return bytes.count(frameStart) >= 40; });

    quint64 sent = 0;
    quint64 intact = 0;
    // Ends the stream, and sent and intact receive the simulator's counts.
    QVERIFY(link.sim->finishHeights(&sent, &intact));
    // Counts over stream plus the new bytes, so a frame cut between the two reads is still
    // counted.
    stream += link.peer.readUntil([&](const QByteArray &bytes) { return quint64((stream + bytes).count(frameStart)) >= sent; });
    QCOMPARE(link.peer.readFor(100), QByteArray());

    // frameStart matches every frame, corrupted or not, while the whole frame matches only those
    // that kept sum 83.
    QCOMPARE(quint64(stream.count(frameStart)), sent);
    QCOMPARE(quint64(stream.count(frame)), intact);
    // Both kinds of frame must occur for the two counts to show anything.
    QVERIFY2(intact > 0 && intact < sent, qPrintable(QStringLiteral("%1 of %2").arg(intact).arg(sent)));
}

QTEST_GUILESS_MAIN(TestRadarSimFaults)
#include "tst_radarsimfaults.moc"
