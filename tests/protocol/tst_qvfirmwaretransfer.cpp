/*
 * Checks QvFirmwareTransfer, which moves a firmware file to the radar in 240-byte blocks through
 * the Idle, Announcing, Transferring and Finishing phases, with every call given an explicit time
 * in milliseconds. After prepare and start, time-outs send the 0x70 and 0x1C frames in 2 s cycles.
 * The radar's 0x1C reply with the block count brings block 0, each 0x1D reply names the next
 * block, a request equal to the count brings the 0x1E finish frame, and the 0x1E reply's result
 * ends the update. runUntil replays deadlines, LogCapture gives the lines logged, and blockData
 * checks each block frame's fields before its data is used.
 */
#include "logcapture.h"
#include "qvfirmwaretransfer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <sys/stat.h>

using Outcome = QvFirmwareTransfer::Outcome;
using Phase = QvFirmwareTransfer::Phase;
using Step = QvFirmwareTransfer::Step;

// Qt Test columns and QFETCH need the type registered with the meta-type system.
Q_DECLARE_METATYPE(Outcome)

namespace {

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// Replies 0x1C, 0x1D and 0x1E as the radar sends them: 51 56 command 0a 00,
// a 32-bit value (LE), sum8.
QByteArray reply(quint8 command, quint32 value)
{
    // Index 2 is the command slot; four value bytes and a checksum follow, so every reply built
    // here is 10 bytes.
    QByteArray frame = hex("5156000a00");
    frame[2] = char(command);
    for (int k = 0; k < 4; ++k)
        frame.append(char((value >> (8 * k)) & 0xFF));
    quint8 sum = 0;
    for (char byte : frame)
        sum = quint8(sum + quint8(byte));
    frame.append(char(sum));
    return frame;
}

QByteArray ready(quint32 count) { return reply(0x1C, count); }
QByteArray blockRequest(quint32 index) { return reply(0x1D, index); }
QByteArray finished(quint32 result) { return reply(0x1E, result); }

const QByteArray readInfoFrame = hex("5156 70 06 01 1e");
const QByteArray finishFrame = hex("5156 1e 06 00 cb");

// File bytes that differ from block to block and inside each block.
QByteArray firmwareBytes(int size)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + i / 240) & 0xFF);
    return bytes;
}

// Block index and data of a 0x1D frame after checking its frame fields.
QByteArray blockData(const QByteArray &frame, quint16 *index)
{
    // A frame that is not 248 bytes (5 header, 2 index, 240 data, 1 checksum) or has another
    // header gives empty data, which the callers' size checks reject.
    if (frame.size() != 248 || frame.left(5) != hex("51561df800"))
        return QByteArray();
    quint8 sum = 0;
    // The checksum is the sum of the first 247 bytes, wrapping modulo 256.
    for (int i = 0; i < 247; ++i)
        sum = quint8(sum + quint8(frame.at(i)));
    if (sum != quint8(frame.at(247)))
        return QByteArray();
    *index = quint16(quint8(frame.at(5)) | quint8(frame.at(6)) << 8);
    return frame.mid(7, 240);
}

// Runs the transfer's time-outs until `until`: every frame sent with its
// time, and how it ended (None if it did not).
struct Timeline
{
    QList<QPair<qint64, QByteArray>> sent;
    Outcome outcome = Outcome::None;
    qint64 endedAt = -1;

    QList<qint64> times() const
    {
        QList<qint64> list;
        for (const auto &frame : sent)
            list << frame.first;
        return list;
    }
};

Timeline runUntil(QvFirmwareTransfer &transfer, qint64 until)
{
    Timeline timeline;
    // Each pass fires the deadline the transfer scheduled and reads the next one; the first
    // outcome stops the run.
    for (std::optional<qint64> at = transfer.deadline(); at && *at <= until; at = transfer.deadline()) {
        const Step step = transfer.timeout(*at);
        if (!step.frame.isEmpty())
            timeline.sent.append({*at, step.frame});
        if (step.outcome != Outcome::None) {
            timeline.outcome = step.outcome;
            timeline.endedAt = *at;
            break;
        }
    }
    return timeline;
}

// Runs the announce cycle until the 0x1C frame goes out.
QByteArray announcedFrame(QvFirmwareTransfer &transfer)
{
    // 4000 ms covers the first cycle, whose 0x1C goes out at 3500.
    for (const auto &frame : runUntil(transfer, 4000).sent) {
        // The size check comes before at(2), so short frames are skipped.
        if (frame.second.size() > 2 && frame.second.at(2) == '\x1C')
            return frame.second;
    }
    return QByteArray();
}

} // namespace

class TestQvFirmwareTransfer : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void blockLayout_data();
    void blockLayout();
    void announceSchedule();
    void wholeFileInOrder_data();
    void wholeFileInOrder();
    void blockFrameBytes();
    void earlierBlockSentAgain();
    void requestEqualToBlockCountFinishes();
    void requestBeyondBlockCountFails();
    void progress_data();
    void progress();
    void radarResult_data();
    void radarResult();
    void countMismatchFails();
    void silenceResendsThenTimesOut_data();
    void silenceResendsThenTimesOut();
    void echoOfAnAnswerIgnored();
    void repliesIgnoredOutOfPhase_data();
    void repliesIgnoredOutOfPhase();
    void unusableFileRefused_data();
    void unusableFileRefused();
    void fileLostDuringTransferAbandons_data();
    void fileLostDuringTransferAbandons();

private:
    QString writeFile(const QByteArray &bytes);
    // A transfer of the file that has sent block 0 on the radar's 0x1C reply,
    // 10 ms after the 0x1C at 3.5 s.
    void startTransfer(QvFirmwareTransfer &transfer, const QString &path);

    // Recreated by init for every test function.
    std::unique_ptr<QTemporaryDir> dir;
};

void TestQvFirmwareTransfer::init()
{
    // Replacing the unique_ptr destroys the previous QTemporaryDir, which removes its directory.
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
}

QString TestQvFirmwareTransfer::writeFile(const QByteArray &bytes)
{
    const QString path = dir->filePath(QStringLiteral("fw.mtp"));
    QFile file(path);
    // qFatal rather than QVERIFY, because QVERIFY returns on failure and only fits void functions.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

void TestQvFirmwareTransfer::startTransfer(QvFirmwareTransfer &transfer, const QString &path)
{
    QCOMPARE(transfer.prepare(path), Outcome::None);
    transfer.start(0);
    // The first 0x70 goes at 3000 and the first 0x1C at 3500, before the radar is heard.
    QCOMPARE(runUntil(transfer, 3500).times(), (QList<qint64>{3000, 3500}));
    // The 0x1C reply 10 ms after the 0x1C gives the first reply time and brings block 0 as a
    // 248-byte frame.
    const Step first = transfer.handleReply(ready(transfer.blockCount()), 3510);
    QCOMPARE(first.outcome, Outcome::None);
    QCOMPARE(first.frame.size(), 248);
    QCOMPARE(transfer.currentPhase(), Phase::Transferring);
}

void TestQvFirmwareTransfer::blockLayout_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<quint32>("blocks");
    QTest::addColumn<int>("lastSize");
    QTest::addColumn<QByteArray>("announce");

    // The count is the size divided by 240 rounded up, and the last block holds the remainder or
    // 240: 241 gives 2 blocks with 1 byte in the last.
    QTest::newRow("size 1") << qint64(1) << 1u << 1 << hex("5156 1c 0a 00 01000000 ce");
    QTest::newRow("size 239") << qint64(239) << 1u << 239 << hex("5156 1c 0a 00 01000000 ce");
    QTest::newRow("size 240") << qint64(240) << 1u << 240 << hex("5156 1c 0a 00 01000000 ce");
    QTest::newRow("size 241") << qint64(241) << 2u << 1 << hex("5156 1c 0a 00 02000000 cf");
    QTest::newRow("size 480") << qint64(480) << 2u << 240 << hex("5156 1c 0a 00 02000000 cf");
    QTest::newRow("size 720 (240 x 3)") << qint64(720) << 3u << 240 << hex("5156 1c 0a 00 03000000 d0");
    // 15728400 is 65535 x 240.
    QTest::newRow("size 15728400 (65535 blocks)")
        << qint64(15728400) << 65535u << 240 << hex("5156 1c 0a 00 ffff0000 cb");
}

void TestQvFirmwareTransfer::blockLayout()
{
    QFETCH(qint64, size);
    QFETCH(quint32, blocks);
    QFETCH(int, lastSize);
    QFETCH(QByteArray, announce);

    const QString path = writeFile(QByteArray());
    // The size is set by resizing an empty file, so the large row needs no 15 MB buffer.
    QVERIFY(QFile::resize(path, size));
    QvFirmwareTransfer transfer;
    QCOMPARE(transfer.prepare(path), Outcome::None);
    QCOMPARE(transfer.currentPhase(), Phase::Idle);
    // start sends nothing itself; the announce frames come from time-outs.
    const Step step = transfer.start(0);
    QCOMPARE(step.outcome, Outcome::None);
    QVERIFY(step.frame.isEmpty());
    QCOMPARE(transfer.currentPhase(), Phase::Announcing);
    QCOMPARE(transfer.blockCount(), blocks);
    QCOMPARE(transfer.lastBlockSize(), lastSize);
    QCOMPARE(transfer.blockPosition(), 0u);
    QCOMPARE(announcedFrame(transfer).toHex(' '), announce.toHex(' '));
}

// 2 s cycles that start with the end of the first 2 s: 0x70 one second into
// each, 0x1C half a second later; 30 s without an answer end the update.
void TestQvFirmwareTransfer::announceSchedule()
{
    QvFirmwareTransfer transfer;
    QCOMPARE(transfer.prepare(writeFile(firmwareBytes(720))), Outcome::None);
    transfer.start(0);

    // Only what runUntil logs is captured.
    LogCapture capture;
    const Timeline timeline = runUntil(transfer, 40000);
    QStringList sent;
    for (const auto &frame : timeline.sent) {
        if (frame.second == readInfoFrame)
            sent << QStringLiteral("%1 ms: 70").arg(frame.first);
        else if (frame.second == hex("5156 1c 0a 00 03000000 d0"))
            sent << QStringLiteral("%1 ms: 1c").arg(frame.first);
        else
            sent << QStringLiteral("%1 ms: %2").arg(frame.first).arg(QString::fromLatin1(frame.second.toHex(' ')));
    }
    QCOMPARE(sent.mid(0, 6), (QStringList{"3000 ms: 70", "3500 ms: 1c", "5000 ms: 70", "5500 ms: 1c",
                                          "7000 ms: 70", "7500 ms: 1c"}));
    // 28 frames are 14 cycles, from 3000 to 29000 in steps of 2000, two frames each.
    QCOMPARE(sent.size(), 28);
    QCOMPARE(sent.last(), QStringLiteral("29500 ms: 1c"));
    QCOMPARE(timeline.outcome, Outcome::TimedOut);
    QCOMPARE(timeline.endedAt, 30000);
    QVERIFY(!transfer.isUpdating());
    QCOMPARE(capture.lines().mid(0, 5),
             (QStringList{"msleep(1000)", "msleep(500)", "msleep(1000)", "msleep(500)", "msleep(1000)"}));
    QCOMPARE(capture.lines().last(), QStringLiteral("Update Timeout."));
}

void TestQvFirmwareTransfer::wholeFileInOrder_data()
{
    QTest::addColumn<int>("size");
    for (int size : {1, 239, 240, 241, 480, 1000})
        QTest::newRow(qPrintable(QStringLiteral("size %1").arg(size))) << size;
}

// Block after block hands out exactly the file's bytes, in order, each block
// with its index; the last one padded with zero bytes; then 0x1E.
void TestQvFirmwareTransfer::wholeFileInOrder()
{
    QFETCH(int, size);
    const QByteArray file = firmwareBytes(size);
    QvFirmwareTransfer transfer;
    QCOMPARE(transfer.prepare(writeFile(file)), Outcome::None);
    transfer.start(0);
    const quint32 blocks = transfer.blockCount();

    QByteArray sent;
    // A 0x1C reply at time 0, before any announce frame was sent, is still taken and brings block
    // 0.
    Step step = transfer.handleReply(ready(blocks), 0);
    for (quint32 next = 1; next <= blocks; ++next) {
        // 0xFFFF is no block index in these files, so a frame that blockData rejects cannot pass
        // the index check by chance.
        quint16 index = 0xFFFF;
        const QByteArray data = blockData(step.frame, &index);
        QCOMPARE(data.size(), 240);
        QCOMPARE(quint32(index), next - 1);
        QCOMPARE(transfer.blockPosition(), next);
        sent += data;
        // When next equals the count, the reply brings the finish frame instead of a block.
        step = transfer.handleReply(blockRequest(next), 0);
    }
    QCOMPARE(step.frame.toHex(' '), finishFrame.toHex(' '));
    QCOMPARE(transfer.currentPhase(), Phase::Finishing);
    QCOMPARE(sent.left(size), file);
    // Size 1000 gives 5 blocks, 1200 bytes sent, the last 200 of them zero.
    QCOMPARE(sent.mid(size), QByteArray(sent.size() - size, '\0'));
}

// 241 bytes: a full block of 11, then one byte 22 and 239 zero bytes.
void TestQvFirmwareTransfer::blockFrameBytes()
{
    QvFirmwareTransfer transfer;
    QCOMPARE(transfer.prepare(writeFile(QByteArray(240, '\x11') + hex("22"))), Outcome::None);
    transfer.start(0);
    const Step first = transfer.handleReply(ready(2), 0);
    // The checksum covers the header too: 51 56 1d f8 00 00 00 sum to 0xBC, 240 x 0x11 = 0xFF0
    // adds 0xF0, and 0x1AC wraps to 0xAC.
    QCOMPARE(first.frame.toHex(' '), (hex("5156 1d f8 00 0000") + QByteArray(240, '\x11') + hex("ac")).toHex(' '));
    // Block 0, sent on the 0x1C reply, carries no progress; only 0x1D replies do.
    QVERIFY(!first.progress);
    const Step second = transfer.handleReply(blockRequest(1), 0);
    // Index 1 raises the header sum to 0xBD and 0x22 brings it to 0xDF; the zero padding adds
    // nothing.
    QCOMPARE(second.frame.toHex(' '), (hex("5156 1d f8 00 0100 22") + QByteArray(239, '\0') + hex("df")).toHex(' '));
    QCOMPARE(second.progress, std::optional<int>(100));
}

void TestQvFirmwareTransfer::earlierBlockSentAgain()
{
    QvFirmwareTransfer transfer;
    startTransfer(transfer, writeFile(firmwareBytes(720)));
    // Block 1 at 3520 and block 2 at 3530 move the position to 3.
    const QByteArray block1 = transfer.handleReply(blockRequest(1), 3520).frame;
    transfer.handleReply(blockRequest(2), 3530);

    LogCapture capture;
    // Asking for an earlier block sends it again and rewinds the position to index + 1 = 2, and
    // progress follows: 2 of 3 gives 66.
    const Step again = transfer.handleReply(blockRequest(1), 3540);
    QCOMPARE(again.frame, block1);
    QCOMPARE(again.progress, std::optional<int>(66));
    QCOMPARE(transfer.blockPosition(), 2u);
    QVERIFY(capture.contains(QStringLiteral("Update Pos Error.")));
    QVERIFY(capture.contains(QStringLiteral("Update Pos 2")));
}

// Even with blocks skipped, the radar's word that it has them all ends the transfer.
void TestQvFirmwareTransfer::requestEqualToBlockCountFinishes()
{
    QvFirmwareTransfer transfer;
    startTransfer(transfer, writeFile(firmwareBytes(720)));
    LogCapture capture;
    // Index 3 equals the count although only block 0 was sent.
    const Step step = transfer.handleReply(blockRequest(3), 3520);
    QCOMPARE(step.frame.toHex(' '), finishFrame.toHex(' '));
    QVERIFY(!step.progress);
    QCOMPARE(step.outcome, Outcome::None);
    QCOMPARE(transfer.currentPhase(), Phase::Finishing);
    QCOMPARE(capture.lines(), (QStringList{"Radar OTA Program Decode.", "Update Pos Error.", "Update Finish."}));
}

void TestQvFirmwareTransfer::requestBeyondBlockCountFails()
{
    QvFirmwareTransfer transfer;
    startTransfer(transfer, writeFile(firmwareBytes(720)));
    LogCapture capture;
    // Index 4 lies past the count of 3, so the update fails instead of finishing.
    const Step step = transfer.handleReply(blockRequest(4), 3520);
    QCOMPARE(step.outcome, Outcome::RadarFailed);
    QVERIFY(step.frame.isEmpty());
    QVERIFY(!step.progress);
    QVERIFY(!transfer.isUpdating());
    QVERIFY(capture.contains(QStringLiteral("Update Pos Error.")));
    // The failure leaves no deadline, so nothing is resent.
    QVERIFY(!transfer.deadline());
}

void TestQvFirmwareTransfer::progress_data()
{
    QTest::addColumn<int>("blocks");
    QTest::addColumn<int>("requestedIndex");
    QTest::addColumn<int>("percent");

    // Percent is (index + 1) x 100 / blocks truncated: 2 of 10 gives 20, 2 of 3 gives 66.7 and so
    // 66, 2 of 300 gives 0.67 and so 0.
    QTest::newRow("second of 10") << 10 << 1 << 20;
    QTest::newRow("last of 10") << 10 << 9 << 100;
    QTest::newRow("second of 3") << 3 << 1 << 66;
    QTest::newRow("last of 3") << 3 << 2 << 100;
    QTest::newRow("second of 300") << 300 << 1 << 0;
    // Single precision decides these two; double would give 53 and 57.
    QTest::newRow("53rd of 100") << 100 << 52 << 52;
    QTest::newRow("29th of 50") << 50 << 28 << 58;
}

// The bar shows the blocks sent, after the block a 0x1D reply asked for.
void TestQvFirmwareTransfer::progress()
{
    QFETCH(int, blocks);
    QFETCH(int, requestedIndex);
    QFETCH(int, percent);

    QvFirmwareTransfer transfer;
    // A size of blocks x 240 gives exactly `blocks` full blocks.
    startTransfer(transfer, writeFile(firmwareBytes(blocks * 240)));
    QCOMPARE(transfer.handleReply(blockRequest(quint32(requestedIndex)), 3520).progress, std::optional<int>(percent));
}

void TestQvFirmwareTransfer::radarResult_data()
{
    QTest::addColumn<quint32>("result");
    QTest::addColumn<bool>("finishResent");
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<QString>("verdictLine");

    QTest::newRow("result 0") << 0u << false << Outcome::Succeeded << QStringLiteral("Update Success.");
    QTest::newRow("result 1") << 1u << false << Outcome::RadarFailed << QStringLiteral("Update Fail.");
    // 0x01000000 fails, so the whole 32-bit result is checked, not just its low byte.
    QTest::newRow("result in the top byte") << 0x01000000u << false << Outcome::RadarFailed
                                            << QStringLiteral("Update Fail.");
    QTest::newRow("result 0 to a resent 0x1e") << 0u << true << Outcome::Succeeded << QStringLiteral("Update Success.");
    // The first answer was lost: the radar may have written the image and
    // forgotten the transfer by the time the second 0x1E came.
    QTest::newRow("result 1 to a resent 0x1e") << 1u << true << Outcome::ResultUnknown
                                               << QStringLiteral("Update Fail.");
}

void TestQvFirmwareTransfer::radarResult()
{
    QFETCH(quint32, result);
    QFETCH(bool, finishResent);
    QFETCH(Outcome, outcome);
    QFETCH(QString, verdictLine);

    QvFirmwareTransfer transfer;
    // 240 bytes gives one block, so request 1 equals the count and brings the finish frame at
    // 3520.
    startTransfer(transfer, writeFile(firmwareBytes(240)));
    QCOMPARE(transfer.handleReply(blockRequest(1), 3520).frame, finishFrame);
    if (finishResent) {
        // 10 ms to the 0x1C gives 30 ms and 10 ms to block 0 gives 25 ms, so the finish frame is
        // resent once, at 3545.
        const Timeline timeline = runUntil(transfer, 3545);
        QCOMPARE(timeline.sent.size(), 1);
        QCOMPARE(timeline.sent.first().second, finishFrame);
    }

    LogCapture capture;
    const Step step = transfer.handleReply(finished(result), 3600);
    QCOMPARE(step.outcome, outcome);
    QVERIFY(step.frame.isEmpty());
    QVERIFY(!transfer.isUpdating());
    // While the result is handled, only the verdict line is logged.
    QCOMPARE(capture.lines(), QStringList{verdictLine});
    QVERIFY(!transfer.deadline());
    QVERIFY(transfer.timeout(20000).frame.isEmpty());
}

// The radar expects another image: the update fails (FirmwareUpdate lets the
// radar go with 0x1F).
void TestQvFirmwareTransfer::countMismatchFails()
{
    QvFirmwareTransfer transfer;
    QCOMPARE(transfer.prepare(writeFile(firmwareBytes(720))), Outcome::None);
    transfer.start(0);
    LogCapture capture;
    // A count of 4 for a 3-block file fails the update; the reply at 100 ms, before any 0x1C went
    // out, is still read.
    const Step step = transfer.handleReply(ready(4), 100);
    QCOMPARE(step.outcome, Outcome::RadarFailed);
    QVERIFY(step.frame.isEmpty());
    QVERIFY(!transfer.isUpdating());
    QCOMPARE(capture.lines(), (QStringList{"Radar OTA Ready Decode.", "Update Times Error."}));
    QVERIFY(!transfer.deadline());
}

void TestQvFirmwareTransfer::silenceResendsThenTimesOut_data()
{
    QTest::addColumn<QList<quint32>>("requests"); // answered 10 ms apart after the 0x1C reply
    QTest::addColumn<bool>("resendsFinish");
    QTest::addColumn<QList<qint64>>("resendTimes");
    QTest::addColumn<qint64>("timedOutAt");
    QTest::addColumn<Outcome>("outcome");

    // The 0x1C answered after 10 ms: 30 ms, doubling up to 2 s, 10 s after it.
    QTest::newRow("after block 0") << QList<quint32>{} << false
                                   << QList<qint64>{3540, 3600, 3720, 3960, 4440, 5400, 7320, 9320, 11320, 13320}
                                   << qint64(13510) << Outcome::TimedOut;
    // A second answer of 10 ms: 25 ms.
    QTest::newRow("after block 1") << QList<quint32>{1} << false
                                   << QList<qint64>{3545, 3595, 3695, 3895, 4295, 5095, 6695, 8695, 10695, 12695}
                                   << qint64(13520) << Outcome::TimedOut;
    // Every block was taken: the radar may have written the image.
    QTest::newRow("after 0x1e") << QList<quint32>{1, 2, 3} << true
                                << QList<qint64>{3560, 3600, 3680, 3840, 4160, 4800, 6080, 8080, 10080, 12080}
                                << qint64(13540) << Outcome::ResultUnknown;
}

// The frame in flight goes out again when its time-out passes; 10 s without
// an answer end the update (with an unknown result once every block was taken).
void TestQvFirmwareTransfer::silenceResendsThenTimesOut()
{
    QFETCH(QList<quint32>, requests);
    QFETCH(bool, resendsFinish);
    QFETCH(QList<qint64>, resendTimes);
    QFETCH(qint64, timedOutAt);
    QFETCH(Outcome, outcome);

    QvFirmwareTransfer transfer;
    startTransfer(transfer, writeFile(firmwareBytes(720)));
    QByteArray last;
    // 3510 is the time of the 0x1C reply in startTransfer.
    qint64 now = 3510;
    for (quint32 index : requests) {
        now += 10;
        last = transfer.handleReply(blockRequest(index), now).frame;
    }
    // With no requests `last` stays empty, which matches resendsFinish being false.
    QCOMPARE(last == finishFrame, resendsFinish);

    LogCapture capture;
    const Timeline timeline = runUntil(transfer, 20000);
    QCOMPARE(timeline.times(), resendTimes);
    for (const auto &frame : timeline.sent)
        QCOMPARE(frame.second.size(), resendsFinish ? 6 : 248);
    QCOMPARE(timeline.outcome, outcome);
    QCOMPARE(timeline.endedAt, timedOutAt);
    QVERIFY(!transfer.isUpdating());
    QCOMPARE(capture.lines().last(), QStringLiteral("Update Timeout."));
    // After the time-out, even a request for the expected block sends nothing.
    QVERIFY(transfer.handleReply(blockRequest(transfer.blockPosition()), 20000).frame.isEmpty());
}

// A slow radar answers a block and its resent copy: the second request for the
// next block, before that block's time-out, is an echo and sends nothing (else
// every block would go twice from then on). After the time-out the same
// request gets the block again.
void TestQvFirmwareTransfer::echoOfAnAnswerIgnored()
{
    QvFirmwareTransfer transfer;
    startTransfer(transfer, writeFile(firmwareBytes(720))); // estimate 30 ms
    // Block 0 goes at 3510 with 30 ms and is resent at 3540.
    QCOMPARE(runUntil(transfer, 3540).times(), QList<qint64>{3540});
    // The request at 3800 answers the resent copy of block 0.
    const QByteArray block1 = transfer.handleReply(blockRequest(1), 3800).frame;
    quint16 index = 0;
    QCOMPARE(blockData(block1, &index).size(), 240);
    QCOMPARE(index, quint16(1));

    LogCapture capture;
    // The second request for block 1 at 3810, before block 1's deadline, counts as the answer to
    // the first copy of block 0.
    const Step echo = transfer.handleReply(blockRequest(1), 3810);
    QVERIFY(echo.frame.isEmpty());
    QVERIFY(!echo.progress);
    QCOMPARE(transfer.blockPosition(), 2u);
    QCOMPARE(capture.lines().last(), QStringLiteral("Update Pos Repeated 1"));

    // The answer to the resent block 0 gave no reply time: block 1 waits 30 ms.
    QCOMPARE(transfer.deadline(), std::optional<qint64>(3830));
    // At the deadline 3830 (3800 + 30) the same request sends block 1 again, its second send.
    QCOMPARE(transfer.handleReply(blockRequest(1), 3830).frame, block1);
    QCOMPARE(transfer.sendsOfFrameInFlight(), 2);
    QCOMPARE(blockData(transfer.handleReply(blockRequest(2), 3840).frame, &index).size(), 240);
}

void TestQvFirmwareTransfer::repliesIgnoredOutOfPhase_data()
{
    QTest::addColumn<int>("phaseBefore"); // 0 idle, 1 announcing, 2 transferring, 3 finishing
    QTest::addColumn<QByteArray>("frame");

    QTest::newRow("0x1c while idle") << 0 << ready(3);
    QTest::newRow("0x1d while idle") << 0 << blockRequest(0);
    QTest::newRow("0x1d while announcing") << 1 << blockRequest(0);
    QTest::newRow("0x1e while announcing") << 1 << finished(0);
    QTest::newRow("late 0x1c while transferring") << 2 << ready(3);
    QTest::newRow("0x1e while transferring") << 2 << finished(0);
    QTest::newRow("0x1d while finishing") << 3 << blockRequest(1);
    // A 9-byte 0x1C lacks the full 32-bit value and is ignored even while announcing.
    QTest::newRow("9-byte 0x1c: no value") << 1 << hex("5156 1c 09 00 030000 d1");
    // A 0x70 reply is not one the transfer acts on.
    QTest::newRow("0x70 reply") << 1 << hex("5156700e00 05 010402 01 00 01 14 47");
    QTest::newRow("empty") << 2 << QByteArray();
}

void TestQvFirmwareTransfer::repliesIgnoredOutOfPhase()
{
    QFETCH(int, phaseBefore);
    QFETCH(QByteArray, frame);

    QvFirmwareTransfer transfer;
    if (phaseBefore >= 1) {
        QCOMPARE(transfer.prepare(writeFile(firmwareBytes(720))), Outcome::None);
        transfer.start(0);
    }
    // The 0x1C reply moves the transfer to Transferring, and request 3 (the count) then moves it
    // to Finishing.
    if (phaseBefore >= 2)
        transfer.handleReply(ready(3), 0);
    if (phaseBefore >= 3)
        transfer.handleReply(blockRequest(3), 0);
    const Phase phase = transfer.currentPhase();
    const quint32 position = transfer.blockPosition();

    // Debug output is muted for every category during the ignored call; the empty rules afterwards
    // bring back the default.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    const Step step = transfer.handleReply(frame, 0);
    QLoggingCategory::setFilterRules(QString());
    QVERIFY(step.frame.isEmpty());
    QVERIFY(!step.progress);
    QCOMPARE(step.outcome, Outcome::None);
    // An ignored frame changes neither the phase nor the position.
    QCOMPARE(transfer.currentPhase(), phase);
    QCOMPARE(transfer.blockPosition(), position);
}

void TestQvFirmwareTransfer::unusableFileRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<Outcome>("outcome");

    QTest::newRow("no file chosen") << "no name" << Outcome::FileUnreadable;
    QTest::newRow("empty file") << "empty" << Outcome::FileEmpty;
    QTest::newRow("missing file") << "missing" << Outcome::FileUnreadable;
    QTest::newRow("directory") << "directory" << Outcome::FileUnreadable;
    QTest::newRow("fifo") << "fifo" << Outcome::FileUnreadable;
    // 15728401 is one byte past 65535 x 240, so it would need 65536 blocks.
    QTest::newRow("size 15728401 (65536 blocks)") << "too large" << Outcome::FileTooLarge;
}

// The file is looked at before anything goes to the radar.
void TestQvFirmwareTransfer::unusableFileRefused()
{
    QFETCH(QString, kind);
    QFETCH(Outcome, outcome);

    QString path = dir->filePath(QStringLiteral("fw.mtp"));
    if (kind == QLatin1String("empty")) {
        writeFile(QByteArray());
    } else if (kind == QLatin1String("no name")) {
        path.clear();
    } else if (kind == QLatin1String("directory")) {
        QVERIFY(QDir(dir->path()).mkpath(QStringLiteral("fw.mtp")));
    } else if (kind == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == QLatin1String("too large")) {
        writeFile(QByteArray());
        QVERIFY(QFile::resize(path, 15728401));
    }

    QvFirmwareTransfer transfer;
    // Debug output is muted only while prepare runs.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    QCOMPARE(transfer.prepare(path), outcome);
    QLoggingCategory::setFilterRules(QString());
    QVERIFY(!transfer.isUpdating());
    QVERIFY(!transfer.deadline());
    // A refused transfer ignores even a 0x1C reply.
    QVERIFY(transfer.handleReply(ready(1), 0).frame.isEmpty());
}

void TestQvFirmwareTransfer::fileLostDuringTransferAbandons_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("failingRequest"); // -1: the 0x1C reply

    // Removing the file fails block 0 on the 0x1C reply; truncating to 300 bytes after block 0
    // leaves block 1 (bytes 240 to 479) with 60 bytes and block 2 (480 to 719) with none.
    QTest::newRow("removed before block 0") << "remove" << -1;
    QTest::newRow("truncated inside block 1") << "truncate" << 1;
    QTest::newRow("truncated before the last block") << "truncate" << 2;
}

// A block that cannot be read ends the update: nothing is sent for it, no
// progress is shown and nothing is sent again later.
void TestQvFirmwareTransfer::fileLostDuringTransferAbandons()
{
    QFETCH(QString, change);
    QFETCH(int, failingRequest);

    const QString path = writeFile(firmwareBytes(720));
    QvFirmwareTransfer transfer;
    QCOMPARE(transfer.prepare(path), Outcome::None);
    transfer.start(0);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    Step step;
    if (change == QLatin1String("remove")) {
        QVERIFY(QFile::remove(path));
        step = transfer.handleReply(ready(3), 0);
    } else {
        // Block 0 is read in full before the file is cut.
        QCOMPARE(transfer.handleReply(ready(3), 0).frame.size(), 248);
        QVERIFY(QFile::resize(path, 300));
        step = transfer.handleReply(blockRequest(quint32(failingRequest)), 0);
    }
    QLoggingCategory::setFilterRules(QString());
    QCOMPARE(step.outcome, Outcome::FileUnreadable);
    QVERIFY(step.frame.isEmpty());
    QVERIFY(!step.progress);
    QVERIFY(!transfer.isUpdating());
    // The failure leaves no deadline, so nothing is sent later.
    QVERIFY(!transfer.deadline());
}

// QTEST_GUILESS_MAIN builds main around a QCoreApplication.
QTEST_GUILESS_MAIN(TestQvFirmwareTransfer)
#include "tst_qvfirmwaretransfer.moc"
