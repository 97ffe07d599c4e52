/*
 * Checks FirmwareBlockTransfer, which moves a firmware file to the radar in 64-byte block records,
 * driven only by calls that each carry an explicit time in milliseconds. Each test writes a file
 * into a fresh temporary directory, prepares it and starts at time 0 to get the start frame. It
 * then feeds handleReply with 0x15 frames built by reply(), and replays resends by calling timeout
 * at each deadline() through runUntil. The tests cover the block layout and record bytes,
 * progress, the resend and 10 s time-out schedule, echo suppression, the radar's final result, and
 * files that are unusable up front or lost during the transfer.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <sys/stat.h>

#include "firmwareblocktransfer.h"

using Outcome = FirmwareBlockTransfer::Outcome;
using Step = FirmwareBlockTransfer::Step;

// Qt Test columns and QFETCH need the type registered with the meta-type system, so Outcome can be
// used in the _data tables.
Q_DECLARE_METATYPE(Outcome)

namespace {

// Reply 0x15 as the radar sends it: 4B 4C 15 0B 00 00 00 00 status v1 v2 sum.
QByteArray reply(quint8 status, quint8 value1, quint8 value2)
{
    // Index 8 is the status slot, overwritten next; the two values and a checksum are appended, so
    // every frame built here is 12 bytes.
    QByteArray frame = QByteArray::fromHex("4b4c150b0000000000");
    frame[8] = char(status);
    frame.append(char(value1));
    frame.append(char(value2));
    // The checksum is the sum of all 11 preceding bytes; the quint8 cast makes it wrap modulo 256.
    quint8 sum = 0;
    for (char byte : frame)
        sum = quint8(sum + quint8(byte));
    frame.append(char(sum));
    return frame;
}

QByteArray blockRequest(quint16 index)
{
    // The block index goes little-endian into the two value bytes, e.g. index 300 = 0x012C gives
    // 0x2C then 0x01.
    return reply(1, quint8(index & 0xFF), quint8(index >> 8));
}

QByteArray finished(quint8 result)
{
    // Status 2 carries the radar's result in the first value byte; the second is 0.
    return reply(2, result, 0);
}

// File bytes that differ from block to block and inside each block.
QByteArray firmwareBytes(int size)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + i / 64) & 0xFF);
    return bytes;
}

// Prepares the file and starts at time 0 with the start frame.
Step begin(FirmwareBlockTransfer &transfer, const QString &path)
{
    const Outcome prepared = transfer.prepare(path);
    // When prepare refuses the file, start is not called and the Step holds an empty payload, no
    // progress and the refusal, so callers can check the outcome alone.
    return prepared == Outcome::None ? transfer.start(0) : Step{QByteArray(), std::nullopt, prepared};
}

// Runs the transfer's time-outs until `until`: the times at which it sent
// something, and how it ended (None if it did not).
struct Timeline
{
    QList<qint64> sends;
    QByteArray lastPayload;
    Outcome outcome = Outcome::None;
    // -1 means the run reached `until` without the transfer ending.
    qint64 endedAt = -1;
};

Timeline runUntil(FirmwareBlockTransfer &transfer, qint64 until)
{
    Timeline timeline;
    // Each pass fires the deadline the transfer itself scheduled and then reads the next one, so
    // resends are replayed at exactly their planned times; the loop stops when no deadline is left
    // or the next one lies past `until`.
    for (std::optional<qint64> at = transfer.deadline(); at && *at <= until; at = transfer.deadline()) {
        const Step step = transfer.timeout(*at);
        // Time-outs that send nothing are not counted as sends.
        if (!step.payload.isEmpty()) {
            timeline.sends << *at;
            timeline.lastPayload = step.payload;
        }
        // The first step with an outcome stops the run, so endedAt is the time the transfer ended
        // and nothing later is recorded.
        if (step.outcome != Outcome::None) {
            timeline.outcome = step.outcome;
            timeline.endedAt = *at;
            break;
        }
    }
    return timeline;
}

} // namespace

class TestFirmwareBlockTransfer : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void blockLayout_data();
    void blockLayout();
    void wholeFileInOrder_data();
    void wholeFileInOrder();
    void blockRecordBytes_data();
    void blockRecordBytes();
    void endFrame_data();
    void endFrame();
    void progress_data();
    void progress();

    void resendTimeline_data();
    void resendTimeline();
    void echoOfAnAnswerIgnored();
    void otherStatusIsNoAnswer();

    void radarResult_data();
    void radarResult();
    void repliesIgnoredWhileIdleOrShort_data();
    void repliesIgnoredWhileIdleOrShort();

    void unusableFileRefused_data();
    void unusableFileRefused();
    void fileLostDuringTransferAbandons_data();
    void fileLostDuringTransferAbandons();

private:
    QString writeFile(const QByteArray &bytes, const QString &name = QStringLiteral("fw.vdp"));

    // Recreated by init for every test function, so files never leak from one test into the next.
    std::unique_ptr<QTemporaryDir> dir;
};

void TestFirmwareBlockTransfer::init()
{
    // Replacing the unique_ptr destroys the previous QTemporaryDir, which removes its directory
    // with the files written there.
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
}

QString TestFirmwareBlockTransfer::writeFile(const QByteArray &bytes, const QString &name)
{
    const QString path = dir->filePath(name);
    QFile file(path);
    // qFatal rather than QVERIFY, because QVERIFY returns from the function on failure and so only
    // fits functions returning void; this one returns the path.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

void TestFirmwareBlockTransfer::blockLayout_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<quint32>("blocks");
    QTest::addColumn<int>("lastSize");
    QTest::addColumn<QByteArray>("endPayload");

    // The block count is the size divided by 64 rounded up, and the last block holds the
    // remainder, or 64 when the size divides evenly: 65 = 64 + 1 gives 2 blocks with 1 byte in the
    // last.
    QTest::newRow("size 1") << 1 << 1u << 1 << QByteArray::fromHex("020100");
    QTest::newRow("size 63") << 63 << 1u << 63 << QByteArray::fromHex("020100");
    QTest::newRow("size 64") << 64 << 1u << 64 << QByteArray::fromHex("020100");
    QTest::newRow("size 65") << 65 << 2u << 1 << QByteArray::fromHex("020200");
    QTest::newRow("size 128") << 128 << 2u << 64 << QByteArray::fromHex("020200");
    // 130 = 2 x 64 + 2 gives 3 blocks with 2 bytes in the last; 10000 = 156 x 64 + 16 gives 157
    // (0x9D); the end payload carries the count little-endian after its first byte.
    QTest::newRow("size 130") << 130 << 3u << 2 << QByteArray::fromHex("020300");
    QTest::newRow("size 10000") << 10000 << 157u << 16 << QByteArray::fromHex("029d00");
    // 4194240 is 65535 x 64, so its count fills both count bytes of the end payload.
    QTest::newRow("size 4194240 (65535 blocks)") << 4194240 << 65535u << 64 << QByteArray::fromHex("02ffff");
}

void TestFirmwareBlockTransfer::blockLayout()
{
    QFETCH(int, size);
    QFETCH(quint32, blocks);
    QFETCH(int, lastSize);
    QFETCH(QByteArray, endPayload);

    // One repeated byte value is enough, since only the layout is checked here.
    const QString path = writeFile(QByteArray(size, '\x5A'));
    FirmwareBlockTransfer transfer;
    const Step step = begin(transfer, path);
    QCOMPARE(step.outcome, Outcome::None);
    // Starting sends the one-byte start frame, with no progress, and leaves the position at block
    // 0.
    QCOMPARE(step.payload, QByteArray::fromHex("00"));
    QVERIFY(!step.progress);
    QVERIFY(transfer.isUpdating());
    QCOMPARE(transfer.blockPosition(), 0);
    QCOMPARE(transfer.blockCount(), blocks);
    QCOMPARE(transfer.lastBlockSize(), lastSize);

    // The last block carries the last block size, and asking past it gets the end frame.
    const Step last = transfer.handleReply(blockRequest(quint16(blocks - 1)), 0);
    QCOMPARE(last.payload.size(), FirmwareBlockTransfer::RecordSize);
    QCOMPARE(int(quint8(last.payload.at(3))), lastSize);
    QCOMPARE(last.progress, std::optional<int>(100));
    // An index equal to the count gets the end frame, and the position becomes -1, meaning no
    // block is next.
    const Step end = transfer.handleReply(blockRequest(quint16(blocks)), 0);
    QCOMPARE(end.payload, endPayload);
    QCOMPARE(transfer.blockPosition(), -1);
}

void TestFirmwareBlockTransfer::wholeFileInOrder_data()
{
    QTest::addColumn<int>("size");
    for (int size : {1, 63, 64, 65, 128, 130, 10000})
        QTest::newRow(qPrintable(QStringLiteral("size %1").arg(size))) << size;
}

// Asking block after block hands out exactly the file's bytes, in order, each
// block with its index, its valid size and the sum of its valid bytes.
void TestFirmwareBlockTransfer::wholeFileInOrder()
{
    QFETCH(int, size);
    const QByteArray file = firmwareBytes(size);
    FirmwareBlockTransfer transfer;
    QCOMPARE(begin(transfer, writeFile(file)).outcome, Outcome::None);

    QByteArray sent;
    // The count is narrowed to quint16 because block requests carry a 16-bit index; the sizes
    // tested here stay far below that.
    const quint16 blocks = quint16(transfer.blockCount());
    for (quint16 index = 0; index < blocks; ++index) {
        const QByteArray record = transfer.handleReply(blockRequest(index), 0).payload;
        QCOMPARE(record.size(), 69);
        QCOMPARE(record.at(0), '\x01');
        // Bytes 1 and 2 hold the block index little-endian.
        QCOMPARE(quint16(quint8(record.at(1)) | quint8(record.at(2)) << 8), index);
        const int valid = quint8(record.at(3));
        // Size 130 gives 3 blocks, the last with 130 % 64 = 2 valid bytes; size 128 gives a last
        // block of 64, not 0.
        QCOMPARE(valid, index + 1 == blocks ? (size % 64 == 0 ? 64 : size % 64) : 64);
        const QByteArray data = record.mid(4, valid);
        quint8 sum = 0;
        for (char byte : data)
            sum = quint8(sum + quint8(byte));
        // The checksum covers only the valid bytes, not the whole 64-byte data area.
        QCOMPARE(quint8(record.at(68)), sum);
        // After each block is handed out the position is the index plus one.
        QCOMPARE(transfer.blockPosition(), index + 1);
        sent += data;
    }
    // Only the valid bytes are collected, so padding in the last record can never pass as file
    // data.
    QCOMPARE(sent, file);
    const Step end = transfer.handleReply(blockRequest(blocks), 0);
    QCOMPARE(end.payload, QByteArray::fromHex("02") + char(blocks & 0xFF) + char(blocks >> 8));
    // After the end frame the transfer is still updating, since it waits for the radar's status-2
    // reply.
    QVERIFY(transfer.isUpdating());
}

void TestFirmwareBlockTransfer::blockRecordBytes_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QList<int>>("requests");
    QTest::addColumn<QByteArray>("record");

    // Byte i holds i, so each expected record and sum can be worked out by hand.
    QByteArray counting(130, '\0');
    for (int i = 0; i < counting.size(); ++i)
        counting[i] = char(i);

    // One valid byte a5, the rest of a fresh record zero, and a sum of a5.
    QTest::newRow("size 1, block 0 into a fresh record")
        << QByteArray::fromHex("a5") << QList<int>{0}
        << QByteArray::fromHex("01 0000 01 a5") + QByteArray(63, '\0') + QByteArray::fromHex("a5");
    // The sum of 0 to 63 is 2016 = 0x7E0, so the checksum byte is 0xE0.
    QTest::newRow("size 130, block 0")
        << counting << QList<int>{0}
        << QByteArray::fromHex("01 0000 40"
                               "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f"
                               "202122232425262728292a2b2c2d2e2f303132333435363738393a3b3c3d3e3f"
                               "e0");
    // Block 2 of 130 bytes is 0x80 and 0x81; the record is reused, so slots 2 to 63 still hold
    // 0x42 to 0x7F from block 1, and the sum covers just the two valid bytes, 0x80 + 0x81 = 0x101,
    // giving 0x01.
    QTest::newRow("size 130, short block 2 keeps block 1's tail")
        << counting << QList<int>{0, 1, 2}
        << QByteArray::fromHex("01 0200 02 8081"
                               "42434445464748494a4b4c4d4e4f505152535455565758595a5b5c5d5e5f"
                               "606162636465666768696a6b6c6d6e6f707172737475767778797a7b7c7d7e7f"
                               "01");
    // With no block sent before, the unused slots are still zero.
    QTest::newRow("size 130, block 2 asked first")
        << counting << QList<int>{2}
        << QByteArray::fromHex("01 0200 02 8081") + QByteArray(62, '\0') + QByteArray::fromHex("01");
    // 64 x 0xFF = 16320 = 0x3FC0, so the checksum wraps to 0xC0.
    QTest::newRow("size 64 of ff, sum wraps")
        << QByteArray(64, '\xFF') << QList<int>{0}
        << QByteArray::fromHex("01 0000 40") + QByteArray(64, '\xFF') + QByteArray::fromHex("c0");
    // 0x22 takes the first slot, the other 63 keep block 0's 0x11, and the sum counts only 0x22.
    QTest::newRow("size 65, block 1 after block 0")
        << QByteArray(64, '\x11') + QByteArray::fromHex("22") << QList<int>{0, 1}
        << QByteArray::fromHex("01 0100 01 22") + QByteArray(63, '\x11') + QByteArray::fromHex("22");
}

void TestFirmwareBlockTransfer::blockRecordBytes()
{
    QFETCH(QByteArray, file);
    QFETCH(QList<int>, requests);
    QFETCH(QByteArray, record);

    FirmwareBlockTransfer transfer;
    begin(transfer, writeFile(file));
    QByteArray payload;
    // Only the last request's record is kept; earlier requests fill the reused record buffer.
    for (int index : requests)
        payload = transfer.handleReply(blockRequest(quint16(index)), 0).payload;
    // Hex with spaces gives a readable difference when the records do not match.
    QCOMPARE(payload.toHex(' '), record.toHex(' '));
}

void TestFirmwareBlockTransfer::endFrame_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("requestedIndex");
    QTest::addColumn<QByteArray>("endPayload");

    QTest::newRow("size 130, index 3") << 130 << 3 << QByteArray::fromHex("020300");
    // Any index at or past the count gets the end frame with the real count: index 40 of a 3-block
    // file still gives 03 00.
    QTest::newRow("size 130, index 40 past the end") << 130 << 40 << QByteArray::fromHex("020300");
    QTest::newRow("size 64, index 1") << 64 << 1 << QByteArray::fromHex("020100");
    // 16640 = 260 x 64, a count of 0x0104 sent as 04 01.
    QTest::newRow("size 16640, index 260") << 16640 << 260 << QByteArray::fromHex("020401");
}

void TestFirmwareBlockTransfer::endFrame()
{
    QFETCH(int, size);
    QFETCH(int, requestedIndex);
    QFETCH(QByteArray, endPayload);

    FirmwareBlockTransfer transfer;
    begin(transfer, writeFile(firmwareBytes(size)));
    const Step step = transfer.handleReply(blockRequest(quint16(requestedIndex)), 0);
    QCOMPARE(step.payload, endPayload);
    // The end frame also reports 100 percent and no outcome yet.
    QCOMPARE(step.progress, std::optional<int>(100));
    QCOMPARE(step.outcome, Outcome::None);
    QCOMPARE(transfer.blockPosition(), -1);
    QVERIFY(transfer.isUpdating());
}

void TestFirmwareBlockTransfer::progress_data()
{
    QTest::addColumn<int>("blocks");
    QTest::addColumn<int>("requestedIndex");
    QTest::addColumn<int>("percent");

    // Percent is (index + 1) x 100 / blocks truncated: 1 of 10 gives 10, 1 of 3 gives 33.3 and so
    // 33, 2 of 3 gives 66.7 and so 66, 1 of 157 gives 0.64 and so 0.
    QTest::newRow("first of 10") << 10 << 0 << 10;
    QTest::newRow("fifth of 10") << 10 << 4 << 50;
    QTest::newRow("last of 10") << 10 << 9 << 100;
    QTest::newRow("first of 3") << 3 << 0 << 33;
    QTest::newRow("second of 3") << 3 << 1 << 66;
    QTest::newRow("first of 157") << 157 << 0 << 0;
    // Single precision decides these two; double would give 53 and 57.
    QTest::newRow("53rd of 100") << 100 << 52 << 52;
    QTest::newRow("29th of 50") << 50 << 28 << 58;
}

void TestFirmwareBlockTransfer::progress()
{
    QFETCH(int, blocks);
    QFETCH(int, requestedIndex);
    QFETCH(int, percent);

    FirmwareBlockTransfer transfer;
    // A size of blocks x 64 gives exactly `blocks` full blocks.
    begin(transfer, writeFile(firmwareBytes(blocks * 64)));
    QCOMPARE(transfer.handleReply(blockRequest(quint16(requestedIndex)), 0).progress, std::optional<int>(percent));
}

void TestFirmwareBlockTransfer::resendTimeline_data()
{
    QTest::addColumn<QList<int>>("requests"); // answered 10 ms apart, from t = 10
    QTest::addColumn<QByteArray>("resent");
    QTest::addColumn<QList<qint64>>("resendTimes");
    QTest::addColumn<qint64>("timedOutAt");
    QTest::addColumn<Outcome>("outcome");

    // Before any answer the specified rhythm: every 2 s, and 10 s end it.
    QTest::newRow("start frame unanswered")
        << QList<int>{} << QByteArray::fromHex("00") << QList<qint64>{2000, 4000, 6000, 8000} << qint64(10000)
        << Outcome::TimedOut;
    // Answers after 10 ms: 30 ms (10 + 4 x 5), 25 ms (10 + 4 x 3.75), ...,
    // at least 20 ms; doubling up to 2 s.
    QTest::newRow("block 1 of 3")
        << QList<int>{0, 1} << QByteArray::fromHex("01 0100 40") + QByteArray(64, '\x33') + QByteArray::fromHex("c0")
        << QList<qint64>{45, 95, 195, 395, 795, 1595, 3195, 5195, 7195, 9195} << qint64(10020)
        << Outcome::TimedOut;
    // Every block was taken: the boot loader may have written the image.
    QTest::newRow("end frame")
        << QList<int>{0, 1, 2, 3} << QByteArray::fromHex("020300")
        << QList<qint64>{60, 100, 180, 340, 660, 1300, 2580, 4580, 6580, 8580} << qint64(10040)
        << Outcome::ResultUnknown;
}

// The frame in flight goes out again when its time-out passes; 10 s after the
// last answer the transfer ends as timed out (with an unknown result after the
// end frame) and sends nothing more.
void TestFirmwareBlockTransfer::resendTimeline()
{
    QFETCH(QList<int>, requests);
    QFETCH(QByteArray, resent);
    QFETCH(QList<qint64>, resendTimes);
    QFETCH(qint64, timedOutAt);
    QFETCH(Outcome, outcome);

    FirmwareBlockTransfer transfer;
    // 130 bytes gives 3 blocks, so requests 0 to 3 reach the end frame.
    begin(transfer, writeFile(QByteArray(130, '\x33')));
    qint64 now = 0;
    for (int index : requests) {
        now += 10;
        QVERIFY(!transfer.handleReply(blockRequest(quint16(index)), now).payload.isEmpty());
    }

    // The debug line must be logged once, and is kept out of the test output.
    QTest::ignoreMessage(QtDebugMsg, "Update Timeout.");
    // 20000 lies well past the 10 s end, so the run stops on the outcome, not on `until`.
    const Timeline timeline = runUntil(transfer, 20000);
    QCOMPARE(timeline.sends, resendTimes);
    QCOMPARE(timeline.lastPayload.toHex(' '), resent.toHex(' '));
    QCOMPARE(timeline.outcome, outcome);
    QCOMPARE(timeline.endedAt, timedOutAt);
    QVERIFY(!transfer.isUpdating());
    // After the time-out the position is back at 0, no deadline is left, and late time-outs or
    // replies send nothing.
    QCOMPARE(transfer.blockPosition(), 0);
    QVERIFY(!transfer.deadline());
    QVERIFY(transfer.timeout(30000).payload.isEmpty());
    QVERIFY(transfer.handleReply(blockRequest(0), 30000).payload.isEmpty());
}

// A slow radar answers a block and its resent copy: the second request for the
// next block, before that block's time-out, is an echo and sends nothing. After
// the time-out the same request gets the block again.
void TestFirmwareBlockTransfer::echoOfAnAnswerIgnored()
{
    FirmwareBlockTransfer transfer;
    begin(transfer, writeFile(firmwareBytes(130)));
    // The start frame sent at 0 and answered at 10 gives a 30 ms estimate, so block 0 is resent at
    // 40.
    const QByteArray block0 = transfer.handleReply(blockRequest(0), 10).payload; // estimate 30 ms
    QCOMPARE(runUntil(transfer, 40).sends, QList<qint64>{40});                 // block 0 again
    // The request at 300 answers the resent copy of block 0.
    const QByteArray block1 = transfer.handleReply(blockRequest(1), 300).payload;
    QCOMPARE(block1.size(), 69);
    QVERIFY(block1 != block0);

    QTest::ignoreMessage(QtDebugMsg, "Update Pos Repeated 1");
    // A second request for block 1 at 310, before block 1's deadline, counts as the answer to the
    // first copy of block 0; it sends nothing and the position stays at 2.
    const Step echo = transfer.handleReply(blockRequest(1), 310);
    QVERIFY(echo.payload.isEmpty());
    QVERIFY(!echo.progress);
    QCOMPARE(transfer.blockPosition(), 2);

    // The answer to a resent block gave no reply time: block 1 waits 30 ms.
    QCOMPARE(transfer.deadline(), std::optional<qint64>(330));
    // The same request at the deadline 330 (300 + 30) sends block 1 again, its second send.
    QCOMPARE(transfer.handleReply(blockRequest(1), 330).payload, block1);
    QCOMPARE(transfer.sendsOfFrameInFlight(), 2);
    QCOMPARE(transfer.handleReply(blockRequest(2), 340).payload.size(), 69);
}

void TestFirmwareBlockTransfer::otherStatusIsNoAnswer()
{
    FirmwareBlockTransfer transfer;
    begin(transfer, writeFile(firmwareBytes(130)));
    // Status 7 is neither a block request nor a result: nothing is sent and the transfer goes on.
    const Step step = transfer.handleReply(reply(7, 0, 0), 100);
    QVERIFY(step.payload.isEmpty());
    QCOMPARE(step.outcome, Outcome::None);
    // The start frame's 2 s rhythm is unchanged, so status 7 did not count as an answer.
    QCOMPARE(runUntil(transfer, 2000).sends, QList<qint64>{2000});
}

void TestFirmwareBlockTransfer::radarResult_data()
{
    QTest::addColumn<quint8>("result");
    QTest::addColumn<bool>("endResent");
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<QString>("verdictLine");

    QTest::newRow("result 0") << quint8(0) << false << Outcome::Succeeded << QStringLiteral("Update Success");
    QTest::newRow("result 1") << quint8(1) << false << Outcome::RadarFailed << QStringLiteral("Update Fail");
    QTest::newRow("result ff") << quint8(0xFF) << false << Outcome::RadarFailed << QStringLiteral("Update Fail");
    QTest::newRow("result 0 to a resent end frame")
        << quint8(0) << true << Outcome::Succeeded << QStringLiteral("Update Success");
    // The first answer was lost; the radar may have written the image and
    // forgotten it by the time the second end frame came.
    QTest::newRow("result 1 to a resent end frame")
        << quint8(1) << true << Outcome::ResultUnknown << QStringLiteral("Update Fail");
}

void TestFirmwareBlockTransfer::radarResult()
{
    QFETCH(quint8, result);
    QFETCH(bool, endResent);
    QFETCH(Outcome, outcome);
    QFETCH(QString, verdictLine);

    FirmwareBlockTransfer transfer;
    // 64 bytes gives one block, so request 1 at 20 already gets the end frame.
    begin(transfer, writeFile(firmwareBytes(64)));
    transfer.handleReply(blockRequest(0), 10);
    QCOMPARE(transfer.handleReply(blockRequest(1), 20).payload, QByteArray::fromHex("020100"));
    // 10 ms to the start frame gives 30 ms and another 10 ms to block 0 gives 25 ms, so the end
    // frame sent at 20 is resent at 45.
    if (endResent)
        QCOMPARE(runUntil(transfer, 45).sends, QList<qint64>{45});

    QTest::ignoreMessage(QtDebugMsg, "Update End.");
    QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("update result: %1").arg(result)));
    QTest::ignoreMessage(QtDebugMsg, qPrintable(verdictLine));
    const Step step = transfer.handleReply(finished(result), 100);
    QCOMPARE(step.outcome, outcome);
    QVERIFY(step.payload.isEmpty());
    QVERIFY(!transfer.isUpdating());
    // A result, whatever it says, leaves the transfer idle with the position back at 0.
    QCOMPARE(transfer.blockPosition(), 0);

    // Nothing is resent after the end.
    QVERIFY(!transfer.deadline());
    QVERIFY(transfer.timeout(20000).payload.isEmpty());
}

void TestFirmwareBlockTransfer::repliesIgnoredWhileIdleOrShort_data()
{
    QTest::addColumn<bool>("started");
    QTest::addColumn<QByteArray>("frame");

    // An idle transfer ignores even well-formed frames.
    QTest::newRow("block request while idle") << false << blockRequest(0);
    QTest::newRow("finished while idle") << false << finished(0);
    // Frames shorter than the 12 bytes reply() builds are dropped even while updating.
    QTest::newRow("10 bytes, no value") << true << QByteArray::fromHex("4b4c150a00000000016f");
    QTest::newRow("9 bytes") << true << QByteArray::fromHex("4b4c1509000000006f");
    QTest::newRow("empty") << true << QByteArray();
}

void TestFirmwareBlockTransfer::repliesIgnoredWhileIdleOrShort()
{
    QFETCH(bool, started);
    QFETCH(QByteArray, frame);

    FirmwareBlockTransfer transfer;
    if (started)
        begin(transfer, writeFile(firmwareBytes(130)));
    const Step step = transfer.handleReply(frame, 0);
    QVERIFY(step.payload.isEmpty());
    QVERIFY(!step.progress);
    QCOMPARE(step.outcome, Outcome::None);
    // An ignored frame leaves a started transfer running.
    QCOMPARE(transfer.isUpdating(), started);
    QCOMPARE(transfer.blockPosition(), 0);
}

void TestFirmwareBlockTransfer::unusableFileRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<Outcome>("outcome");

    QTest::newRow("empty file") << "empty" << Outcome::FileEmpty;
    // Nothing is created at the path for the missing case.
    QTest::newRow("missing file") << "missing" << Outcome::FileUnreadable;
    QTest::newRow("no name") << "no name" << Outcome::FileUnreadable;
    QTest::newRow("directory") << "directory" << Outcome::FileUnreadable;
    QTest::newRow("fifo") << "fifo" << Outcome::FileUnreadable;
    // 4194241 is one byte past 65535 x 64, so it would need 65536 blocks, one more than the
    // largest count in blockLayout.
    QTest::newRow("size 4194241 (65536 blocks)") << "too large" << Outcome::FileTooLarge;
}

// A file that cannot be moved is refused before anything is sent.
void TestFirmwareBlockTransfer::unusableFileRefused()
{
    QFETCH(QString, kind);
    QFETCH(Outcome, outcome);

    QString path = dir->filePath(QStringLiteral("fw.vdp"));
    if (kind == QLatin1String("empty")) {
        writeFile(QByteArray());
    } else if (kind == QLatin1String("no name")) {
        path.clear();
    } else if (kind == QLatin1String("directory")) {
        // A directory takes the file's name.
        QVERIFY(QDir(dir->path()).mkpath(QStringLiteral("fw.vdp")));
    } else if (kind == QLatin1String("fifo")) {
        // mkfifo makes a named pipe at the path and returns 0 on success.
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == QLatin1String("too large")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Resizing grows the file to the size without writing a buffer.
        QVERIFY(file.resize(4194241));
    }

    FirmwareBlockTransfer transfer;
    // A refused prepare leaves the transfer idle: no deadline, and block requests get nothing.
    QCOMPARE(transfer.prepare(path), outcome);
    QVERIFY(!transfer.isUpdating());
    QVERIFY(!transfer.deadline());
    QVERIFY(transfer.handleReply(blockRequest(0), 0).payload.isEmpty());

}

void TestFirmwareBlockTransfer::fileLostDuringTransferAbandons_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("failingIndex");

    // Removing the file fails at block 0; truncating to 100 bytes leaves block 0 (bytes 0 to 63)
    // whole, block 1 (64 to 127) with 36 bytes and block 2 (128 and 129) with none.
    QTest::newRow("removed") << "remove" << 0;
    QTest::newRow("truncated inside block 1") << "truncate" << 1;
    QTest::newRow("truncated before the last block") << "truncate" << 2;
}

// When a block cannot be read the update is abandoned: nothing is sent for the
// block, no progress is shown and no timer resends anything.
void TestFirmwareBlockTransfer::fileLostDuringTransferAbandons()
{
    QFETCH(QString, change);
    QFETCH(int, failingIndex);

    const QString path = writeFile(firmwareBytes(130));
    FirmwareBlockTransfer transfer;
    begin(transfer, path);
    if (change == QLatin1String("remove")) {
        QVERIFY(QFile::remove(path));
    } else {
        // The file is cut after prepare, and block 0 can still be read in full.
        QVERIFY(QFile::resize(path, 100));
        QCOMPARE(transfer.handleReply(blockRequest(0), 0).payload.size(), 69);
    }

    // Every reply uses time 0, since timing is not checked here.
    const Step step = transfer.handleReply(blockRequest(quint16(failingIndex)), 0);
    QCOMPARE(step.outcome, Outcome::FileUnreadable);
    QVERIFY(step.payload.isEmpty());
    QVERIFY(!step.progress);
    QVERIFY(!transfer.isUpdating());
    QCOMPARE(transfer.blockPosition(), 0);
    QVERIFY(!transfer.deadline());
    QVERIFY(transfer.timeout(20000).payload.isEmpty());
}

// QTEST_GUILESS_MAIN builds main around a QCoreApplication, so no GUI is needed.
QTEST_GUILESS_MAIN(TestFirmwareBlockTransfer)
#include "tst_firmwareblocktransfer.moc"
