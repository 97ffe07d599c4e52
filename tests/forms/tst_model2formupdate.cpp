#include "formtesthelpers.h"
#include "englishtranslation.h"
#include "firmwareupdateview.h"
#include "model2form.h"
#include "ptypair.h"
#include "scriptedprompts.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QFile>
#include <QProgressBar>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using Prompt = ScriptedPrompts::Prompt;
Q_DECLARE_METATYPE(ScriptedPrompts::Prompt)

namespace {

// The program's write guard, as it appears after the access flag of a write.
const QByteArray kGuard = QByteArray::fromHex("7E81A55AC33C9669");

// Command 0x15 as the form writes it: 4B 4C 15 length(LE) 00 00 01, the write
// guard, the transfer payload, the sum of all bytes before it.
QByteArray updateFrame(const QByteArray &payload)
{
    const int length = 17 + payload.size();
    QByteArray frame = hex("4B4C15");
    frame.append(char(length & 0xFF));
    frame.append(char(length >> 8));
    frame.append(hex("000001"));
    frame.append(kGuard);
    frame.append(payload);
    frame.append(char(byteSum(frame)));
    return frame;
}

// Worked out by hand: 4B+4C+15+12+01 = BF, the guard bytes sum to FC, BF+FC = 1BB.
const QByteArray kStartFrame = hex("4B4C 15 1200 0000 01 7E81A55AC33C9669 00 BB");
// 4B+4C+16+11+01 = BF, with the guard 1BB.
const QByteArray kEnterUpdateFrame = hex("4B4C 16 1100 0000 01 7E81A55AC33C9669 BB");
// The radar's acknowledgement of 0x16 with status 3: it refuses the update.
const QByteArray kEnterRefused = hex("4B4C 16 0B00 000000 0300 BB");

const Prompt kChooser{QStringLiteral("file"), QString(),
                      QStringLiteral("VDP文件 (*.vdp);;HEX文件 (*.hex);;所有文件 (*)")};

// The radar's 0x15 replies (12 bytes): status 1 asks for the block of a 16-bit
// index, status 2 ends with a result byte.
QByteArray updateReply(quint8 status, quint8 value1, quint8 value2)
{
    QByteArray payload;
    payload.append(char(status));
    payload.append(char(value1));
    payload.append(char(value2));
    return radarFrame(0x15, payload);
}

QByteArray blockRequest(quint16 index)
{
    return updateReply(1, quint8(index & 0xFF), quint8(index >> 8));
}

QByteArray finished(quint8 result)
{
    return updateReply(2, result, 0);
}

// A device-information reply: device type 22 and the four version bytes.
QByteArray deviceInfo(const QByteArray &version)
{
    return radarFrame(0x0B, hex("1600") + version);
}

const QByteArray kBootLoaderAnswer = deviceInfo(hex("0A000001"));

// Bytes that differ from block to block and within each block.
QByteArray firmwareBytes(int size)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 31 + i / 64 + 1) & 0xFF);
    return bytes;
}

// Record of block index with its valid bytes; the rest of the 64-byte area is
// what the previous block left in it.
QByteArray blockPayload(quint16 index, const QByteArray &area, int valid)
{
    QByteArray payload(1, 1);
    payload.append(char(index & 0xFF));
    payload.append(char(index >> 8));
    payload.append(char(valid));
    payload.append(area);
    payload.append(char(byteSum(area.left(valid))));
    return payload;
}

void fire(QTimer &timer)
{
    QVERIFY(QMetaObject::invokeMethod(&timer, "timeout"));
}

// A 24G form on a pseudo-terminal at 115200 baud whose boxes and file chooser
// answer from a script, and whose update runs on the test's clock.
struct UpdateBench
{
    UpdateBench()
    {
        form.setUserPrompts(&prompts);
        form.radar.update.setClock([this] { return now; });
        connected = pty.isValid() && connectSerial(form, pty.slavePath());
    }

    void press() { formWidget<QPushButton>(form, "pushButtonUpdate")->click(); }

    // Yes and the right password, as a user starting the update would answer.
    void pressUpdate()
    {
        prompts.yesNoAnswers = {true};
        prompts.passwordAnswers = {QStringLiteral("2753")};
        press();
    }

    // From the button to the start frame: the file, the enter command, the
    // port's move a second later and the boot loader's answer.
    void startTransfer(const QString &file)
    {
        pressUpdate();
        prompts.pickFile(file);
        fire(form.radar.update.enterTimer);
        form.receiveData(kBootLoaderAnswer);
    }

    QProgressBar *progressBar() { return formWidget<QProgressBar>(form, "progressBar"); }
    int comBaud() const { return form.comForm.serialPort.baudRate(); }

    PtyPair pty;
    ScriptedPrompts prompts;
    Model2Form form;
    qint64 now = 0;
    Traffic traffic{&form};
    QSignalSpy comReports{&form.comForm, &ComForm::reportMessage};
    bool connected = false;
};

} // namespace

// The 24G firmware update as the form runs it: the refusals at the button, the
// confirmation, the file, the boot loader's answer, the block frames, resends
// and every ending of a transfer, with the port back at the user's rate.
class TestModel2FormUpdate : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void confirmation_data();
    void confirmation();
    void passwordAskedOncePerRun();
    void refusedAtTheButton_data();
    void refusedAtTheButton();
    void fileBeforeTheRadar();
    void bootLoaderAnswerOffersTheFile();
    void refusedFiles_data();
    void refusedFiles();
    void fileGoneDuringTransfer();
    void blockRequestsGetTheirBlocks();
    void silentRadarGetsResendsThenTimeOut_data();
    void silentRadarGetsResendsThenTimeOut();
    void endingsLeaveThePortAsTheUserSetIt_data();
    void endingsLeaveThePortAsTheUserSetIt();
    void portThatCannotFollowEndsTheUpdate();
    void successShowsTheNewVersion_data();
    void successShowsTheNewVersion();
    void overTcpNoSerialPortIsTouched();
    void otherTcpClientsDoNotMoveTheTransfer();
    void englishTexts();

private:
    // A firmware file of size bytes in a directory of the test.
    QString firmwareFile(int size);

    QTemporaryDir directory;
};

void TestModel2FormUpdate::initTestCase()
{
    qRegisterMetaType<QCanBusFrame>();
    QVERIFY(directory.isValid());
}

QString TestModel2FormUpdate::firmwareFile(int size)
{
    const QString path = directory.filePath(QStringLiteral("firmware-%1.vdp").arg(size));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(firmwareBytes(size)) != size)
        return QString();
    return path;
}

void TestModel2FormUpdate::confirmation_data()
{
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QString>("password"); // a null string cancels the input
    QTest::addColumn<QList<Prompt>>("expectedPrompts");

    const Prompt question{QStringLiteral("question"), QStringLiteral("是否升级"), QStringLiteral("升级")};
    const Prompt password{QStringLiteral("password"), QStringLiteral("密码验证"), QStringLiteral("请输入密码:")};
    const Prompt wrong{QStringLiteral("warning"), QStringLiteral("错误"), QStringLiteral("密码错误！")};
    const Prompt right{QStringLiteral("information"), QStringLiteral("成功"), QStringLiteral("密码正确！")};

    QTest::newRow("No") << false << QString() << QList<Prompt>{question};
    QTest::newRow("password cancelled") << true << QString() << QList<Prompt>{question, password};
    QTest::newRow("password blank") << true << QStringLiteral("  ") << QList<Prompt>{question, password};
    QTest::newRow("password wrong") << true << QStringLiteral("2754") << QList<Prompt>{question, password, wrong};
    QTest::newRow("password right") << true << QStringLiteral("2753")
                                    << QList<Prompt>{question, password, right, kChooser};
}

// The right password opens the chooser; nothing goes to the radar before a file.
void TestModel2FormUpdate::confirmation()
{
    QFETCH(bool, yes);
    QFETCH(QString, password);
    QFETCH(QList<Prompt>, expectedPrompts);

    UpdateBench bench;
    QVERIFY(bench.connected);
    bench.prompts.yesNoAnswers = {yes};
    bench.prompts.passwordAnswers = {password.isNull() ? std::nullopt : std::optional<QString>(password)};
    bench.press();

    QCOMPARE(bench.prompts.prompts, expectedPrompts);
    QVERIFY(bench.traffic.serialFrames().isEmpty());
    QVERIFY(bench.traffic.reportTexts().isEmpty());
    QCOMPARE(bench.prompts.fileChooserOpen, expectedPrompts.contains(kChooser));
    // Nothing of the update goes out on CAN.
    QVERIFY(bench.traffic.canFrames().isEmpty());
}

void TestModel2FormUpdate::passwordAskedOncePerRun()
{
    UpdateBench bench;
    QVERIFY(bench.connected);
    bench.pressUpdate();
    bench.prompts.cancelFileChoice();
    QCOMPARE(bench.traffic.reportTexts(), QStringList{QStringLiteral("升级取消!")});
    QVERIFY(bench.traffic.serialFrames().isEmpty());

    bench.prompts.prompts.clear();
    bench.prompts.yesNoAnswers = {true};
    bench.press();
    QCOMPARE(bench.prompts.prompts,
             (QList<Prompt>{{QStringLiteral("question"), QStringLiteral("是否升级"), QStringLiteral("升级")}, kChooser}));
    bench.prompts.cancelFileChoice();

    // No still opens nothing once the password is known.
    bench.prompts.prompts.clear();
    bench.prompts.yesNoAnswers = {false};
    bench.press();
    QCOMPARE(bench.prompts.prompts.size(), 1);
    QVERIFY(!bench.prompts.fileChooserOpen);
}

void TestModel2FormUpdate::refusedAtTheButton_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("report");

    QTest::newRow("serial link closed") << "closed" << QStringLiteral("未连接!");
    QTest::newRow("CAN link") << "can" << QStringLiteral("CAN不支持此升级!");
    QTest::newRow("file chooser open") << "choosing" << QStringLiteral("升级进行中!");
    QTest::newRow("transfer running") << "transferring" << QStringLiteral("升级进行中!");
}

// One update at a time, on an open byte-stream link: otherwise the button says
// why, asks nothing and sends nothing.
void TestModel2FormUpdate::refusedAtTheButton()
{
    QFETCH(QString, situation);
    QFETCH(QString, report);

    UpdateBench bench;
    QVERIFY(bench.connected);
    if (situation == QLatin1String("closed"))
        bench.form.comForm.closeCom();
    else if (situation == QLatin1String("can"))
        bench.form.useLink(LinkKind::Can);
    else if (situation == QLatin1String("choosing"))
        bench.pressUpdate();
    else
        bench.startTransfer(firmwareFile(130));
    const int promptsBefore = bench.prompts.prompts.size();
    const QList<QByteArray> sentBefore = bench.traffic.serialFrames();
    bench.traffic.clear();

    bench.pressUpdate();
    QCOMPARE(bench.traffic.reportTexts(), QStringList{report});
    QCOMPARE(bench.prompts.prompts.size(), promptsBefore);
    QVERIFY(bench.traffic.serialFrames().isEmpty());
    QVERIFY(bench.traffic.canFrames().isEmpty());
    QCOMPARE(bench.form.radar.update.state(),
             situation == QLatin1String("choosing") ? FirmwareUpdate::State::ChoosingFile
             : situation == QLatin1String("transferring") ? FirmwareUpdate::State::Transferring
                                                           : FirmwareUpdate::State::Idle);
    // A running transfer still takes its replies.
    if (situation == QLatin1String("transferring")) {
        QCOMPARE(sentBefore.last(), kStartFrame);
        bench.form.receiveData(blockRequest(0));
        QCOMPARE(bench.traffic.serialFrames().size(), 1);
    }
}

// The enter command goes out only after the file was chosen, and the port
// follows the boot loader a second later.
void TestModel2FormUpdate::fileBeforeTheRadar()
{
    UpdateBench bench;
    QVERIFY(bench.connected);
    bench.pressUpdate();
    QVERIFY(bench.traffic.serialFrames().isEmpty());
    QCOMPARE(bench.pty.baudRate(), 115200);

    bench.prompts.pickFile(firmwareFile(130));
    QCOMPARE(bench.traffic.serialFrames(), QList<QByteArray>{kEnterUpdateFrame});
    QCOMPARE(bench.pty.readAtLeast(kEnterUpdateFrame.size()), kEnterUpdateFrame);
    QCOMPARE(bench.traffic.reportTexts(), QStringList{QStringLiteral("等待进入升级模式!")});
    QVERIFY(bench.form.radar.update.enterTimer.isSingleShot());
    QCOMPARE(bench.form.radar.update.enterTimer.interval(), 1000);

    LogCapture debug;
    QTRY_VERIFY(!bench.form.radar.update.enterTimer.isActive());
    QVERIFY(bench.form.comForm.serialPort.isOpen());
    QCOMPARE(bench.pty.baudRate(), 460800);
    QVERIFY(debug.contains(
        QStringLiteral("Open Com Success: \"%1\"").arg(bench.form.comForm.serialPort.portName())));
    // The page keeps the user's rate for the reopening after the update.
    QCOMPARE(bench.form.comForm.findChild<QComboBox *>(QStringLiteral("comboBoxComPortBaud"))->currentText(),
             QStringLiteral("115200"));
    QVERIFY(bench.form.radar.update.waitTimer.isActive());
    QCOMPARE(bench.form.radar.update.waitTimer.interval(), 10000);

    // The boot loader's answer starts the transfer; the chooser stays shut.
    bench.form.receiveData(kBootLoaderAnswer);
    QCOMPARE(bench.traffic.serialFrames().last(), kStartFrame);
    QCOMPARE(bench.prompts.prompts.count(kChooser), 1);
}

// A radar that sits in its boot loader is offered the file at its answer; the
// file goes straight to the boot loader on the link as the user set it.
void TestModel2FormUpdate::bootLoaderAnswerOffersTheFile()
{
    UpdateBench bench;
    QVERIFY(bench.connected);

    // The radar's own firmware does not open the chooser, its boot loader does
    // (first version byte 10 or 11), once: further answers while the user
    // chooses leave the chooser alone.
    bench.form.receiveData(deviceInfo(hex("02010005")));
    QVERIFY(bench.prompts.prompts.isEmpty());
    LogCapture debug;
    bench.form.receiveData(kBootLoaderAnswer);
    QCOMPARE(bench.prompts.prompts, QList<Prompt>{kChooser});
    QVERIFY(debug.containsStart(QStringLiteral("Enter Radar Update Mode.")));
    QVERIFY(debug.contains(QStringLiteral("Open Window MSG: \"4b 4c 0b 0f 00 00 00 00 16 00 0a 00 00 01 d2\"")));
    bench.form.receiveData(deviceInfo(hex("0B020304")));
    QCOMPARE(bench.prompts.prompts.size(), 1);

    // A cancelled choice stays cancelled: the answers only say where the radar waits.
    bench.prompts.cancelFileChoice();
    QCOMPARE(bench.traffic.reportTexts(), QStringList{QStringLiteral("升级取消!")});
    QVERIFY(bench.traffic.serialFrames().isEmpty());
    bench.form.receiveData(kBootLoaderAnswer);
    QCOMPARE(bench.prompts.prompts.size(), 1);
    QCOMPARE(bench.traffic.reportTexts().last(), QStringLiteral("雷达在升级模式中等待, 请点击升级!"));

    // The update button asks again; its Cancel clears the refusal, and the next
    // answer offers the file once more.
    bench.pressUpdate();
    bench.prompts.cancelFileChoice();
    bench.form.receiveData(kBootLoaderAnswer);
    QCOMPARE(bench.prompts.prompts.last(), kChooser);
    QVERIFY(bench.traffic.serialFrames().isEmpty());

    bench.prompts.pickFile(firmwareFile(130));
    QCOMPARE(bench.traffic.serialFrames(), QList<QByteArray>{kStartFrame});
    QCOMPARE(bench.pty.baudRate(), 115200);
    QVERIFY(bench.form.radar.updateProcedure().transfer.isUpdating());
    // While the file goes out, the boot loader's answers to the poll ask nothing.
    const int promptsBefore = bench.prompts.prompts.size();
    bench.form.receiveData(kBootLoaderAnswer);
    QCOMPARE(bench.prompts.prompts.size(), promptsBefore);
    QCOMPARE(bench.form.controller->deviceText, QStringLiteral("10.0.0.1"));
}

void TestModel2FormUpdate::refusedFiles_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("report");

    QTest::newRow("empty file") << QStringLiteral("empty.vdp") << QStringLiteral("升级文件为空!");
    QTest::newRow("missing file") << QStringLiteral("missing.vdp") << QStringLiteral("升级失败!");
    QTest::newRow("directory") << QStringLiteral(".") << QStringLiteral("升级失败!");
    // 65535 blocks is all a 16-bit block index can name.
    QTest::newRow("65535 blocks and 1 byte") << QStringLiteral("huge.vdp") << QStringLiteral("升级文件过大!");
}

// A file that cannot go is refused before anything is sent.
void TestModel2FormUpdate::refusedFiles()
{
    QFETCH(QString, file);
    QFETCH(QString, report);

    const QString path = directory.filePath(file);
    if (file == QLatin1String("empty.vdp") || file == QLatin1String("huge.vdp")) {
        QFile created(path);
        QVERIFY(created.open(QIODevice::WriteOnly));
        // Sparse: no disk space is taken.
        QVERIFY(created.resize(file == QLatin1String("huge.vdp") ? 65535 * 64 + 1 : 0));
    }

    UpdateBench bench;
    QVERIFY(bench.connected);
    bench.pressUpdate();
    bench.prompts.pickFile(path);
    QCOMPARE(bench.traffic.reportTexts(), QStringList{report});
    QVERIFY(bench.traffic.serialFrames().isEmpty());
    QVERIFY(!bench.form.radar.update.isRunning());
    QCOMPARE(bench.comBaud(), 115200);
}

void TestModel2FormUpdate::fileGoneDuringTransfer()
{
    const QString path = firmwareFile(200);
    UpdateBench bench;
    QVERIFY(bench.connected);
    bench.startTransfer(path);
    bench.form.receiveData(blockRequest(0));
    QVERIFY(QFile::remove(path));
    bench.traffic.clear();

    // No block is made up: the transfer ends, says so, and the port goes back.
    bench.form.receiveData(blockRequest(1));
    QVERIFY(bench.traffic.serialFrames().isEmpty());
    QCOMPARE(bench.traffic.reportTexts(), QStringList{QStringLiteral("升级失败!")});
    QVERIFY(!bench.form.radar.update.isRunning());
    QVERIFY(!bench.form.radar.update.transferTimer.isActive());
    QCOMPARE(bench.pty.baudRate(), 115200);
}

void TestModel2FormUpdate::blockRequestsGetTheirBlocks()
{
    // 130 bytes: blocks of 64, 64 and 2 bytes.
    const QByteArray bytes = firmwareBytes(130);
    UpdateBench bench;
    QVERIFY(bench.connected);
    QVERIFY(bench.progressBar()->isTextVisible());
    bench.startTransfer(firmwareFile(130));
    QCOMPARE(bench.traffic.serialFrames(), (QList<QByteArray>{kEnterUpdateFrame, kStartFrame}));
    QVERIFY(bench.form.radar.update.transferTimer.isActive());
    QCOMPARE(bench.form.radar.update.transferTimer.interval(), 2000);

    bench.traffic.clear();
    bench.form.receiveData(blockRequest(0));
    bench.form.receiveData(blockRequest(1));
    bench.form.receiveData(blockRequest(2));
    bench.form.receiveData(blockRequest(3));
    QByteArray lastArea = bytes.mid(64, 64);
    lastArea.replace(0, 2, bytes.mid(128, 2));
    const QList<QByteArray> expected{
        updateFrame(blockPayload(0, bytes.mid(0, 64), 64)),
        updateFrame(blockPayload(1, bytes.mid(64, 64), 64)),
        updateFrame(blockPayload(2, lastArea, 2)),
        updateFrame(hex("020300")),
    };
    QCOMPARE(bench.traffic.serialFrames(), expected);
    QCOMPARE(expected.at(2).size(), 86);
    QCOMPARE(expected.at(3).size(), 20);
    QCOMPARE(bench.traffic.reportTexts(),
             (QStringList{QStringLiteral("33%"), QStringLiteral("66%"), QStringLiteral("100%"), QStringLiteral("100%")}));
    QCOMPARE(bench.progressBar()->value(), 100);
    QCOMPARE(bench.progressBar()->text(), QStringLiteral("100%"));
    QVERIFY(bench.form.radar.update.transferTimer.isActive());
}

void TestModel2FormUpdate::silentRadarGetsResendsThenTimeOut_data()
{
    QTest::addColumn<QList<quint16>>("requests");
    QTest::addColumn<QByteArray>("resent");
    QTest::addColumn<QString>("report");

    const QByteArray bytes = firmwareBytes(130);
    QByteArray lastArea = bytes.mid(64, 64);
    lastArea.replace(0, 2, bytes.mid(128, 2));
    QTest::newRow("start frame unanswered") << QList<quint16>{} << kStartFrame << QStringLiteral("升级超时!");
    QTest::newRow("short last block unanswered") << QList<quint16>{0, 1, 2} << updateFrame(blockPayload(2, lastArea, 2))
                                                 << QStringLiteral("升级超时!");
    // The boot loader may have written the image and started it.
    QTest::newRow("end frame unanswered") << QList<quint16>{0, 1, 2, 3}
                                          << hex("4B4C 15 1400 0000 01 7E81A55AC33C9669 020300 C2")
                                          << QStringLiteral("升级结果未知, 请检查版本!");
}

// Answers 10 ms apart give the resend time-out, which doubles up to 2 s; 10 s
// after the last answer the update ends and the port goes back.
void TestModel2FormUpdate::silentRadarGetsResendsThenTimeOut()
{
    QFETCH(QList<quint16>, requests);
    QFETCH(QByteArray, resent);
    QFETCH(QString, report);

    UpdateBench bench;
    QVERIFY(bench.connected);
    bench.startTransfer(firmwareFile(130));
    for (quint16 index : requests) {
        bench.now += 10;
        bench.form.receiveData(blockRequest(index));
    }
    bench.traffic.clear();

    FirmwareUpdate &update = bench.form.radar.update;
    int resends = 0;
    while (update.transferTimer.isActive()) {
        bench.now += update.transferTimer.interval();
        fire(update.transferTimer);
        if (update.isRunning()) {
            ++resends;
            QCOMPARE(bench.traffic.serialFrames().size(), resends);
            QCOMPARE(bench.traffic.serialFrames().last(), resent);
        }
        QVERIFY(resends < 50);
    }
    // 2 s apart before any answer (four resends), from 20 ms on after answers.
    QCOMPARE(resends, requests.isEmpty() ? 4 : 10);
    QCOMPARE(bench.now - 10 * requests.size(), 10000);
    QCOMPARE(bench.traffic.reportTexts(), QStringList{report});
    QVERIFY(!bench.form.radar.updateProcedure().transfer.isUpdating());
    QCOMPARE(bench.pty.baudRate(), 115200);

    // Late replies after the time-out send nothing.
    bench.form.receiveData(blockRequest(1));
    QCOMPARE(bench.traffic.serialFrames().size(), resends);
}

void TestModel2FormUpdate::endingsLeaveThePortAsTheUserSetIt_data()
{
    QTest::addColumn<QString>("ending");
    QTest::addColumn<QString>("report");

    QTest::newRow("radar reports success") << "success" << QStringLiteral("升级成功!");
    QTest::newRow("radar reports failure") << "failure" << QStringLiteral("升级失败!");
    QTest::newRow("radar refuses 0x16 with status 3") << "refused" << QStringLiteral("雷达拒绝升级(3)!");
    QTest::newRow("boot loader silent for 10 s") << "no boot loader" << QStringLiteral("升级超时!");
    QTest::newRow("radar falls silent") << "silence" << QStringLiteral("升级超时!");
}

// Nothing stays at 460800 baud: every ending reopens the port at the user's rate.
void TestModel2FormUpdate::endingsLeaveThePortAsTheUserSetIt()
{
    QFETCH(QString, ending);
    QFETCH(QString, report);

    UpdateBench bench;
    QVERIFY(bench.connected);
    bench.pressUpdate();
    bench.prompts.pickFile(firmwareFile(130));
    QCOMPARE(bench.pty.readAtLeast(kEnterUpdateFrame.size()), kEnterUpdateFrame);
    FirmwareUpdate &update = bench.form.radar.update;
    if (ending == QLatin1String("refused")) {
        bench.form.receiveData(kEnterRefused);
    } else {
        fire(update.enterTimer);
        QCOMPARE(bench.pty.baudRate(), 460800);
        if (ending == QLatin1String("no boot loader")) {
            fire(update.waitTimer);
        } else {
            bench.form.receiveData(kBootLoaderAnswer);
            QCOMPARE(bench.pty.readAtLeast(kStartFrame.size()), kStartFrame);
            if (ending == QLatin1String("silence")) {
                bench.now = 10000;
                fire(update.transferTimer);
            } else {
                bench.form.receiveData(finished(ending == QLatin1String("success") ? 0 : 1));
            }
        }
    }
    QCOMPARE(bench.traffic.reportTexts().last(), report);
    QVERIFY(!update.isRunning());
    for (QTimer *timer : {&update.enterTimer, &update.waitTimer, &update.transferTimer})
        QVERIFY(!timer->isActive());
    QVERIFY(bench.form.comForm.serialPort.isOpen());
    QCOMPARE(bench.pty.baudRate(), 115200);
    QCOMPARE(bench.comBaud(), 115200);
}

// The port cannot be reopened at the boot loader's rate: its error is shown,
// the update ends, and the page tries the user's own settings again.
void TestModel2FormUpdate::portThatCannotFollowEndsTheUpdate()
{
    UpdateBench bench;
    QVERIFY(bench.connected);
    bench.pressUpdate();
    bench.prompts.pickFile(firmwareFile(130));
    bench.pty.hangUp();
    fire(bench.form.radar.update.enterTimer);

    QVERIFY(!bench.form.radar.update.isRunning());
    QVERIFY(!bench.form.comForm.serialPort.isOpen());
    QVERIFY(bench.comReports.size() >= 1);
    QVERIFY(!bench.comReports.first().first().toString().isEmpty());
    // The form adds nothing to the port's error; no chooser, no time-out later.
    QCOMPARE(bench.traffic.reportTexts(), QStringList{QStringLiteral("等待进入升级模式!")});
    QCOMPARE(bench.prompts.prompts.count(kChooser), 1);
    QVERIFY(!bench.form.radar.update.waitTimer.isActive());
}

void TestModel2FormUpdate::successShowsTheNewVersion_data()
{
    QTest::addColumn<QList<QByteArray>>("answers");
    QTest::addColumn<bool>("timeOut");
    QTest::addColumn<QList<Prompt>>("expectedPrompts");

    const auto box = [](const char *text) {
        return Prompt{QStringLiteral("information"), QStringLiteral("升级"), QString::fromUtf8(text)};
    };
    QTest::newRow("new firmware answers") << QList<QByteArray>{deviceInfo(hex("02010006"))} << false
                                          << QList<Prompt>{box("成功! 版本: 2.1.0.6")};
    // A radar still in its boot loader is offered the file again; its version
    // is not the new firmware's.
    QTest::newRow("boot loader answers first")
        << QList<QByteArray>{kBootLoaderAnswer, deviceInfo(hex("02020000"))} << false
        << QList<Prompt>{kChooser, box("成功! 版本: 2.2.0.0")};
    QTest::newRow("no answer within 10 s") << QList<QByteArray>{} << true
                                           << QList<Prompt>{box("成功! 雷达未报告版本, 请检查版本!")};
}

// After success the box waits for the version the radar reports once it
// answers again at the user's rate.
void TestModel2FormUpdate::successShowsTheNewVersion()
{
    QFETCH(QList<QByteArray>, answers);
    QFETCH(bool, timeOut);
    QFETCH(QList<Prompt>, expectedPrompts);

    UpdateBench bench;
    QVERIFY(bench.connected);
    bench.startTransfer(firmwareFile(130));
    bench.prompts.prompts.clear();
    bench.form.receiveData(finished(0));
    QCOMPARE(bench.traffic.reportTexts().last(), QStringLiteral("升级成功!"));
    QVERIFY(bench.prompts.prompts.isEmpty());

    for (const QByteArray &answer : answers)
        bench.form.receiveData(answer);
    auto *view = bench.form.findChild<FirmwareUpdateView *>();
    QVERIFY(view);
    if (timeOut) {
        QCOMPARE(view->versionTimer.interval(), 10000);
        fire(view->versionTimer);
    }
    QCOMPARE(bench.prompts.prompts, expectedPrompts);
    // Later answers show nothing more.
    bench.form.receiveData(deviceInfo(hex("02010006")));
    QCOMPARE(bench.prompts.prompts, expectedPrompts);
}

// Over TCP the update goes to the TCP peer only; no serial port is opened or moved.
void TestModel2FormUpdate::overTcpNoSerialPortIsTouched()
{
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    ScriptedPrompts prompts;
    Model2Form form;
    form.setUserPrompts(&prompts);
    form.useLink(LinkKind::TcpClient);
    form.netForm.findChild<QLineEdit *>(QStringLiteral("lineEditIP"))->setText(QStringLiteral("127.0.0.1"));
    form.netForm.findChild<QSpinBox *>(QStringLiteral("spinBoxNetPortNum"))->setValue(server.serverPort());
    form.netForm.findChild<QPushButton *>(QStringLiteral("pushButtonNetConnect"))->click();
    QVERIFY(server.waitForNewConnection(5000));
    std::unique_ptr<QTcpSocket> peer(server.nextPendingConnection());
    QTRY_VERIFY(form.netForm.isLinkOpen());
    QVERIFY(!form.comForm.serialPort.isOpen());

    prompts.yesNoAnswers = {true};
    prompts.passwordAnswers = {QStringLiteral("2753")};
    formWidget<QPushButton>(form, "pushButtonUpdate")->click();
    prompts.pickFile(firmwareFile(130));
    QTRY_COMPARE(peer->bytesAvailable(), qint64(kEnterUpdateFrame.size()));
    QCOMPARE(peer->readAll(), kEnterUpdateFrame);
    fire(form.radar.update.enterTimer);
    QVERIFY(!form.comForm.serialPort.isOpen());

    form.receiveData(kBootLoaderAnswer);
    QTRY_COMPARE(peer->bytesAvailable(), qint64(kStartFrame.size()));
    QCOMPARE(peer->readAll(), kStartFrame);
    form.receiveData(finished(0));
    QVERIFY(!form.radar.update.isRunning());
    QVERIFY(!form.comForm.serialPort.isOpen());
    QVERIFY(form.netForm.isLinkOpen());
}

void TestModel2FormUpdate::otherTcpClientsDoNotMoveTheTransfer()
{
    UpdateBench bench;
    QVERIFY(bench.connected);
    bench.startTransfer(firmwareFile(130));
    bench.traffic.clear();

    emit bench.form.netServerDialog.sendData2FromDevice(blockRequest(0), 3);
    emit bench.form.netServerDialog.sendData2FromDevice(finished(0), 3);
    QVERIFY(bench.traffic.serialFrames().isEmpty());
    QVERIFY(bench.form.radar.updateProcedure().transfer.isUpdating());

    // The current client's replies do.
    emit bench.form.netServerDialog.sendData1(blockRequest(0));
    QCOMPARE(bench.traffic.serialFrames().size(), 1);
    QCOMPARE(bench.traffic.serialFrames().first().size(), 86);
}

void TestModel2FormUpdate::englishTexts()
{
    EnglishTranslation english;
    QVERIFY(english.isLoaded());

    UpdateBench bench;
    QVERIFY(bench.connected);
    bench.form.retranslate();
    QCOMPARE(formWidget<QPushButton>(bench.form, "pushButtonUpdate")->text(), QStringLiteral("Update"));

    bench.prompts.yesNoAnswers = {true, true};
    bench.prompts.passwordAnswers = {QStringLiteral("1"), QStringLiteral("2753")};
    bench.press();
    bench.press();
    QCOMPARE(bench.prompts.prompts,
             (QList<Prompt>{{QStringLiteral("question"), QStringLiteral("Upgrade Or Not"), QStringLiteral("Update")},
                            {QStringLiteral("password"), QStringLiteral("Password Confirm"), QStringLiteral("Input Password:")},
                            {QStringLiteral("warning"), QStringLiteral("Fail"), QStringLiteral("Incorrect Password!")},
                            {QStringLiteral("question"), QStringLiteral("Upgrade Or Not"), QStringLiteral("Update")},
                            {QStringLiteral("password"), QStringLiteral("Password Confirm"), QStringLiteral("Input Password:")},
                            {QStringLiteral("information"), QStringLiteral("Success"), QStringLiteral("Password Correct!")},
                            kChooser}));

    bench.press(); // the chooser is open
    bench.prompts.cancelFileChoice();
    bench.prompts.yesNoAnswers = {true, true, true};
    bench.press();
    bench.prompts.pickFile(directory.filePath(QStringLiteral("missing.vdp")));
    bench.press();
    bench.prompts.pickFile(firmwareFile(130));
    bench.form.receiveData(kEnterRefused);
    bench.startTransfer(firmwareFile(130));
    bench.form.receiveData(finished(1));
    bench.form.comForm.closeCom();
    bench.press();
    bench.form.useLink(LinkKind::Can);
    bench.press();
    QCOMPARE(bench.traffic.reportTexts(),
             (QStringList{QStringLiteral("Update in progress!"), QStringLiteral("Update Cancel!"),
                          QStringLiteral("Update Fail!"), QStringLiteral("Waiting To Enter Update Mode!"),
                          QStringLiteral("Update refused (3)!"), QStringLiteral("Waiting To Enter Update Mode!"),
                          QStringLiteral("Update Fail!"), QStringLiteral("Not connected!"),
                          QStringLiteral("Not available over CAN!")}));

    english.remove();
}

QTEST_MAIN(TestModel2FormUpdate)
#include "tst_model2formupdate.moc"
