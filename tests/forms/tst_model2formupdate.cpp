#include "formtesthelpers.h"
#include "englishtranslation.h"
#include "model2form.h"
#include "ptypair.h"
#include "scriptedprompts.h"

#include <QComboBox>
#include <QFile>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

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

// A 24G form whose boxes and file chooser answer from a script.
struct UpdateBench
{
    UpdateBench() { form.setUserPrompts(&prompts); }

    // Yes and the right password, as a user starting the update would answer.
    void pressUpdate()
    {
        prompts.yesNoAnswers = {true};
        prompts.passwordAnswers = {QStringLiteral("2753")};
        formWidget<QPushButton>(form, "pushButtonUpdate")->click();
    }

    QProgressBar *progressBar() { return formWidget<QProgressBar>(form, "progressBar"); }

    // Opens the serial page on the pty at 115200 baud, so that the page's own
    // reopening after an update finds a port.
    bool connectSerial(const PtyPair &pty)
    {
        form.comForm.findChild<QComboBox *>(QStringLiteral("comboBoxComPortNum"))->setCurrentText(pty.slavePath());
        form.comForm.findChild<QComboBox *>(QStringLiteral("comboBoxComPortBaud"))->setCurrentText(QStringLiteral("115200"));
        form.comForm.on_pushButtonComPotConnect_clicked();
        return form.comForm.serialPort.isOpen();
    }

    ScriptedPrompts prompts;
    Model2Form form;
    Traffic traffic{&form};
};

} // namespace

// The 24G firmware update as the form runs it: confirmation, the boot loader's
// answer, the block frames, resends and the end of a transfer.
class TestModel2FormUpdate : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void confirmation_data();
    void confirmation();
    void passwordAskedOncePerRun();
    void bootLoaderAnswerOffersTheFile();
    void refusedFiles_data();
    void refusedFiles();
    void fileGoneDuringTransfer();
    void blockRequestsGetTheirBlocks();
    void silentRadarGetsResendsThenTimeOut_data();
    void silentRadarGetsResendsThenTimeOut();
    void portFollowsTheBootLoader_data();
    void portFollowsTheBootLoader();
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
    QTest::addColumn<bool>("sent");

    const Prompt question{QStringLiteral("question"), QStringLiteral("是否升级"), QStringLiteral("升级")};
    const Prompt password{QStringLiteral("password"), QStringLiteral("密码验证"), QStringLiteral("请输入密码:")};
    const Prompt wrong{QStringLiteral("warning"), QStringLiteral("错误"), QStringLiteral("密码错误！")};
    const Prompt right{QStringLiteral("information"), QStringLiteral("成功"), QStringLiteral("密码正确！")};

    QTest::newRow("No") << false << QString() << QList<Prompt>{question} << false;
    QTest::newRow("password cancelled") << true << QString() << QList<Prompt>{question, password} << false;
    QTest::newRow("password blank") << true << QStringLiteral("  ") << QList<Prompt>{question, password} << false;
    QTest::newRow("password wrong") << true << QStringLiteral("2754") << QList<Prompt>{question, password, wrong} << false;
    QTest::newRow("password right") << true << QStringLiteral("2753") << QList<Prompt>{question, password, right} << true;
}

void TestModel2FormUpdate::confirmation()
{
    QFETCH(bool, yes);
    QFETCH(QString, password);
    QFETCH(QList<Prompt>, expectedPrompts);
    QFETCH(bool, sent);

    UpdateBench bench;
    bench.prompts.yesNoAnswers = {yes};
    bench.prompts.passwordAnswers = {password.isNull() ? std::nullopt : std::optional<QString>(password)};
    formWidget<QPushButton>(bench.form, "pushButtonUpdate")->click();

    QCOMPARE(bench.prompts.prompts, expectedPrompts);
    QCOMPARE(bench.traffic.serialFrames(), sent ? QList<QByteArray>{kEnterUpdateFrame} : QList<QByteArray>());
    QCOMPARE(bench.traffic.reportTexts(), sent ? QStringList{QStringLiteral("等待进入升级模式!")} : QStringList());
    QCOMPARE(bench.form.radar.update.enterTimer.isActive(), sent);
    // Nothing of the update goes out on CAN.
    QVERIFY(bench.traffic.canFrames().isEmpty());
    // Until a right password was given, the next press asks for it again.
    QCOMPARE(bench.form.passwordNeeded, !sent);
}

void TestModel2FormUpdate::passwordAskedOncePerRun()
{
    UpdateBench bench;
    bench.pressUpdate();
    QCOMPARE(bench.traffic.serialFrames(), QList<QByteArray>{kEnterUpdateFrame});
    QVERIFY(bench.form.radar.update.enterTimer.isSingleShot());
    QCOMPARE(bench.form.radar.update.enterTimer.interval(), 1000);

    bench.prompts.prompts.clear();
    bench.traffic.clear();
    bench.prompts.yesNoAnswers = {true};
    formWidget<QPushButton>(bench.form, "pushButtonUpdate")->click();
    QCOMPARE(bench.prompts.prompts,
             (QList<Prompt>{{QStringLiteral("question"), QStringLiteral("是否升级"), QStringLiteral("升级")}}));
    QCOMPARE(bench.traffic.serialFrames(), QList<QByteArray>{kEnterUpdateFrame});

    // No still sends nothing once the password is known.
    bench.traffic.clear();
    bench.prompts.yesNoAnswers = {false};
    formWidget<QPushButton>(bench.form, "pushButtonUpdate")->click();
    QVERIFY(bench.traffic.serialFrames().isEmpty());
}

void TestModel2FormUpdate::bootLoaderAnswerOffersTheFile()
{
    UpdateBench bench;
    const Prompt chooser{QStringLiteral("file"), QString(),
                         QStringLiteral("VDP文件 (*.vdp);;HEX文件 (*.hex);;所有文件 (*)")};

    // The radar's own firmware does not open the chooser, its boot loader does
    // (first version byte 10 or 11), once: further answers while the user
    // chooses leave the chooser alone.
    bench.form.receiveData(deviceInfo(hex("02010005")));
    QVERIFY(bench.prompts.prompts.isEmpty());
    LogCapture debug;
    bench.form.receiveData(deviceInfo(hex("0A000001")));
    QCOMPARE(bench.prompts.prompts, QList<Prompt>{chooser});
    QVERIFY(debug.containsStart(QStringLiteral("Enter Radar Update Mode.")));
    QVERIFY(debug.contains(QStringLiteral("Open Window MSG: \"4b 4c 0b 0f 00 00 00 00 16 00 0a 00 00 01 d2\"")));
    bench.form.receiveData(deviceInfo(hex("0B020304")));
    QCOMPARE(bench.prompts.prompts.size(), 1);

    // A cancelled choice stays cancelled: the answers only say where the radar waits.
    bench.prompts.cancelFileChoice();
    QCOMPARE(bench.traffic.reportTexts(), QStringList{QStringLiteral("升级取消!")});
    QVERIFY(bench.traffic.serialFrames().isEmpty());
    bench.form.receiveData(deviceInfo(hex("0A000001")));
    QCOMPARE(bench.prompts.prompts.size(), 1);
    QCOMPARE(bench.traffic.reportTexts().last(), QStringLiteral("雷达在升级模式中等待, 请点击升级!"));

    // The update button offers the file again at the boot loader's next answer.
    bench.pressUpdate();
    fire(bench.form.radar.update.enterTimer);
    const int promptsBefore = bench.prompts.prompts.size();
    bench.form.receiveData(deviceInfo(hex("0A000001")));
    QCOMPARE(bench.prompts.prompts.size(), promptsBefore + 1);
    QCOMPARE(bench.prompts.prompts.last(), chooser);

    // While the file goes out, the boot loader's answers to the poll ask nothing.
    bench.prompts.pickFile(firmwareFile(130));
    QVERIFY(bench.form.radar.updateProcedure().transfer.isUpdating());
    bench.form.receiveData(deviceInfo(hex("0A000001")));
    QCOMPARE(bench.prompts.prompts.size(), promptsBefore + 1);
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
    bench.prompts.pickFile(path);
    QCOMPARE(bench.traffic.reportTexts(), QStringList{report});
    QVERIFY(bench.traffic.serialFrames().isEmpty());
    QVERIFY(!bench.form.radar.updateProcedure().transfer.isUpdating());
    QVERIFY(!bench.form.radar.update.tickTimer.isActive());

    // A file name left empty by the chooser starts nothing and reports nothing.
    bench.traffic.clear();
    bench.prompts.pickFile(QString());
    QVERIFY(bench.traffic.serialFrames().isEmpty());
    QVERIFY(bench.traffic.reportTexts().isEmpty());
}

void TestModel2FormUpdate::fileGoneDuringTransfer()
{
    const QString path = firmwareFile(200);
    UpdateBench bench;
    bench.prompts.pickFile(path);
    bench.form.receiveData(blockRequest(0));
    QVERIFY(QFile::remove(path));
    bench.traffic.clear();

    // No block is made up: the transfer ends and says so.
    bench.form.receiveData(blockRequest(1));
    QVERIFY(bench.traffic.serialFrames().isEmpty());
    QCOMPARE(bench.traffic.reportTexts(), QStringList{QStringLiteral("升级失败!")});
    QVERIFY(!bench.form.radar.updateProcedure().transfer.isUpdating());
    QVERIFY(!bench.form.radar.update.tickTimer.isActive());
}

void TestModel2FormUpdate::blockRequestsGetTheirBlocks()
{
    // 130 bytes: blocks of 64, 64 and 2 bytes.
    const QByteArray bytes = firmwareBytes(130);
    UpdateBench bench;
    bench.prompts.pickFile(firmwareFile(130));
    QCOMPARE(bench.traffic.serialFrames(), QList<QByteArray>{kStartFrame});
    QVERIFY(bench.form.radar.update.tickTimer.isActive());
    QCOMPARE(bench.form.radar.update.tickTimer.interval(), 200);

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
    QVERIFY(bench.form.radar.update.tickTimer.isActive());
}

void TestModel2FormUpdate::silentRadarGetsResendsThenTimeOut_data()
{
    QTest::addColumn<QList<quint16>>("requests");
    QTest::addColumn<QByteArray>("resent");

    const QByteArray bytes = firmwareBytes(130);
    QByteArray lastArea = bytes.mid(64, 64);
    lastArea.replace(0, 2, bytes.mid(128, 2));
    QTest::newRow("start frame unanswered") << QList<quint16>{} << kStartFrame;
    QTest::newRow("short last block unanswered") << QList<quint16>{0, 1, 2} << updateFrame(blockPayload(2, lastArea, 2));
    QTest::newRow("end frame unanswered") << QList<quint16>{0, 1, 2, 3}
                                          << hex("4B4C 15 1400 0000 01 7E81A55AC33C9669 020300 C2");
}

void TestModel2FormUpdate::silentRadarGetsResendsThenTimeOut()
{
    QFETCH(QList<quint16>, requests);
    QFETCH(QByteArray, resent);

    UpdateBench bench;
    bench.prompts.pickFile(firmwareFile(130));
    for (quint16 index : requests)
        bench.form.receiveData(blockRequest(index));
    bench.traffic.clear();

    // Ten ticks of 200 ms are two seconds of silence; the fifth resend gives up.
    for (int resend = 1; resend <= 5; ++resend) {
        for (int tick = 1; tick < 10; ++tick)
            fire(bench.form.radar.update.tickTimer);
        QCOMPARE(bench.traffic.serialFrames().size(), resend - 1);
        fire(bench.form.radar.update.tickTimer);
        QCOMPARE(bench.traffic.serialFrames().size(), resend);
        QCOMPARE(bench.traffic.serialFrames().last(), resent);
        QCOMPARE(bench.form.radar.update.tickTimer.isActive(), resend < 5);
    }
    QCOMPARE(bench.traffic.reportTexts(), QStringList{QStringLiteral("升级超时!")});
    QVERIFY(!bench.form.radar.updateProcedure().transfer.isUpdating());

    // Late replies and ticks after the time-out send nothing.
    bench.form.receiveData(blockRequest(1));
    for (int tick = 0; tick < 20; ++tick)
        fire(bench.form.radar.update.tickTimer);
    QCOMPARE(bench.traffic.serialFrames().size(), 5);
}

void TestModel2FormUpdate::portFollowsTheBootLoader_data()
{
    QTest::addColumn<QByteArray>("ending");
    QTest::addColumn<QString>("report");
    QTest::addColumn<int>("baudAfter");

    QTest::newRow("radar reports success") << finished(0) << QStringLiteral("升级成功!") << 115200;
    QTest::newRow("radar reports failure") << finished(1) << QStringLiteral("升级失败!") << 115200;
    // After a time-out the radar may still be in its boot loader.
    QTest::newRow("radar falls silent") << QByteArray() << QStringLiteral("升级超时!") << 460800;
}

void TestModel2FormUpdate::portFollowsTheBootLoader()
{
    QFETCH(QByteArray, ending);
    QFETCH(QString, report);
    QFETCH(int, baudAfter);

    PtyPair pty;
    QVERIFY(pty.isValid());
    UpdateBench bench;
    QVERIFY(bench.connectSerial(pty));

    bench.pressUpdate();
    QCOMPARE(pty.readAtLeast(kEnterUpdateFrame.size()), kEnterUpdateFrame);
    // A second after the enter-update command the port follows the radar.
    LogCapture debug;
    QTRY_VERIFY(!bench.form.radar.update.enterTimer.isActive());
    QVERIFY(bench.form.comForm.serialPort.isOpen());
    QCOMPARE(pty.baudRate(), 460800);
    QVERIFY(debug.contains(
        QStringLiteral("Open Com Success: \"%1\"").arg(bench.form.comForm.serialPort.portName())));
    // The page keeps the user's rate for the reopening after the update.
    QCOMPARE(bench.form.comForm.findChild<QComboBox *>(QStringLiteral("comboBoxComPortBaud"))->currentText(),
             QStringLiteral("115200"));

    bench.prompts.pickFile(firmwareFile(130));
    QCOMPARE(pty.readAtLeast(kStartFrame.size()), kStartFrame);
    bench.traffic.clear();
    if (ending.isEmpty()) {
        for (int tick = 0; tick < 50; ++tick)
            fire(bench.form.radar.update.tickTimer);
    } else {
        bench.form.receiveData(ending);
    }
    QCOMPARE(bench.traffic.reportTexts(), QStringList{report});
    QVERIFY(!bench.form.radar.update.tickTimer.isActive());
    QVERIFY(bench.form.comForm.serialPort.isOpen());
    QCOMPARE(pty.baudRate(), baudAfter);
}

void TestModel2FormUpdate::otherTcpClientsDoNotMoveTheTransfer()
{
    UpdateBench bench;
    bench.prompts.pickFile(firmwareFile(130));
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

    PtyPair pty;
    QVERIFY(pty.isValid());
    UpdateBench bench;
    QVERIFY(bench.connectSerial(pty));
    bench.form.retranslate();
    QCOMPARE(formWidget<QPushButton>(bench.form, "pushButtonUpdate")->text(), QStringLiteral("Update"));

    bench.prompts.yesNoAnswers = {true, true};
    bench.prompts.passwordAnswers = {QStringLiteral("1"), QStringLiteral("2753")};
    formWidget<QPushButton>(bench.form, "pushButtonUpdate")->click();
    formWidget<QPushButton>(bench.form, "pushButtonUpdate")->click();
    QCOMPARE(bench.prompts.prompts,
             (QList<Prompt>{{QStringLiteral("question"), QStringLiteral("Upgrade Or Not"), QStringLiteral("Update")},
                            {QStringLiteral("password"), QStringLiteral("Password Confirm"), QStringLiteral("Input Password:")},
                            {QStringLiteral("warning"), QStringLiteral("Fail"), QStringLiteral("Incorrect Password!")},
                            {QStringLiteral("question"), QStringLiteral("Upgrade Or Not"), QStringLiteral("Update")},
                            {QStringLiteral("password"), QStringLiteral("Password Confirm"), QStringLiteral("Input Password:")},
                            {QStringLiteral("information"), QStringLiteral("Success"), QStringLiteral("Password Correct!")}}));

    bench.prompts.cancelFileChoice();
    bench.prompts.pickFile(directory.filePath(QStringLiteral("missing.vdp")));
    bench.prompts.pickFile(firmwareFile(130));
    for (int tick = 0; tick < 50; ++tick)
        fire(bench.form.radar.update.tickTimer);
    bench.prompts.pickFile(firmwareFile(130));
    bench.form.receiveData(finished(0));
    bench.prompts.pickFile(firmwareFile(130));
    bench.form.receiveData(finished(1));
    QCOMPARE(bench.traffic.reportTexts(),
             (QStringList{QStringLiteral("Waiting To Enter Update Mode!"), QStringLiteral("Update Cancel!"),
                          QStringLiteral("Update Fail!"), QStringLiteral("Update Timeout!"),
                          QStringLiteral("Update Success!"), QStringLiteral("Update Fail!")}));

    english.remove();
}

QTEST_MAIN(TestModel2FormUpdate)
#include "tst_model2formupdate.moc"
