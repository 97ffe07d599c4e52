/*
 * Runs the 1000M form's firmware update with the test playing the radar on the master side of a
 * PtyPair, while the form holds the slave path. ScriptedPrompts answers the yes/no, password and
 * file prompts. Traffic records the frames the form writes and the texts it reports. Radar answers
 * go in through form.receiveData. The update's clock reads a local variable and its timers are
 * fired by hand, so every time-out and resend happens at a chosen moment instead of after real
 * waiting. Each ending is then checked by its report, its leave frames on the line, the port's
 * rate and the boxes shown.
 */
#include "formtesthelpers.h"
#include "englishtranslation.h"
#include "model1form.h"
#include "ptypair.h"
#include "scriptedprompts.h"
#include "testfile.h"

#include <QFile>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using Prompt = ScriptedPrompts::Prompt;
// Lets Prompt sit inside a QVariant, so endings_data can hand QList<Prompt> to QFETCH and QCOMPARE
// can compare whole prompts.
Q_DECLARE_METATYPE(ScriptedPrompts::Prompt)

namespace {

// Frames of the 1000M update, sums worked out by hand.
const QByteArray kEnterFrame = hex("5156 1b 0e 00 5aa5817e 9669c33c cc");
const QByteArray kLeaveFrame = hex("5156 1f 06 00 cc");
const QByteArray kFinishFrame = hex("5156 1e 06 00 cb");
const QByteArray kEntered = hex("5156 1b 0a 00 00000000 cc");
const QByteArray kRefused = hex("5156 1b 0a 00 03000000 cf");
const QByteArray kReadyTwo = hex("5156 1c 0a 00 02000000 cf");
const QByteArray kWantBlockOne = hex("5156 1d 0a 00 01000000 cf");
const QByteArray kWantBlockTwo = hex("5156 1d 0a 00 02000000 d0");
const QByteArray kFinishedOk = hex("5156 1e 0a 00 00000000 cf");
const QByteArray kFinishedFailed = hex("5156 1e 0a 00 01000000 d0");
// Radar information of the new firmware: model 5, version 1.4.3.
const QByteArray kRadarInfo = hex("5156 70 0e 00 05 010403 01 00 01 14 48");

// Emits the timer's timeout through the meta-object, so the connected slots run at once without
// waiting the interval; a QVERIFY failure here returns only from fire, and the calling test goes
// on.
void fire(QTimer &timer)
{
    QVERIFY(QMetaObject::invokeMethod(&timer, "timeout"));
}

} // namespace

// The 1000M form's update over a pseudo-terminal: the file first, 0x1B, the
// port at 921600 baud, and every ending with 0x1F and the port back at the
// user's rate.
class TestModel1FormUpdate : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void passwordAtEveryPress();
    void notOverCan();
    void endings_data();
    void endings();

private:
    // Held by the test object, so the firmware file written in initTestCase stays on disk for
    // every slot that follows.
    QTemporaryDir directory;
    QString firmwarePath;
};

void TestModel1FormUpdate::initTestCase()
{
    qRegisterMetaType<QCanBusFrame>();
    QVERIFY(directory.isValid());
    // 241 bytes: two blocks.
    firmwarePath = directory.filePath(QStringLiteral("radar.mtp"));
    QVERIFY(writeTestFile(firmwarePath, QByteArray(241, '\x5a')));
}

void TestModel1FormUpdate::passwordAtEveryPress()
{
    PtyPair pty;
    Model1Form form;
    ScriptedPrompts prompts;
    form.setUserPrompts(&prompts);
    QVERIFY(connectSerial(form, pty.slavePath()));
    Traffic traffic(&form);
    auto *update = formWidget<QPushButton>(form, "pushButtonUpdate");

    // Three presses, each answered yes with a password; the first password is wrong, so that press
    // ends at a warning and never reaches the file chooser.
    prompts.yesNoAnswers = {true, true, true};
    prompts.passwordAnswers = {QStringLiteral("1234"), QStringLiteral("2753"), QStringLiteral("2753")};
    update->click();
    QCOMPARE(prompts.prompts.last().kind, QStringLiteral("warning"));
    update->click();
    QCOMPARE(prompts.prompts.last(),
             (Prompt{QStringLiteral("file"), QStringLiteral("选择升级文件"),
                     QStringLiteral("MTP (*.mtp);;HEX (*.hex);;File (*.*)")}));
    // Cancel sends nothing: the radar never heard of the update.
    prompts.cancelFileChoice();
    // Cancelling the file chooser must end before 0x1B, so the line stays empty and only the
    // cancel report appears.
    QVERIFY(traffic.serialFrames().isEmpty());
    QCOMPARE(traffic.reportTexts(), QStringList{QStringLiteral("升级取消!")});

    update->click();
    prompts.pickFile(firmwarePath);
    // After a file is chosen, the enter frame is the first and only frame on the line.
    QCOMPARE(traffic.serialFrames(), QList<QByteArray>{kEnterFrame});
    int passwordPrompts = 0;
    for (const Prompt &prompt : prompts.prompts)
        passwordPrompts += prompt.kind == QLatin1String("password");
    // One password prompt per press, including presses after a correct password, so the password
    // is not remembered between presses.
    QCOMPARE(passwordPrompts, 3);
}

void TestModel1FormUpdate::notOverCan()
{
    Model1Form form;
    ScriptedPrompts prompts;
    form.setUserPrompts(&prompts);
    // Over CAN the update is refused at the press, before any prompt or serial frame.
    form.useLink(LinkKind::Can);
    Traffic traffic(&form);
    formWidget<QPushButton>(form, "pushButtonUpdate")->click();
    QCOMPARE(traffic.reportTexts(), QStringList{QStringLiteral("CAN不支持此升级!")});
    QVERIFY(prompts.prompts.isEmpty());
    QVERIFY(traffic.serialFrames().isEmpty());
}

void TestModel1FormUpdate::endings_data()
{
    QTest::addColumn<QString>("ending");
    QTest::addColumn<QString>("report");
    QTest::addColumn<QList<Prompt>>("boxes");
    // Expected count of leave frames: two after success, one after every other ending.
    QTest::addColumn<int>("leaves");

    const auto box = [](const char *text) {
        return Prompt{QStringLiteral("information"), QStringLiteral("升级"), QString::fromUtf8(text)};
    };
    QTest::newRow("success") << "success" << QStringLiteral("升级成功!")
                             << QList<Prompt>{box("成功! 版本: 1.4.3")} << 2;
    QTest::newRow("radar reports failure") << "failure" << QStringLiteral("升级失败!") << QList<Prompt>{box("失败!")}
                                           << 1;
    QTest::newRow("finish answer lost, failure to the repeated 0x1e")
        << "unknown" << QStringLiteral("升级结果未知, 请检查版本!")
        << QList<Prompt>{box("升级结果未知, 请检查版本!")} << 1;
    QTest::newRow("radar refuses 0x1b with status 3") << "refused" << QStringLiteral("雷达拒绝升级(3)!")
                                                      << QList<Prompt>{} << 1;
    QTest::newRow("0x1b unanswered for 5 s") << "no answer" << QStringLiteral("升级超时!") << QList<Prompt>{} << 1;
    QTest::newRow("radar falls silent") << "silence" << QStringLiteral("升级超时!") << QList<Prompt>{} << 1;
}

void TestModel1FormUpdate::endings()
{
    QFETCH(QString, ending);
    QFETCH(QString, report);
    QFETCH(QList<Prompt>, boxes);
    QFETCH(int, leaves);

    PtyPair pty;
    Model1Form form;
    ScriptedPrompts prompts;
    form.setUserPrompts(&prompts);
    qint64 now = 0;
    FirmwareUpdate &update = form.radar.update;
    // The update reads time through this lambda, and now is captured by reference, so setting now
    // before a timer fires decides how much time the update believes has passed.
    update.setClock([&now] { return now; });
    QVERIFY(connectSerial(form, pty.slavePath()));
    Traffic traffic(&form);

    prompts.yesNoAnswers = {true};
    prompts.passwordAnswers = {QStringLiteral("2753")};
    formWidget<QPushButton>(form, "pushButtonUpdate")->click();
    prompts.pickFile(firmwarePath);
    // Waits until the enter frame has reached the master side before any answer is fed in.
    QCOMPARE(pty.readAtLeast(kEnterFrame.size()), kEnterFrame);
    // Keeps only the boxes shown after the ending for the comparison at the end.
    prompts.prompts.clear();

    if (ending == QLatin1String("refused")) {
        form.receiveData(kRefused);
    } else if (ending == QLatin1String("no answer")) {
        // Four enter-timer firings followed by the wait timer take the place of 0x1B going
        // unanswered; the ending is a time-out with one leave frame.
        for (int second = 1; second <= 4; ++second)
            fire(update.enterTimer);
        fire(update.waitTimer);
    } else {
        form.receiveData(kEntered);
        // The entered answer moves the line to 921600 baud while the port stays open.
        QCOMPARE(pty.baudRate(), 921600);
        QVERIFY(form.comForm.serialPort.isOpen());
        now = 3500;
        fire(update.transferTimer);
        fire(update.transferTimer);
        now = 3510;
        form.receiveData(kReadyTwo);
        if (ending == QLatin1String("silence")) {
            // Ten thousand clock units after the last answer with no block request, the next
            // transfer tick ends the update as a time-out.
            now = 13510;
            fire(update.transferTimer);
        } else {
            form.receiveData(kWantBlockOne);
            form.receiveData(kWantBlockTwo);
            // Once both blocks are requested, the finish frame goes out and the bar shows 100%.
            QCOMPARE(traffic.serialFrames().last(), kFinishFrame);
            QCOMPARE(formWidget<QProgressBar>(form, "progressBar")->text(), QStringLiteral("100%"));
            if (ending == QLatin1String("unknown")) {
                // At 5600 with no finish answer, the transfer tick sends the finish frame again; a
                // failure answer to that repeat gives the unknown result.
                now = 5600;
                fire(update.transferTimer);
                QCOMPARE(traffic.serialFrames().last(), kFinishFrame);
            }
            form.receiveData(ending == QLatin1String("success") ? kFinishedOk : kFinishedFailed);
            // The success ending completes only once the event loop runs, so QTRY_VERIFY spins it
            // until the update stops.
            if (ending == QLatin1String("success"))
                QTRY_VERIFY(!update.isRunning());
        }
    }

    QVERIFY(!update.isRunning());
    QCOMPARE(traffic.reportTexts().last(), report);
    QCOMPARE(traffic.serialFrames().count(kLeaveFrame), leaves);
    // The leave frames reached the line before the port went back.
    const QByteArray line = pty.read(200);
    // Both the recorded frames and the bytes on the line hold the same number of leave frames, and
    // the line ends with one, so nothing was written after the port changed back.
    QCOMPARE(line.count(kLeaveFrame), leaves);
    QVERIFY(line.endsWith(kLeaveFrame));
    QVERIFY(form.comForm.serialPort.isOpen());
    // The master side sees 115200 again, the same rate the form's port reports.
    QCOMPARE(pty.baudRate(), 115200);
    QCOMPARE(form.comForm.serialPort.baudRate(), 115200);

    // The new firmware's version completes the success box.
    form.receiveData(kRadarInfo);
    // The information sent after the ending changes only the success box, which waits for the new
    // version; every other ending's boxes must already match.
    QCOMPARE(prompts.prompts, boxes);
}

QTEST_MAIN(TestModel1FormUpdate)
#include "tst_model1formupdate.moc"
