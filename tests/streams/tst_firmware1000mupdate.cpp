/*
 * Tests FirmwareUpdate when it runs Firmware1000mProcedure. Each test steps the update by hand
 * with begin, enterAnswered, fileChosen, fileChoiceCancelled and handleReply. It then checks the
 * frames, rate requests, chooser filter and outcome the update emits, through QSignalSpy. Frames
 * are fixed byte arrays compared whole, and timers are fired through fire, so no test waits on
 * real time. init writes a fresh 241-byte file before every test, and startTransfer uses that file
 * to reach the transfer phase.
 */
#include "firmware1000mprocedure.h"
#include "firmwareupdate.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using State = FirmwareUpdate::State;

// Lets QVariant, and so QSignalSpy, hold the outcome that finished carries, so
// value<FirmwareOutcome>() can read it back; init registers it at run time as well.
Q_DECLARE_METATYPE(FirmwareOutcome)

namespace {

QByteArray hex(const char *text)
{
    // QByteArray::fromHex skips characters that are not hex digits, so the spaces only group the
    // fields for reading.
    return QByteArray::fromHex(text);
}

void fire(QTimer &timer)
{
    // Emits timeout synchronously, so the update's slot has run before fire returns; a failing
    // QVERIFY here returns only from this helper, not from the calling test.
    QVERIFY(QMetaObject::invokeMethod(&timer, "timeout", Qt::DirectConnection));
}

// Expected frames are compared whole against what sendFrame emitted, so any differing byte, the
// last one included, fails the comparison.
const QByteArray enterFrame = hex("5156 1b 0e 00 5aa5817e 9669c33c cc");
const QByteArray enterReply = hex("5156 1b 0a 00 00000000 cc");
const QByteArray leaveFrame = hex("5156 1f 06 00 cc");
const QByteArray finishFrame = hex("5156 1e 06 00 cb");
const QByteArray readyTwo = hex("5156 1c 0a 00 02000000 cf");
// Used where the count the radar reports must disagree with the two blocks of the test file.
const QByteArray readyThree = hex("5156 1c 0a 00 03000000 d0");
const QByteArray wantBlockOne = hex("5156 1d 0a 00 01000000 cf");
const QByteArray wantBlockTwo = hex("5156 1d 0a 00 02000000 d0");
const QByteArray finishedOk = hex("5156 1e 0a 00 00000000 cf");

QByteArray sentFrame(const QSignalSpy &spy, int index)
{
    // Returns the frame of the index-th sendFrame emission; the spy must already hold more than
    // index calls.
    return spy.at(index).first().toByteArray();
}

} // namespace

// Every private slot is a separate test, and init runs before each one, so no test depends on
// another's file or update.
class TestFirmware1000mUpdate : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void rateSwitchWaitsForTheEnterAnswer();
    void declinedFileLeavesUpdateMode();
    void successSendsLeaveTwiceBeforeTheLinkGoesBack();
    void countMismatchLeavesUpdateModeAndFails();
    void emptyFileLeavesUpdateMode();

private:
    // An update of a 241-byte file (two blocks) in its transfer phase.
    void startTransfer(FirmwareUpdate &update);

    // The directory lives as long as the test object; init rewrites radar.mtp inside it before
    // each test.
    QTemporaryDir dir;
    QString firmwarePath;
};

void TestFirmware1000mUpdate::init()
{
    qRegisterMetaType<FirmwareOutcome>();
    QVERIFY(dir.isValid());
    firmwarePath = dir.filePath(QStringLiteral("radar.mtp"));
    QFile file(firmwarePath);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // 241 bytes is one more than 240, so the file needs a second block holding a single byte.
    file.write(QByteArray(241, '\x5a'));
}

void TestFirmware1000mUpdate::startTransfer(FirmwareUpdate &update)
{
    // The order matters: the file is only taken once the enter answer has opened the chooser, and
    // the QCOMPARE failing returns only from this helper.
    update.begin();
    update.enterAnswered();
    update.fileChosen(firmwarePath);
    QCOMPARE(update.state(), State::Transferring);
}

void TestFirmware1000mUpdate::rateSwitchWaitsForTheEnterAnswer()
{
    FirmwareUpdate update(std::make_unique<Firmware1000mProcedure>());
    QSignalSpy sent(&update, &FirmwareUpdate::sendFrame);
    QSignalSpy rates(&update, &FirmwareUpdate::bootLoaderRateRequested);
    QSignalSpy chooser(&update, &FirmwareUpdate::fileChoiceRequested);

    // An answer before the update began moves nothing.
    update.enterAnswered();
    QVERIFY(rates.isEmpty());

    // begin sends the enter frame at once and arms no enter resend; the rate stays unchanged until
    // the radar answers.
    update.begin();
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sentFrame(sent, 0), enterFrame);
    QVERIFY(!update.enterTimer.isActive());
    QVERIFY(rates.isEmpty());

    update.enterAnswered();
    QCOMPARE(rates.size(), 1);
    // The boot loader rate is requested only after the answer, and the chooser opens in the same
    // step.
    QCOMPARE(rates.first().first().toInt(), 921600);
    QCOMPARE(chooser.size(), 1);
    QCOMPARE(chooser.first().first().toString(), QStringLiteral("MTP (*.mtp);;HEX (*.hex);;File (*.*)"));
    QCOMPARE(update.state(), State::ChoosingFile);

    // A repeated answer opens no second chooser.
    update.enterAnswered();
    QCOMPARE(chooser.size(), 1);
}

void TestFirmware1000mUpdate::declinedFileLeavesUpdateMode()
{
    FirmwareUpdate update(std::make_unique<Firmware1000mProcedure>());
    update.begin();
    update.enterAnswered();
    QSignalSpy sent(&update, &FirmwareUpdate::sendFrame);
    QSignalSpy userRate(&update, &FirmwareUpdate::userRateRequested);

    // Declining the file after the radar has entered update mode must send the leave frame and
    // restore the user's rate before the update goes idle.
    update.fileChoiceCancelled();
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sentFrame(sent, 0), leaveFrame);
    QCOMPARE(userRate.size(), 1);
    QCOMPARE(update.state(), State::Idle);
}

void TestFirmware1000mUpdate::successSendsLeaveTwiceBeforeTheLinkGoesBack()
{
    FirmwareUpdate update(std::make_unique<Firmware1000mProcedure>());
    startTransfer(update);
    QSignalSpy sent(&update, &FirmwareUpdate::sendFrame);
    QSignalSpy userRate(&update, &FirmwareUpdate::userRateRequested);
    QSignalSpy finished(&update, &FirmwareUpdate::finished);
    QSignalSpy progress(&update, &FirmwareUpdate::progressChanged);

    // The ready count matches the file's two blocks, so the first block request gives a single
    // progress report of 100.
    update.handleReply(readyTwo);
    update.handleReply(wantBlockOne);
    QCOMPARE(progress.size(), 1);
    QCOMPARE(progress.first().first().toInt(), 100);
    update.handleReply(wantBlockTwo);
    QCOMPARE(sentFrame(sent, sent.size() - 1), finishFrame);

    update.handleReply(finishedOk);
    QCOMPARE(sentFrame(sent, sent.size() - 1), leaveFrame);
    // After the finish answer, one leave frame goes out and the 5 ms pause defers the second
    // leave, the rate change and finished.
    QVERIFY(update.pauseTimer.isActive());
    QCOMPARE(update.pauseTimer.interval(), 5);
    QVERIFY(userRate.isEmpty());
    QVERIFY(finished.isEmpty());

    // Remembers the count so that only the frame sent by the pause is checked.
    const int before = sent.size();
    fire(update.pauseTimer);
    QCOMPARE(sent.size(), before + 1);
    QCOMPARE(sentFrame(sent, before), leaveFrame);
    QCOMPARE(userRate.size(), 1);
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.first().first().value<FirmwareOutcome>(), FirmwareOutcome::Succeeded);
    QCOMPARE(update.state(), State::Idle);
}

void TestFirmware1000mUpdate::countMismatchLeavesUpdateModeAndFails()
{
    FirmwareUpdate update(std::make_unique<Firmware1000mProcedure>());
    startTransfer(update);
    QSignalSpy sent(&update, &FirmwareUpdate::sendFrame);
    QSignalSpy finished(&update, &FirmwareUpdate::finished);

    // A count of three against a two-block file ends the update with RadarFailed, and one leave
    // frame goes out.
    update.handleReply(readyThree);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sentFrame(sent, 0), leaveFrame);
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.first().first().value<FirmwareOutcome>(), FirmwareOutcome::RadarFailed);
    // The transfer's tick timer must be stopped as well, or a later tick could send more frames.
    QVERIFY(!update.tickTimer.isActive());
}

void TestFirmware1000mUpdate::emptyFileLeavesUpdateMode()
{
    const QString emptyPath = dir.filePath(QStringLiteral("empty.mtp"));
    QFile empty(emptyPath);
    QVERIFY(empty.open(QIODevice::WriteOnly));
    // An empty file is created; choosing it must still send the leave frame, because update mode
    // was already entered.
    empty.close();

    FirmwareUpdate update(std::make_unique<Firmware1000mProcedure>());
    update.begin();
    update.enterAnswered();
    QSignalSpy sent(&update, &FirmwareUpdate::sendFrame);
    QSignalSpy userRate(&update, &FirmwareUpdate::userRateRequested);
    QSignalSpy finished(&update, &FirmwareUpdate::finished);

    update.fileChosen(emptyPath);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sentFrame(sent, 0), leaveFrame);
    QCOMPARE(userRate.size(), 1);
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.first().first().value<FirmwareOutcome>(), FirmwareOutcome::FileEmpty);
    QCOMPARE(update.state(), State::Idle);
}

// Runs the tests without a GUI application; the moc include is needed because the Q_OBJECT class
// is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestFirmware1000mUpdate)
#include "tst_firmware1000mupdate.moc"
