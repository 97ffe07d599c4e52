/*
 * Tests FirmwareUpdate with both the 1000M and the 24G procedures through Bench, which owns an
 * update, a clock the test sets and spies on every signal. A test calls begin, chooses or declines
 * a file, answers the enter frame, fires timers and feeds replies, then checks what was sent and
 * reported. endings drives every ending through driveTo and checks that the leave frames and the
 * user-rate request come before finished, and that no timer stays active. Timeouts are reached by
 * setting bench.now past a limit and firing the timer, so the update judges elapsed time only by
 * the test's clock. The other tests cover chooser filters, refused files, enter resends,
 * first-reply timing, a single update at a time, the boot loader offer and replies outside the
 * awaited step.
 */
#include "firmware1000mprocedure.h"
#include "firmware24gprocedure.h"
#include "firmwareupdate.h"
#include "testfile.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using State = FirmwareUpdate::State;

// These declarations let both enums serve as QTest data columns and sit in QVariant for QFETCH and
// the spies.
Q_DECLARE_METATYPE(FirmwareOutcome)
Q_DECLARE_METATYPE(FirmwareWait)

namespace {

QByteArray hex(const char *text)
{
    // fromHex skips the spaces, so they only separate the fields.
    return QByteArray::fromHex(text);
}

void fire(QTimer &timer)
{
    // Emits timeout synchronously; a QVERIFY failure here returns only from this helper, so
    // callers check QTest::currentTestFailed where it matters.
    QVERIFY(QMetaObject::invokeMethod(&timer, "timeout", Qt::DirectConnection));
}

// 1000M frames, sums worked out by hand.
const QByteArray enter1000m = hex("5156 1b 0e 00 5aa5817e 9669c33c cc");
// Leave and finish frames are the same bytes expected in the 1000M-only test file.
const QByteArray leaveFrame = hex("5156 1f 06 00 cc");
const QByteArray finishFrame = hex("5156 1e 06 00 cb");
// Named "info" by kind, so driveTo can check that it is sent after the enter frame.
const QByteArray readInfoFrame = hex("5156 70 06 01 1e");
const QByteArray announceTwo = hex("5156 1c 0a 00 02000000 cf");
// readyTwo holds the same bytes as announceTwo, so kind names both "announce"; a sent count frame
// and the radar's ready reply look alike on the wire.
const QByteArray readyTwo = hex("5156 1c 0a 00 02000000 cf");
const QByteArray wantBlockOne = hex("5156 1d 0a 00 01000000 cf");
const QByteArray wantBlockTwo = hex("5156 1d 0a 00 02000000 d0");
const QByteArray finishedOk = hex("5156 1e 0a 00 00000000 cf");
const QByteArray finishedFailed = hex("5156 1e 0a 00 01000000 d0");

// 24G frames: 4B+4C+16+11+01 = BF, with the write guard 1BB.
const QByteArray enter24g = hex("4B4C 16 1100 0000 01 7E81A55AC33C9669 BB");
// kind names this frame "start"; it is the first transfer frame the 24G path sends.
const QByteArray start24g = hex("4B4C 15 1200 0000 01 7E81A55AC33C9669 00 BB");

// The boot loader's 0x15 reply: status, then a 16-bit value, 12 bytes.
QByteArray reply24g(quint8 status, quint16 value)
{
    // The status and the value follow the fixed header, with the value low byte first; for
    // example, reply24g(1, 0x0102) appends 01, 02, 01 and then one sum byte.
    QByteArray frame = hex("4B4C 15 0C00 0000 00");
    frame.append(char(status));
    frame.append(char(value & 0xFF));
    frame.append(char(value >> 8));
    quint8 sum = 0;
    // The closing byte is the sum of all earlier bytes modulo 256, since quint8 wraps on each
    // addition.
    for (char byte : frame)
        sum = quint8(sum + quint8(byte));
    frame.append(char(sum));
    return frame;
}

// Gives each known frame a label for sentKinds and the endings order; any other frame is named by
// its length, such as "248 bytes" for the first 1000M block frame.
QString kind(const QByteArray &frame)
{
    if (frame == enter1000m || frame == enter24g)
        return QStringLiteral("enter");
    if (frame == leaveFrame)
        return QStringLiteral("leave");
    if (frame == finishFrame)
        return QStringLiteral("finish");
    if (frame == readInfoFrame)
        return QStringLiteral("info");
    if (frame == announceTwo)
        return QStringLiteral("announce");
    if (frame == start24g)
        return QStringLiteral("start");
    return QStringLiteral("%1 bytes").arg(frame.size());
}

// One update with spies on everything it asks for, on a clock of the test.
struct Bench
{
    // Both branches are converted to unique_ptr<FirmwareProcedure> so that the conditional has a
    // single type.
    explicit Bench(bool radar1000m)
        : update(radar1000m ? std::unique_ptr<FirmwareProcedure>(std::make_unique<Firmware1000mProcedure>())
                            : std::unique_ptr<FirmwareProcedure>(std::make_unique<Firmware24gProcedure>()))
    {
        // The clock reads now through this, so setting bench.now moves the update's time with no
        // real waiting.
        update.setClock([this] { return now; });
    }

    QStringList sentKinds() const
    {
        // Labels every frame sent so far, in order, so a whole exchange can be compared as one
        // list.
        QStringList kinds;
        for (const QList<QVariant> &call : sent)
            kinds << kind(call.first().toByteArray());
        return kinds;
    }

    // Declared before update and the spies because members are built in order: the spies connect
    // to an update that already exists and are destroyed before it.
    qint64 now = 0;
    FirmwareUpdate update;
    QSignalSpy sent{&update, &FirmwareUpdate::sendFrame};
    QSignalSpy bootLoaderRate{&update, &FirmwareUpdate::bootLoaderRateRequested};
    QSignalSpy userRate{&update, &FirmwareUpdate::userRateRequested};
    QSignalSpy chooser{&update, &FirmwareUpdate::fileChoiceRequested};
    QSignalSpy cancelled{&update, &FirmwareUpdate::cancelled};
    QSignalSpy finished{&update, &FirmwareUpdate::finished};
};

} // namespace

// init runs before each slot, and data-driven slots run once per row of their _data function.
class TestFirmwareUpdate : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void fileFirst_data();
    void fileFirst();
    void refusedFileSendsNothing_data();
    void refusedFileSendsNothing();
    void endings_data();
    void endings();
    void enterResentEverySecond();
    void firstReplyTimeFromTheEnterAnswer_data();
    void firstReplyTimeFromTheEnterAnswer();
    void oneUpdateAtATime();
    void bootLoaderOfferGoesStraightToTheTransfer();
    void repliesTakenOnlyWhileAwaited();

private:
    // Drives bench's update from the chosen file to the ending named.
    void driveTo(Bench &bench, bool radar1000m, const QString &ending);

    QTemporaryDir dir;
    QString firmwarePath;
};

void TestFirmwareUpdate::init()
{
    qRegisterMetaType<FirmwareOutcome>();
    QVERIFY(dir.isValid());
    // 241 bytes: two 240-byte blocks, four 64-byte blocks.
    firmwarePath = dir.filePath(QStringLiteral("radar.bin"));
    // writeTestFile must succeed, or every later step would read a missing file.
    QVERIFY(writeTestFile(firmwarePath, QByteArray(241, '\x5a')));
}

void TestFirmwareUpdate::fileFirst_data()
{
    QTest::addColumn<bool>("radar1000m");
    QTest::addColumn<QString>("filter");

    QTest::newRow("24G") << false << QStringLiteral("VDP文件 (*.vdp);;HEX文件 (*.hex);;所有文件 (*)");
    QTest::newRow("1000M") << true << QStringLiteral("MTP (*.mtp);;HEX (*.hex);;File (*.*)");
}

// The file is chosen before anything goes to the radar; Cancel sends nothing.
void TestFirmwareUpdate::fileFirst()
{
    QFETCH(bool, radar1000m);
    QFETCH(QString, filter);

    Bench bench(radar1000m);
    bench.update.begin();
    QCOMPARE(bench.chooser.size(), 1);
    QCOMPARE(bench.chooser.first().first().toString(), filter);
    QCOMPARE(bench.update.state(), State::ChoosingFile);
    QVERIFY(bench.update.isRunning());
    QVERIFY(bench.sent.isEmpty());

    bench.update.fileChoiceCancelled();
    QCOMPARE(bench.cancelled.size(), 1);
    QCOMPARE(bench.update.state(), State::Idle);
    QVERIFY(!bench.update.isRunning());
    QVERIFY(bench.sent.isEmpty());
    QVERIFY(bench.userRate.isEmpty());
    QVERIFY(bench.finished.isEmpty());
    QVERIFY(!bench.update.enterTimer.isActive());

    // A late answer of the closed chooser starts nothing.
    bench.update.fileChosen(firmwarePath);
    QVERIFY(bench.sent.isEmpty());

    // A new begin after the cancel opens the chooser again, and only then does a chosen file send
    // the enter frame and move to Entering.
    bench.update.begin();
    bench.update.fileChosen(firmwarePath);
    QCOMPARE(bench.sentKinds(), QStringList{"enter"});
    QCOMPARE(bench.update.state(), State::Entering);
}

void TestFirmwareUpdate::refusedFileSendsNothing_data()
{
    QTest::addColumn<bool>("radar1000m");
    QTest::addColumn<QString>("file");
    QTest::addColumn<FirmwareOutcome>("outcome");

    QTest::newRow("24G, empty") << false << QStringLiteral("empty") << FirmwareOutcome::FileEmpty;
    QTest::newRow("24G, missing") << false << QStringLiteral("missing") << FirmwareOutcome::FileUnreadable;
    QTest::newRow("1000M, empty") << true << QStringLiteral("empty") << FirmwareOutcome::FileEmpty;
    QTest::newRow("1000M, missing") << true << QStringLiteral("missing") << FirmwareOutcome::FileUnreadable;
}

void TestFirmwareUpdate::refusedFileSendsNothing()
{
    QFETCH(bool, radar1000m);
    QFETCH(QString, file);
    QFETCH(FirmwareOutcome, outcome);

    const QString path = dir.filePath(file);
    // "missing" is never created, so its path does not exist and reading it gives FileUnreadable
    // rather than FileEmpty.
    if (file == QLatin1String("empty"))
        QVERIFY(writeTestFile(path, QByteArray()));
    Bench bench(radar1000m);
    bench.update.begin();
    bench.update.fileChosen(path);
    // The link was never moved, so a refused file needs no user-rate request either.
    QVERIFY(bench.sent.isEmpty());
    QVERIFY(bench.userRate.isEmpty());
    QCOMPARE(bench.finished.size(), 1);
    QCOMPARE(bench.finished.first().first().value<FirmwareOutcome>(), outcome);
    QCOMPARE(bench.update.state(), State::Idle);
}

void TestFirmwareUpdate::endings_data()
{
    QTest::addColumn<bool>("radar1000m");
    QTest::addColumn<QString>("ending");
    // status is the second argument of finished; only the refused rows expect it to be nonzero, as
    // the status 3 given to enterAnswered.
    QTest::addColumn<FirmwareOutcome>("outcome");
    QTest::addColumn<quint32>("status");
    QTest::addColumn<int>("leaves");      // leave frames at the end
    QTest::addColumn<bool>("rateBack");   // the link asked back to the user's rate
    QTest::addColumn<FirmwareWait>("awaited");

    using O = FirmwareOutcome;
    using W = FirmwareWait;
    // The 1000M radar is let go with 0x1F at every ending once 0x1B went out,
    // twice after success.
    QTest::newRow("1000M success") << true << "success" << O::Succeeded << 0u << 2 << true << W::FinishAnswer;
    QTest::newRow("1000M radar failure") << true << "radar failure" << O::RadarFailed << 0u << 1 << true
                                         << W::FinishAnswer;
    QTest::newRow("1000M lost finish answer") << true << "result unknown" << O::ResultUnknown << 0u << 1 << true
                                              << W::FinishAnswer;
    QTest::newRow("1000M 0x1e unanswered") << true << "finish unanswered" << O::ResultUnknown << 0u << 1 << true
                                           << W::FinishAnswer;
    QTest::newRow("1000M refused, status 3") << true << "refused" << O::Refused << 3u << 1 << false
                                             << W::EnterAnswer;
    QTest::newRow("1000M no answer to 0x1b") << true << "no enter answer" << O::TimedOut << 0u << 1 << false
                                             << W::EnterAnswer;
    QTest::newRow("1000M 0x1c unanswered for 30 s") << true << "announce unanswered" << O::TimedOut << 0u << 1
                                                    << true << W::ReadyAnswer;
    QTest::newRow("1000M blocks unanswered") << true << "blocks unanswered" << O::TimedOut << 0u << 1 << true
                                             << W::BlockAnswer;
    QTest::newRow("1000M file lost") << true << "file lost" << O::FileUnreadable << 0u << 1 << true
                                     << W::BlockAnswer;
    QTest::newRow("1000M link cannot follow") << true << "link failed" << O::LinkFailed << 0u << 1 << true
                                              << W::EnterAnswer;
    // The 24G boot loader has no leave command.
    QTest::newRow("24G success") << false << "success" << O::Succeeded << 0u << 0 << true << W::FinishAnswer;
    QTest::newRow("24G radar failure") << false << "radar failure" << O::RadarFailed << 0u << 0 << true
                                       << W::FinishAnswer;
    QTest::newRow("24G lost end answer") << false << "result unknown" << O::ResultUnknown << 0u << 0 << true
                                         << W::FinishAnswer;
    QTest::newRow("24G refused, status 3") << false << "refused" << O::Refused << 3u << 0 << false
                                           << W::BootLoaderAnswer;
    QTest::newRow("24G boot loader silent for 10 s") << false << "boot loader silent" << O::TimedOut << 0u << 0
                                                     << true << W::BootLoaderAnswer;
    QTest::newRow("24G blocks unanswered") << false << "blocks unanswered" << O::TimedOut << 0u << 0 << true
                                           << W::BlockAnswer;
    QTest::newRow("24G file lost") << false << "file lost" << O::FileUnreadable << 0u << 0 << true
                                   << W::BlockAnswer;
    QTest::newRow("24G link cannot follow") << false << "link failed" << O::LinkFailed << 0u << 0 << true
                                            << W::BootLoaderAnswer;
}

// Every ending lets the radar go and brings the link back to the user's rate
// if it was moved, before it is reported; no timer is left running.
void TestFirmwareUpdate::endings()
{
    QFETCH(bool, radar1000m);
    QFETCH(QString, ending);
    QFETCH(FirmwareOutcome, outcome);
    QFETCH(quint32, status);
    QFETCH(int, leaves);
    QFETCH(bool, rateBack);
    QFETCH(FirmwareWait, awaited);

    Bench bench(radar1000m);
    // The order of the last frames and the link request.
    QStringList order;
    // The spies cannot show the order between different signals, so these lambdas record the
    // sends, the rate request and finished in one list.
    connect(&bench.update, &FirmwareUpdate::sendFrame, this,
            [&order](const QByteArray &frame) { order << kind(frame); });
    connect(&bench.update, &FirmwareUpdate::userRateRequested, this, [&order] { order << "user rate"; });
    connect(&bench.update, &FirmwareUpdate::finished, this, [&order] { order << "finished"; });

    driveTo(bench, radar1000m, ending);
    // A failing QCOMPARE inside driveTo returns only from driveTo, so this check stops the test
    // before it reads a half-driven update.
    if (QTest::currentTestFailed())
        return;
    // Some endings arm the 5 ms pause before the last leave; until it fires, the update still runs
    // and nothing is reported, so it is fired once here.
    if (bench.update.pauseTimer.isActive()) {
        QCOMPARE(bench.update.pauseTimer.interval(), 5);
        QVERIFY(bench.finished.isEmpty());
        QVERIFY(bench.update.isRunning());
        fire(bench.update.pauseTimer);
    }

    QCOMPARE(bench.finished.size(), 1);
    QCOMPARE(bench.finished.first().at(0).value<FirmwareOutcome>(), outcome);
    QCOMPARE(bench.finished.first().at(1).toUInt(), status);
    QCOMPARE(bench.update.awaited(), awaited);
    QStringList tail;
    for (int leave = 0; leave < leaves; ++leave)
        tail << "leave";
    if (rateBack)
        tail << "user rate";
    tail << "finished";
    // For 1000M success the tail is leave, leave, user rate, finished; for a 24G refusal it is
    // only finished.
    QCOMPARE(order.mid(order.size() - tail.size()), tail);
    QCOMPARE(order.count(QStringLiteral("leave")), leaves);
    QCOMPARE(bench.userRate.size(), rateBack ? 1 : 0);
    QCOMPARE(bench.update.state(), State::Idle);
    QVERIFY(!bench.update.isRunning());
    // A timer left running would later fire into an idle update.
    for (QTimer *timer : {&bench.update.enterTimer, &bench.update.waitTimer, &bench.update.transferTimer,
                          &bench.update.pauseTimer})
        QVERIFY(!timer->isActive());

    // Whatever arrives afterwards moves nothing.
    const int sentBefore = bench.sent.size();
    // An enter answer, a block request and a transfer tick arriving after the ending must send
    // nothing and report no second outcome.
    bench.update.enterAnswered(0);
    bench.update.handleReply(radar1000m ? wantBlockOne : reply24g(1, 1));
    fire(bench.update.transferTimer);
    QCOMPARE(bench.sent.size(), sentBefore);
    QCOMPARE(bench.finished.size(), 1);
}

void TestFirmwareUpdate::driveTo(Bench &bench, bool radar1000m, const QString &ending)
{
    FirmwareUpdate &update = bench.update;
    if (ending == QLatin1String("link failed")) {
        // The link failure is called from inside the rate request's emission, so it happens before
        // begin's chain returns.
        connect(&update, &FirmwareUpdate::bootLoaderRateRequested, this, [&update] { update.linkFailed(); });
    }
    update.begin();
    update.fileChosen(firmwarePath);
    QCOMPARE(bench.sentKinds(), QStringList{"enter"});
    QVERIFY(update.awaitsReply());
    if (ending == QLatin1String("refused")) {
        // The enter answer's status 3 is the refusal; no rate change follows, matching rateBack
        // false in the table.
        update.enterAnswered(3);
        return;
    }

    if (radar1000m) {
        QCOMPARE(update.awaited(), FirmwareWait::EnterAnswer);
        if (ending == QLatin1String("no enter answer")) {
            // Four enter resends and then the wait timer's expiry give TimedOut without any enter
            // answer.
            for (int second = 1; second <= 4; ++second)
                fire(update.enterTimer);
            fire(update.waitTimer);
            return;
        }
        update.enterAnswered(0);
        QCOMPARE(bench.bootLoaderRate.size(), 1);
        QCOMPARE(bench.bootLoaderRate.first().first().toInt(), 921600);
        if (ending == QLatin1String("link failed"))
            return;
        QCOMPARE(update.state(), State::Transferring);
        QCOMPARE(update.awaited(), FirmwareWait::ReadyAnswer);
        if (ending == QLatin1String("announce unanswered")) {
            // The ready answer has not come 30 s into the transfer, so one tick at 30000 ms ends
            // it.
            bench.now = 30000;
            fire(update.transferTimer);
            return;
        }
        // Ticks at 3000 and 3500 ms are expected to have sent the info and announce frames, in
        // that order, after the enter frame.
        bench.now = 3000;
        fire(update.transferTimer);
        bench.now = 3500;
        fire(update.transferTimer);
        QCOMPARE(bench.sentKinds().mid(1), (QStringList{"info", "announce"}));
        bench.now = 3510;
        update.handleReply(readyTwo);
        // The radar's ready answer makes the update send its first block frame, named by its
        // 248-byte length.
        QCOMPARE(bench.sentKinds().last(), QStringLiteral("248 bytes"));
        if (ending == QLatin1String("blocks unanswered")) {
            // 13510 is 3510 + 10000, ten seconds after the last reply with no block request in
            // between.
            bench.now = 13510;
            fire(update.transferTimer);
            return;
        }
        if (ending == QLatin1String("file lost")) {
            // Removing the file before the next block request makes the read fail, which ends the
            // update with FileUnreadable.
            QVERIFY(QFile::remove(firmwarePath));
            update.handleReply(wantBlockOne);
            return;
        }
        update.handleReply(wantBlockOne);
        update.handleReply(wantBlockTwo);
        QCOMPARE(bench.sentKinds().last(), QStringLiteral("finish"));
        if (ending == QLatin1String("finish unanswered")) {
            bench.now = 13510;
            fire(update.transferTimer);
            return;
        }
        if (ending == QLatin1String("result unknown")) {
            // A tick at 5600 ms resends the finish frame; after that resend, the failure answer
            // below is expected to give ResultUnknown, not RadarFailed.
            bench.now = 5600;
            fire(update.transferTimer);
            QCOMPARE(bench.sentKinds().last(), QStringLiteral("finish"));
        }
        // Only the success ending answers with finishedOk; every other ending that reaches here
        // sends the failure answer.
        update.handleReply(ending == QLatin1String("success") ? finishedOk : finishedFailed);
        return;
    }

    // On 24G the enter frame is not resent; the single 1000 ms shot moves the link to 460800
    // instead of waiting for an answer.
    QCOMPARE(update.enterTimer.interval(), 1000);
    QVERIFY(update.enterTimer.isSingleShot());
    fire(update.enterTimer);
    QCOMPARE(bench.bootLoaderRate.size(), 1);
    QCOMPARE(bench.bootLoaderRate.first().first().toInt(), 460800);
    if (ending == QLatin1String("link failed"))
        return;
    QCOMPARE(update.state(), State::AwaitingBootLoader);
    QCOMPARE(update.waitTimer.interval(), 10000);
    if (ending == QLatin1String("boot loader silent")) {
        // Ten seconds without a boot loader answer ends the update with TimedOut.
        fire(update.waitTimer);
        return;
    }
    update.bootLoaderAnswered();
    QCOMPARE(bench.sentKinds().last(), QStringLiteral("start"));
    QCOMPARE(update.awaited(), FirmwareWait::BlockAnswer);
    if (ending == QLatin1String("blocks unanswered")) {
        // No block request by 10000 ms ends the transfer with TimedOut.
        bench.now = 10000;
        fire(update.transferTimer);
        return;
    }
    bench.now = 10;
    // A status 1 reply asks for a block by the value; the values 0 to 4 step through the 241-byte
    // file as 64-byte blocks and then reach FinishAnswer.
    update.handleReply(reply24g(1, 0));
    if (ending == QLatin1String("file lost")) {
        QVERIFY(QFile::remove(firmwarePath));
        update.handleReply(reply24g(1, 1));
        return;
    }
    for (quint16 index = 1; index <= 4; ++index)
        update.handleReply(reply24g(1, index));
    QCOMPARE(update.awaited(), FirmwareWait::FinishAnswer);
    if (ending == QLatin1String("result unknown")) {
        // The tick at 2010 ms resends the 20-byte closing frame, so the answer that follows cannot
        // show which copy it answers.
        bench.now = 2010;
        fire(update.transferTimer);
        QCOMPARE(bench.sent.last().first().toByteArray().size(), 20);
    }
    // A status 2 reply ends the transfer; the value 0 means success, and the value 1 gives the
    // failure the table expects.
    update.handleReply(reply24g(2, ending == QLatin1String("success") ? 0 : 1));
}

void TestFirmwareUpdate::enterResentEverySecond()
{
    Bench bench(true);
    bench.update.begin();
    bench.update.fileChosen(firmwarePath);
    // On 1000M the enter frame repeats every second until answered, and the 5000 ms wait ends the
    // attempt if no answer comes.
    QCOMPARE(bench.update.enterTimer.interval(), 1000);
    QVERIFY(!bench.update.enterTimer.isSingleShot());
    QCOMPARE(bench.update.waitTimer.interval(), 5000);
    for (int second = 1; second <= 4; ++second)
        fire(bench.update.enterTimer);
    // The first enter frame is sent when the file is chosen, and four timer fires add four
    // resends, for five in all.
    QCOMPARE(bench.sentKinds(), (QStringList{"enter", "enter", "enter", "enter", "enter"}));
    QVERIFY(bench.bootLoaderRate.isEmpty());

    // Its answer stops the resends and moves the link.
    bench.update.enterAnswered(0);
    QVERIFY(!bench.update.enterTimer.isActive());
    QVERIFY(!bench.update.waitTimer.isActive());
    QCOMPARE(bench.bootLoaderRate.size(), 1);
    // A second answer moves nothing more.
    bench.update.enterAnswered(0);
    QCOMPARE(bench.bootLoaderRate.size(), 1);
}

void TestFirmwareUpdate::firstReplyTimeFromTheEnterAnswer_data()
{
    QTest::addColumn<bool>("radar1000m");
    QTest::addColumn<qint64>("answerAfter"); // -1: no answer to the enter frame
    QTest::addColumn<int>("enterResends");
    QTest::addColumn<int>("firstWait");      // of the first frame of the transfer

    // 24G: the start frame waits 40 + 4 x 20 ms after a 40 ms acknowledgement,
    // the radar's 2 s without one.
    QTest::newRow("24G, 0x16 acknowledged after 40 ms") << false << qint64(40) << 0 << 120;
    QTest::newRow("24G, 0x16 not acknowledged") << false << qint64(-1) << 0 << 2000;
    // 1000M: block 0 waits for the estimate of the 0x1B answer and the 0x1C
    // answer (10 ms): mean 45, deviation 28.75.
    QTest::newRow("1000M, 0x1b answered after 50 ms") << true << qint64(50) << 0 << 160;
    // An answer to a resent 0x1B may answer the first copy: only the 0x1C one counts.
    QTest::newRow("1000M, 0x1b answered after a resend") << true << qint64(1050) << 1 << 30;
}

void TestFirmwareUpdate::firstReplyTimeFromTheEnterAnswer()
{
    QFETCH(bool, radar1000m);
    QFETCH(qint64, answerAfter);
    QFETCH(int, enterResends);
    QFETCH(int, firstWait);

    Bench bench(radar1000m);
    bench.update.begin();
    bench.update.fileChosen(firmwarePath);
    for (int resend = 1; resend <= enterResends; ++resend) {
        // Each resend happens at a whole second, so an answer at 1050 ms comes after the one
        // resend at 1000 ms.
        bench.now = resend * 1000;
        fire(bench.update.enterTimer);
    }
    if (answerAfter >= 0) {
        bench.now = answerAfter;
        bench.update.enterAnswered(0);
    }
    if (radar1000m) {
        // The transfer ticks are placed relative to the enter answer, so only that moment changes
        // between the rows.
        const qint64 start = bench.now;
        bench.now = start + 3000;
        fire(bench.update.transferTimer);
        bench.now = start + 3500;
        fire(bench.update.transferTimer);
        bench.now = start + 3510;
        bench.update.handleReply(readyTwo);
    } else {
        // On 24G the single-shot enter timer moves the link, and the boot loader answers at 1500
        // ms.
        fire(bench.update.enterTimer);
        bench.now = 1500;
        bench.update.bootLoaderAnswered();
    }
    // The interval the transfer timer holds for the first transfer frame is the wait being
    // checked.
    QCOMPARE(bench.update.transferTimer.interval(), firstWait);
}

void TestFirmwareUpdate::oneUpdateAtATime()
{
    Bench bench(true);
    bench.update.begin();
    bench.update.fileChosen(firmwarePath);
    bench.update.enterAnswered(0);

    // A begin during a transfer opens no second chooser and leaves the state alone; a stray
    // fileChosen sends no second enter frame.
    bench.update.begin();
    QCOMPARE(bench.chooser.size(), 1);
    QCOMPARE(bench.update.state(), State::Transferring);
    bench.update.fileChosen(firmwarePath);
    QCOMPARE(bench.sentKinds(), QStringList{"enter"});
}

// A radar that sits in its boot loader (a transfer that broke off) is offered
// the file at its answer; the file goes to the boot loader at once, on the
// link as the user set it. After a declined offer its answers are only told.
void TestFirmwareUpdate::bootLoaderOfferGoesStraightToTheTransfer()
{
    Bench bench(false);
    QSignalSpy waiting(&bench.update, &FirmwareUpdate::waitingInBootLoader);

    bench.update.bootLoaderAnswered();
    QCOMPARE(bench.chooser.size(), 1);
    QCOMPARE(bench.update.state(), State::Idle);
    QVERIFY(!bench.update.isRunning());
    bench.update.fileChoiceCancelled();
    QCOMPARE(bench.cancelled.size(), 1);
    // After a declined offer, the next boot loader answer opens no chooser and is only reported
    // through waitingInBootLoader.
    bench.update.bootLoaderAnswered();
    QCOMPARE(bench.chooser.size(), 1);
    QCOMPARE(waiting.size(), 1);

    // The update button clears the refusal; an offer taken up starts the transfer.
    bench.update.begin();
    bench.update.fileChoiceCancelled();
    bench.update.bootLoaderAnswered();
    // Three choosers in all: the first offer, the one opened by begin, and the offer after begin
    // cleared the refusal.
    QCOMPARE(bench.chooser.size(), 3);
    bench.update.fileChosen(firmwarePath);
    // The offer skips the enter frame and the rate change; the link stays at the user's rate, so
    // success requests no user rate.
    QCOMPARE(bench.sentKinds(), QStringList{"start"});
    QCOMPARE(bench.update.state(), State::Transferring);
    QVERIFY(bench.bootLoaderRate.isEmpty());

    bench.update.handleReply(reply24g(2, 0));
    QCOMPARE(bench.finished.size(), 1);
    QCOMPARE(bench.finished.first().first().value<FirmwareOutcome>(), FirmwareOutcome::Succeeded);
    QVERIFY(bench.userRate.isEmpty());
}

void TestFirmwareUpdate::repliesTakenOnlyWhileAwaited()
{
    Bench bench(true);
    // Nothing is awaited while idle or while the chooser is open; awaitsReply turns true only once
    // the enter frame has gone out.
    QVERIFY(!bench.update.awaitsReply());
    bench.update.begin();
    QVERIFY(!bench.update.awaitsReply());
    // Replies before the file was chosen move nothing.
    bench.update.enterAnswered(0);
    bench.update.handleReply(readyTwo);
    QVERIFY(bench.sent.isEmpty());
    QVERIFY(bench.bootLoaderRate.isEmpty());
    bench.update.fileChosen(firmwarePath);
    QVERIFY(bench.update.awaitsReply());
    bench.update.enterAnswered(0);
    // The enter answer moves the wait on to the next reply, so the update keeps awaiting one.
    QVERIFY(bench.update.awaitsReply());
}

// Runs the tests without a GUI application; the moc include is needed because the Q_OBJECT class
// is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestFirmwareUpdate)
#include "tst_firmwareupdate.moc"
