/*
 * Drives a Model2Form with radar replies, both as serial byte frames and as CAN frames, and checks
 * what follows: the widgets it fills, the report texts it emits, the frames it sends back, and the
 * controller's reply flags and timers. Each test builds a fresh form and attaches a Traffic
 * recorder after any setup it does not want recorded. It then feeds replies through receiveData or
 * receiveCanFrame and compares the results. The shared deviceNumber global is reset before every
 * test because detection replies and acknowledged writes change it. ScriptedRadar answers the
 * device-information request with a queued reply, so the auto-read tests can run the poll,
 * auto-read and reply timers by hand.
 */
#include "devicenumber.h"
#include "englishtranslation.h"
#include "formtesthelpers.h"
#include "model2form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QtTest>

#include <set>

// Registers LinkKind with the meta-type system, so autoRead_data can hold it in a data column and
// QFETCH can read it back.
Q_DECLARE_METATYPE(LinkKind)

// A form of another family built on the same shared logic: its class name is
// the translation context of the texts it shows from code.
class OtherFamilyForm : public Model2Form
{
    Q_OBJECT
};

// Answers the device-information requests as a radar would, a moment later.
class ScriptedRadar : public QObject
{
public:
    // Keeps a reference to the form, which must stay valid while this object lives, and hooks both
    // outgoing signals. Each answer is posted as a queued call, so it reaches the form only after
    // the send that triggered it has returned. This is why autoRead waits with the QTRY macros
    // instead of checking at once.
    explicit ScriptedRadar(Model2Form &form) : form(form)
    {
        // Only this exact serial device-information request is answered, and only while silent is
        // false. Any other frame, such as the auto-read requests, gets no answer.
        connect(&form, &BaseDialog::sendData, this, [this](const QByteArray &request) {
            if (!silent && request == hex("4B4C0B 0900 0000 00 AB"))
                QMetaObject::invokeMethod(this, [this] {
                    // The answer uses the same fields as the first deviceInfoReply row, so the
                    // form takes it as a device reply and sets comReplied.
                    this->form.receiveData(radarFrame(0x0B, hex("1600 01020304")));
                    // Counted after the form has handled the reply, so autoRead can wait on the
                    // count to know that the second poll was answered.
                    ++answers;
                }, Qt::QueuedConnection);
        });
        // On CAN the request is recognised by identifier 0x329 alone. It is answered on 0x32A with
        // the same six bytes, and these answers are not counted.
        connect(&form, &BaseDialog::sendCanFrame, this, [this](const QCanBusFrame &request) {
            if (!silent && request.frameId() == 0x329)
                QMetaObject::invokeMethod(this, [this] { this->form.receiveCanFrame(canFrame(0x32A, hex("1600 01020304"))); },
                                          Qt::QueuedConnection);
        });
    }

    // Set by autoRead to stop both kinds of answer, so the radar appears to have gone quiet.
    bool silent = false;
    int answers = 0; // on the byte stream

private:
    // Bound at construction. The queued lambdas use it after the signal that scheduled them has
    // returned.
    Model2Form &form;
};

// Lets a test run a timer's connected slots at a chosen moment, whatever its interval and whether
// or not it is running.
static void fire(QTimer &timer)
{
    // Emits the timeout signal by name with a direct connection, so every slot has run before this
    // returns. QVERIFY records a failure if the signal cannot be invoked.
    QVERIFY(QMetaObject::invokeMethod(&timer, "timeout", Qt::DirectConnection));
}

// Groups the tests into serial replies, CAN replies, the timed auto-read and translated texts.
// Each slot with a _data partner runs once per row of that table.
class TestModel2FormReplies : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void basicInfoReply();
    void deviceInfoReply_data();
    void deviceInfoReply();
    void portConfigReply();
    void detectionReply_data();
    void detectionReply();
    void advanceReply();
    void writeAcknowledgements_data();
    void writeAcknowledgements();
    void shortReplies_data();
    void shortReplies();
    void checksumErrorThenValidFrame();
    void protocolChangeDuringReceive();

    void canHandlerMap();
    void canDetectionReply_data();
    void canDetectionReply();
    void canPortReply_data();
    void canPortReply();
    void canIdReply();
    void canAdvanceReplies();
    void canWriteResults_data();
    void canWriteResults();
    void canDeviceInfo();
    void shortCanPayloads_data();
    void shortCanPayloads();
    void nonDataFramesIgnored();
    void canBasicInfoRead();
    void canBasicInfoReadLosesBlock();
    void canBasicInfoBadStatusIgnored();
    void canBasicInfoAccumulatorBounded();
    void canBasicInfoWriteSteps();

    void autoRead_data();
    void autoRead();

    void englishTexts();
};

// Registers the argument types of the form's signals and queued calls so QSignalSpy can record
// them. QVector<quint16> is registered under the name it is written with.
void TestModel2FormReplies::initTestCase()
{
    qRegisterMetaType<QCanBusFrame>();
    qRegisterMetaType<ADVANCE_PARAM_t>();
    qRegisterMetaType<QVector<quint16>>("QVector<quint16>");
}

void TestModel2FormReplies::init()
{
    // Detection replies and acknowledged detection writes set this global, and later tests compare
    // it with 0, 44, 77 or 300, so every test starts from zero.
    deviceNumber = 0;
}

// Feeds a serial 0x01 reply made of a two-byte field and two zero-padded 32-byte text fields. It
// checks the model label, both descriptions and a single completion report naming command 1. The
// leading 16 00 is the same type field that picks the model in deviceInfoReply.
void TestModel2FormReplies::basicInfoReply()
{
    Model2Form form;
    Traffic traffic(&form);
    QByteArray payload = hex("1600");
    // Seven characters plus 25 zeros fill one 32-byte field.
    payload += QByteArray("Radar A").append(25, '\0');
    // The two characters take 6 bytes in UTF-8, so 26 zeros again make 32 bytes. The check shows
    // that the field is decoded as UTF-8.
    payload += QString::fromUtf8("屋顶").toUtf8().append(26, '\0');
    form.receiveData(radarFrame(0x01, payload));

    QCOMPARE(formWidget<QLabel>(form, "labelModel")->text(), QStringLiteral("KV-RT02"));
    QCOMPARE(formWidget<QLineEdit>(form, "lineEditDesc")->text(), QStringLiteral("Radar A"));
    QCOMPARE(formWidget<QLineEdit>(form, "lineEditLocationDesc")->text(), QString::fromUtf8("屋顶"));
    QCOMPARE(traffic.reportTexts(), QStringList{QStringLiteral("获取参数完成(1)!")});
}

// Each row gives a two-byte type field followed by four version bytes. The version is shown as the
// four bytes in decimal joined by dots, so 09 FF 00 01 becomes 9.255.0.1. A type with no known
// model shows N/A. The bootLoader column marks the rows the form must log as entering update mode.
void TestModel2FormReplies::deviceInfoReply_data()
{
    QTest::addColumn<QByteArray>("fields");
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("bootLoader");
    QTest::newRow("KV-RT02 1.2.3.4") << hex("1600 01020304") << "KV-RT02" << "1.2.3.4" << false;
    QTest::newRow("type 0") << hex("0000 09FF0001") << "N/A" << "9.255.0.1" << false;
    QTest::newRow("boot loader 10.0.0.1") << hex("1E00 0A000001") << "KV-RD01K" << "10.0.0.1" << true;
    QTest::newRow("boot loader 11.0.0.0") << hex("0D00 0B000000") << "KV-LA03" << "11.0.0.0" << true;
}

// A serial device reply must set comReplied but not canReplied, start the 2000 ms serial reply
// timer and emit no report. It logs the update-mode lines only on boot-loader rows.
void TestModel2FormReplies::deviceInfoReply()
{
    QFETCH(QByteArray, fields);
    QFETCH(bool, bootLoader);
    Model2Form form;
    Traffic traffic(&form);
    LogCapture debug;
    const QByteArray frame = radarFrame(0x0B, fields);
    form.receiveData(frame);

    QTEST(formWidget<QLabel>(form, "labelModel")->text(), "model");
    QTEST(form.controller->deviceText, "version");
    QVERIFY(form.controller->comReplied);
    QVERIFY(!form.controller->canReplied);
    QVERIFY(form.controller->comReplyTimer.isActive());
    QCOMPARE(form.controller->comReplyTimer.interval(), 2000);
    QVERIFY(traffic.reports.isEmpty());
    QCOMPARE(debug.containsStart(QStringLiteral("Enter Radar Update Mode.")), bootLoader);
    // The log quotes the whole received frame as lowercase hex with spaces, so the expected text
    // is built from the same frame with toHex.
    QCOMPARE(debug.contains(QStringLiteral("Open Window MSG: \"%1\"").arg(QString::fromLatin1(frame.toHex(' ')))),
             bootLoader);
}

// Feeds a serial 0x06 reply and checks each port's baud and parity combos, plus the CAN baud rate
// and identifier.
void TestModel2FormReplies::portConfigReply()
{
    Model2Form form;
    Traffic traffic(&form);
    // The bytes are read in order as UART baud 3 and parity 0, RS485 baud 0 and parity 1, RS232
    // baud 7 and parity 2, and CAN baud 1, followed by the four identifier bytes.
    form.receiveData(radarFrame(0x06, hex("03 00 00 01 07 02 01 CDAB0000")));

    QCOMPARE(formWidget<QComboBox>(form, "comboBoxUartBaudRate")->currentText(), QStringLiteral("3 - 115200bps"));
    QCOMPARE(formWidget<QComboBox>(form, "comboBoxUartParity")->currentIndex(), 0);
    QCOMPARE(formWidget<QComboBox>(form, "comboBox485BaudRate")->currentText(), QStringLiteral("0 - 921600bps"));
    QCOMPARE(formWidget<QComboBox>(form, "comboBox485Parity")->currentIndex(), 1);
    QCOMPARE(formWidget<QComboBox>(form, "comboBox232BaudRate")->currentText(), QStringLiteral("7 - 9600bps"));
    QCOMPARE(formWidget<QComboBox>(form, "comboBox232Parity")->currentIndex(), 2);
    QCOMPARE(formWidget<QComboBox>(form, "comboBoxCanBaudRate")->currentText(), QStringLiteral("1 - 500K"));
    // CD AB 00 00 read little-endian is 0x0000ABCD, which is shown in hex without leading zeros.
    QCOMPARE(formWidget<QLineEdit>(form, "lineEditCanId")->text(), QStringLiteral("ABCD"));
    QCOMPARE(traffic.reportTexts(), QStringList{QStringLiteral("获取参数完成(6)!")});
}

// Modes 1 and 4 each select a radio button. Mode 2 selects none, so the button checked beforehand
// stays checked.
void TestModel2FormReplies::detectionReply_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("checkedButton");
    QTest::newRow("mode 1") << 1 << "radioButtonLow";
    QTest::newRow("mode 4") << 4 << "radioButtonDouble";
    QTest::newRow("mode 2 ignored") << 2 << "radioButtonHigh";
}

void TestModel2FormReplies::detectionReply()
{
    QFETCH(int, mode);
    QFETCH(QString, checkedButton);
    Model2Form form;
    // Checked before the reply, so a mode that selects no button can be seen to leave it alone.
    formWidget<QRadioButton>(form, "radioButtonHigh")->setChecked(true);
    Traffic traffic(&form);
    // 2C 01 read little-endian is 300 for the device number, and 64 00 is 100 for the detect
    // period. The mode byte is appended after one more zero byte.
    QByteArray record = hex("2C01 6400 00");
    record.append(char(mode)).append(hex("000000000000 00 04 05 0000 02"));
    form.receiveData(radarFrame(0x3C, record));

    // The reply updates the shared global as well as the spin box.
    QCOMPARE(deviceNumber, quint16(300));
    QCOMPARE(formWidget<QSpinBox>(form, "spinBoxDeviceNo")->value(), 300);
    QCOMPARE(formWidget<QSpinBox>(form, "spinBoxDetectPeriod")->value(), 100);
    QCOMPARE(formWidget<QComboBox>(form, "comboBoxProtocolNoCan")->currentText(), QStringLiteral("CAN_NRA24"));
    QCOMPARE(formWidget<QComboBox>(form, "comboBoxProtocolNo")->currentText(), QStringLiteral("TF03"));
    QVERIFY(formWidget<QRadioButton>(form, qPrintable(checkedButton))->isChecked());
    QVERIFY(!formWidget<QCheckBox>(form, "checkBoxUART")->isChecked());
    QVERIFY(formWidget<QCheckBox>(form, "checkBoxRS485")->isChecked());
    QVERIFY(!formWidget<QCheckBox>(form, "checkBoxRS232")->isChecked());
    QCOMPARE(traffic.reportTexts(), QStringList{QStringLiteral("获取参数完成(3C)!")});
}

// Feeds a serial 0x3D reply of six little-endian 16-bit values. They land in the advance dialog as
// detect gate 100, break gate 10, pulse width 10, speed min 5, speed max 120 and adjust 50.
void TestModel2FormReplies::advanceReply()
{
    Model2Form form;
    Traffic traffic(&form);
    // Pulse width 10 is below the dialog's range.
    form.receiveData(radarFrame(0x3D, hex("6400 0A00 0A00 0500 7800 3200")));

    const AdvanceDetectParamDialog &dialog = form.advanceDialog;
    QCOMPARE(dialog.findChild<QSpinBox *>(QStringLiteral("spinBoxDetectGate"))->value(), 100);
    QCOMPARE(dialog.findChild<QSpinBox *>(QStringLiteral("spinBoxBreakGate"))->value(), 10);
    QCOMPARE(dialog.findChild<QSpinBox *>(QStringLiteral("spinBoxSpeedMin"))->value(), 5);
    QCOMPARE(dialog.findChild<QSpinBox *>(QStringLiteral("spinBoxSpeedMax"))->value(), 120);
    QCOMPARE(dialog.findChild<QSpinBox *>(QStringLiteral("spinBoxAdjust"))->value(), 50);
    QCOMPARE(traffic.reportTexts(), QStringList{QStringLiteral("获取参数完成(3D)!")});

    // The radar's 10 is shown as it is, marked, and not written back as a
    // value the radar never held.
    auto *pulseWidth = dialog.findChild<QSpinBox *>(QStringLiteral("spinBoxPulseWidth"));
    QCOMPARE(pulseWidth->value(), 10);
    QVERIFY(hasRedFrame(pulseWidth));
    // Clearing the recorder first means the checks below see only what the Set button causes.
    traffic.clear();
    // With the marked value present, Set must send nothing on either transport and report the
    // invalid pulse width instead.
    dialog.findChild<QPushButton *>(QStringLiteral("pushButtonSet"))->click();
    QVERIFY(traffic.serialFrames().isEmpty());
    QVERIFY(traffic.canFrames().isEmpty());
    QCOMPARE(traffic.reportTexts(), QStringList{QStringLiteral("参数无效: 脉冲宽度!")});
}

// Each row is the acknowledgement of a write. Status 0 reports completion with the command in hex
// without leading zeros, so 0x0C shows as C. Any other status reports an error with the status
// read as a signed little-endian 16-bit value, so FF FF shows as -1. Only a successful 0x3C
// acknowledgement changes the device number.
void TestModel2FormReplies::writeAcknowledgements_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<QByteArray>("status");
    QTest::addColumn<QString>("report");
    QTest::addColumn<int>("deviceNumberAfter");

    QTest::newRow("0x3C status 0") << 0x3C << hex("0000") << "设置参数完成(3C)!" << 77;
    // A refused write leaves the radar's number as it was.
    QTest::newRow("0x3C status 5") << 0x3C << hex("0500") << "设置参数错误(5)!" << 0;
    QTest::newRow("0x06 status 3") << 0x06 << hex("0300") << "设置参数错误(3)!" << 0;
    QTest::newRow("0x01 status 0xFFFF") << 0x01 << hex("FFFF") << "设置参数错误(-1)!" << 0;
    QTest::newRow("0x3D status 0") << 0x3D << hex("0000") << "设置参数完成(3D)!" << 0;
    QTest::newRow("0x0C status 0") << 0x0C << hex("0000") << "设置参数完成(C)!" << 0;
}

// The detection write is sent before Traffic is attached, so the recorder holds only what the
// acknowledgement causes. No acknowledgement may touch the widgets or emit the wave or advance
// signals.
void TestModel2FormReplies::writeAcknowledgements()
{
    QFETCH(int, command);
    QFETCH(QByteArray, status);
    Model2Form form;
    QSignalSpy waves(&form, &RadarConfigForm::showWaveDataSignal);
    QSignalSpy advance(&form, &RadarConfigForm::showAdvanceParamSignal);
    formWidget<QSpinBox>(form, "spinBoxDeviceNo")->setValue(77);
    // The acknowledged number is the one the detection write sent.
    formWidget<QPushButton>(form, "pushButtonDetectParamSet")->click();
    Traffic traffic(&form);

    const QByteArray ack = radarFrame(quint8(command), status);
    // The frame is the 2-byte status plus 9 bytes around it. The shortReplies rows follow the same
    // sum, where payload 65 gives length 74.
    QCOMPARE(ack.size(), 11);
    form.receiveData(ack);

    QFETCH(QString, report);
    QCOMPARE(traffic.reportTexts(), QStringList{report});
    QTEST(int(deviceNumber), "deviceNumberAfter");
    // An acknowledgement carries no settings.
    QCOMPARE(formWidget<QLabel>(form, "labelModel")->text(), QStringLiteral("空"));
    QCOMPARE(formWidget<QLineEdit>(form, "lineEditCanId")->text(), QString());
    QCOMPARE(formWidget<QSpinBox>(form, "spinBoxDeviceNo")->value(), 77);
    QVERIFY(waves.isEmpty());
    QVERIFY(advance.isEmpty());
}

// Each row's name shows the frame length, which is the payload plus 9. For the first five commands
// the payload is one byte less than the replies the other tests feed: 66, 6, 11, 18 and 12.
void TestModel2FormReplies::shortReplies_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("payloadSize");
    QTest::newRow("0x01 len 74") << 0x01 << 65;
    QTest::newRow("0x0B len 14") << 0x0B << 5;
    QTest::newRow("0x06 len 19") << 0x06 << 10;
    QTest::newRow("0x3C len 26") << 0x3C << 17;
    QTest::newRow("0x3D len 20") << 0x3D << 11;
    QTest::newRow("0x0C len 1032") << 0x0C << 1023;
}

// A short reply must be dropped whole. There is no report, no signal, no reply flag and no widget
// change, only a log line, which may name either a short reply or an invalid wave data length.
void TestModel2FormReplies::shortReplies()
{
    QFETCH(int, command);
    QFETCH(int, payloadSize);
    Model2Form form;
    QSignalSpy waves(&form, &RadarConfigForm::showWaveDataSignal);
    QSignalSpy advance(&form, &RadarConfigForm::showAdvanceParamSignal);
    Traffic traffic(&form);
    LogCapture debug;

    form.receiveData(radarFrame(quint8(command), QByteArray(payloadSize, '\x16')));

    QVERIFY(traffic.reports.isEmpty());
    QVERIFY(waves.isEmpty());
    QVERIFY(advance.isEmpty());
    QVERIFY(form.controller->deviceText.isEmpty());
    QVERIFY(!form.controller->comReplied);
    QCOMPARE(formWidget<QLabel>(form, "labelModel")->text(), QStringLiteral("空"));
    QCOMPARE(formWidget<QSpinBox>(form, "spinBoxDeviceNo")->value(), 0);
    QVERIFY(debug.containsStart(QStringLiteral("reply too short:")) || debug.containsStart(QStringLiteral("invalid wave data length:")));
}

void TestModel2FormReplies::checksumErrorThenValidFrame()
{
    // Removes any checksum.txt left by an earlier run, so the checks read only this run's records.
    QFile::remove(QStringLiteral("checksum.txt"));
    Model2Form form;
    Traffic traffic(&form);
    // An 18-byte payload plus 9 gives the 27-byte frame that the record names.
    QByteArray bad = radarFrame(0x3C, QByteArray(18, '\0'));
    // Adding one to the last byte breaks the frame's check value. The report names the command in
    // lowercase hex as 3c.
    bad[bad.size() - 1] = char(bad.at(bad.size() - 1) + 1);
    // The bad frame and a good one arrive in one chunk. The good one must still be handled after
    // the error is reported.
    form.receiveData(bad + radarFrame(0x06, hex("03 00 00 01 07 02 01 CDAB0000")));

    QCOMPARE(traffic.reportTexts(), (QStringList{QStringLiteral("校验和错误(3c)!"), QStringLiteral("获取参数完成(6)!")}));
    QCOMPARE(formWidget<QLineEdit>(form, "lineEditCanId")->text(), QStringLiteral("ABCD"));
    // Flushed so that the file on disk holds the record before it is reopened for reading.
    form.checksumFile.flush();
    QFile records(QStringLiteral("checksum.txt"));
    QVERIFY(records.open(QIODevice::ReadOnly));
    const QByteArray text = records.readAll();
    QVERIFY(text.contains("Checksum Error:KL60\n"));
    QVERIFY(text.contains("MsgArray Len:27\n"));
}

void TestModel2FormReplies::protocolChangeDuringReceive()
{
    // A detection reply switching the output protocol tells what the radar
    // sends from now on: the reply and the height behind it in the same chunk
    // are handled, not emptied away with the buffer.
    Model2Form form;
    Traffic traffic(&form);
    // Counts the heights emitted for measurement data that follows the replies.
    QSignalSpy heights(&form, &BaseDialog::sendHeight);
    // The protocol fields of this record set the serial protocol combo to the protocol of the
    // measurement frame appended after the two replies.
    QByteArray record = hex("0100 6400 00 00 000000000000 00 01 04 0000 01");
    form.receiveData(radarFrame(0x3C, record) + radarFrame(0x06, hex("03 00 00 01 07 02 01 CDAB0000"))
                     + hex("aaaa 0c07 0000 01f4 000000 f5 5555")); // NRA24 5.00 m

    QCOMPARE(formWidget<QComboBox>(form, "comboBoxProtocolNo")->currentText(), QStringLiteral("NRA24"));
    QCOMPARE(traffic.reportTexts(), (QStringList{QStringLiteral("获取参数完成(3C)!"), QStringLiteral("获取参数完成(6)!")}));
    QCOMPARE(formWidget<QComboBox>(form, "comboBoxUartBaudRate")->currentIndex(), 3);
    // Exactly one height, from the trailing measurement frame, and an empty buffer afterwards show
    // that all three frames were used.
    QCOMPARE(heights.size(), 1);
    QVERIFY(form.controller->dataBuffer.isEmpty());
}

// The handler table must hold exactly these 17 identifiers, each even value from 0x30A to 0x32A.
void TestModel2FormReplies::canHandlerMap()
{
    Model2Form form;
    const std::set<quint32> expected = {0x30A, 0x30C, 0x30E, 0x310, 0x312, 0x314, 0x316, 0x318, 0x31A,
                                        0x31C, 0x31E, 0x320, 0x322, 0x324, 0x326, 0x328, 0x32A};
    const QList<quint32> keys = RadarConfigController::canHandlers().keys();
    QCOMPARE(std::set<quint32>(keys.cbegin(), keys.cend()), expected);
    // Two pairs share one handler function: 0x318 with 0x31C, and 0x310 with 0x314.
    // canWriteResults expects the same texts within each pair.
    QCOMPARE(RadarConfigController::canHandlers().value(0x318).handle, RadarConfigController::canHandlers().value(0x31C).handle);
    QCOMPARE(RadarConfigController::canHandlers().value(0x310).handle, RadarConfigController::canHandlers().value(0x314).handle);
}

// The last byte is the status: 0 reports completion and 1 reports failure. The fields are applied
// either way, as the status 1 row still checks the Double button.
void TestModel2FormReplies::canDetectionReply_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QString>("checkedButton");
    QTest::addColumn<QString>("report");
    QTest::newRow("status 0") << hex("2C 04 05 6400 01 02 00") << "radioButtonLow" << "雷达基本参数请求完成!";
    QTest::newRow("status 1") << hex("2C 04 05 6400 04 02 01") << "radioButtonDouble" << "雷达基本参数请求失败!";
    QTest::newRow("mode 2 ignored") << hex("2C 04 05 6400 02 02 00") << "radioButtonHigh" << "雷达基本参数请求完成!";
}

// On CAN the device number is a single byte, so 2C gives 44, unlike the two-byte number of the
// serial reply. The period 64 00 gives 100 as on serial.
void TestModel2FormReplies::canDetectionReply()
{
    QFETCH(QByteArray, payload);
    QFETCH(QString, checkedButton);
    Model2Form form;
    formWidget<QRadioButton>(form, "radioButtonHigh")->setChecked(true);
    Traffic traffic(&form);
    form.receiveCanFrame(canFrame(0x30A, payload));

    QCOMPARE(deviceNumber, quint16(0x2C));
    QCOMPARE(formWidget<QSpinBox>(form, "spinBoxDeviceNo")->value(), 0x2C);
    QCOMPARE(formWidget<QSpinBox>(form, "spinBoxDetectPeriod")->value(), 100);
    QCOMPARE(formWidget<QComboBox>(form, "comboBoxProtocolNoCan")->currentText(), QStringLiteral("CAN_NRA24"));
    QCOMPARE(formWidget<QComboBox>(form, "comboBoxProtocolNo")->currentText(), QStringLiteral("TF03"));
    QVERIFY(formWidget<QRadioButton>(form, qPrintable(checkedButton))->isChecked());
    QVERIFY(formWidget<QCheckBox>(form, "checkBoxRS485")->isChecked());
    QVERIFY(!formWidget<QCheckBox>(form, "checkBoxUART")->isChecked());
    QFETCH(QString, report);
    QCOMPARE(traffic.reportTexts(), QStringList{report});
}

// The field order differs from the serial 0x06 reply. After the UART pair come RS232 baud 7 and
// parity 2, then RS485 baud 0 and parity 1, then CAN baud 1 and a status byte.
void TestModel2FormReplies::canPortReply_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QString>("report");
    QTest::newRow("status 0") << hex("03 00 07 02 00 01 01 00") << "雷达端口信息请求完成!";
    QTest::newRow("status 1") << hex("03 00 07 02 00 01 01 01") << "雷达端口信息请求失败!";
}

// The combos are filled whatever the status; only the report text depends on it.
void TestModel2FormReplies::canPortReply()
{
    QFETCH(QByteArray, payload);
    Model2Form form;
    Traffic traffic(&form);
    form.receiveCanFrame(canFrame(0x316, payload));

    QCOMPARE(formWidget<QComboBox>(form, "comboBoxUartBaudRate")->currentText(), QStringLiteral("3 - 115200bps"));
    QCOMPARE(formWidget<QComboBox>(form, "comboBoxUartParity")->currentText(), QStringLiteral("0 - 无校验"));
    QCOMPARE(formWidget<QComboBox>(form, "comboBox232BaudRate")->currentText(), QStringLiteral("7 - 9600bps"));
    QCOMPARE(formWidget<QComboBox>(form, "comboBox232Parity")->currentText(), QStringLiteral("2 - 奇校验"));
    QCOMPARE(formWidget<QComboBox>(form, "comboBox485BaudRate")->currentText(), QStringLiteral("0 - 921600bps"));
    QCOMPARE(formWidget<QComboBox>(form, "comboBox485Parity")->currentText(), QStringLiteral("1 - 偶校验"));
    QCOMPARE(formWidget<QComboBox>(form, "comboBoxCanBaudRate")->currentText(), QStringLiteral("1 - 500K"));
    QFETCH(QString, report);
    QCOMPARE(traffic.reportTexts(), QStringList{report});
}

// The identifier is in the first four bytes, read little-endian, and the last byte is the status.
// So 78 56 34 12 shows 12345678 even though status 1 reports failure.
void TestModel2FormReplies::canIdReply()
{
    Model2Form form;
    Traffic traffic(&form);
    form.receiveCanFrame(canFrame(0x31A, hex("CDAB0000 00 00")));
    QCOMPARE(formWidget<QLineEdit>(form, "lineEditCanId")->text(), QStringLiteral("ABCD"));
    form.receiveCanFrame(canFrame(0x31A, hex("78563412 00 01")));
    QCOMPARE(formWidget<QLineEdit>(form, "lineEditCanId")->text(), QStringLiteral("12345678"));
    QCOMPARE(traffic.reportTexts(),
             (QStringList{QStringLiteral("雷达端口信息请求完成!"), QStringLiteral("雷达端口信息请求失败!")}));
}

// On CAN the advance values come in two halves. 0x30E carries detect gate, break gate and pulse
// width, and 0x312 carries adjust, speed min and speed max.
void TestModel2FormReplies::canAdvanceReplies()
{
    Model2Form form;
    const AdvanceDetectParamDialog &dialog = form.advanceDialog;
    // Reads a spin box of the advance dialog by its object name.
    auto value = [&dialog](const char *name) { return dialog.findChild<QSpinBox *>(QLatin1String(name))->value(); };

    form.receiveCanFrame(canFrame(0x30E, hex("6400 0A00 0A00")));
    QCOMPARE(value("spinBoxDetectGate"), 100);
    QCOMPARE(value("spinBoxBreakGate"), 10);
    QCOMPARE(value("spinBoxPulseWidth"), 10);
    QCOMPARE(value("spinBoxAdjust"), 1); // the other half is untouched

    form.receiveCanFrame(canFrame(0x312, hex("32 00 05 00 78 00")));
    QCOMPARE(value("spinBoxAdjust"), 50);
    QCOMPARE(value("spinBoxSpeedMin"), 5);
    QCOMPARE(value("spinBoxSpeedMax"), 120);
    // Still 100 from the first frame, so the second half leaves the first half's values as they
    // were.
    QCOMPARE(value("spinBoxDetectGate"), 100);
}

// Each identifier answers with a one-byte status. The first frame sends 00 and expects the success
// text; the second sends 07 and expects the failure text.
void TestModel2FormReplies::canWriteResults_data()
{
    QTest::addColumn<int>("identifier");
    QTest::addColumn<QString>("success");
    QTest::addColumn<QString>("failure");
    QTest::newRow("0x30C") << 0x30C << "雷达基本参数设置完成!" << "雷达基本参数设置失败!";
    QTest::newRow("0x310") << 0x310 << "雷达高级参数设置完成!" << "雷达高级参数设置失败!";
    QTest::newRow("0x314") << 0x314 << "雷达高级参数设置完成!" << "雷达高级参数设置失败!";
    QTest::newRow("0x318") << 0x318 << "雷达端口信息设置完成!" << "雷达端口信息设置失败!";
    QTest::newRow("0x31C") << 0x31C << "雷达端口信息设置完成!" << "雷达端口信息设置失败!";
    QTest::newRow("0x322") << 0x322 << "雷达基本信息请求完成!" << "雷达基本信息请求失败!";
    QTest::newRow("0x324") << 0x324 << "雷达基本信息设置完成!" << "雷达基本信息设置失败!";
}

// A result frame only reports; it sends nothing back on either transport.
void TestModel2FormReplies::canWriteResults()
{
    QFETCH(int, identifier);
    QFETCH(QString, success);
    QFETCH(QString, failure);
    Model2Form form;
    Traffic traffic(&form);
    form.receiveCanFrame(canFrame(quint32(identifier), hex("00")));
    form.receiveCanFrame(canFrame(quint32(identifier), hex("07")));
    QCOMPARE(traffic.reportTexts(), (QStringList{success, failure}));
    QVERIFY(traffic.serial.isEmpty());
    QVERIFY(traffic.can.isEmpty());
}

// A CAN device reply sets canReplied, leaves comReplied false and starts the 2000 ms CAN reply
// timer. It logs the identifier as lowercase hex without a prefix.
void TestModel2FormReplies::canDeviceInfo()
{
    Model2Form form;
    LogCapture debug;
    form.receiveCanFrame(canFrame(0x32A, hex("1600 0A000001")));
    QCOMPARE(formWidget<QLabel>(form, "labelModel")->text(), QStringLiteral("KV-RT02"));
    QCOMPARE(form.controller->deviceText, QStringLiteral("10.0.0.1"));
    QVERIFY(form.controller->canReplied);
    QVERIFY(!form.controller->comReplied);
    QVERIFY(form.controller->canReplyTimer.isActive());
    QCOMPARE(form.controller->canReplyTimer.interval(), 2000);
    // The boot loader is recognised on the byte stream only.
    QVERIFY(!debug.containsStart(QStringLiteral("Enter Radar Update Mode.")));
    QVERIFY(debug.contains(QStringLiteral("Receive CAN ID \"32a\"")));
}

// Lists the shortest payload each identifier is fed elsewhere. Each gets a row one byte shorter,
// and those needing more than one byte get an extra empty row. So 0x30C, which needs 1, gets only
// the len 0 row. 0x320 is left out because canBasicInfoWriteSteps shows an empty 0x320 frame is
// acted on.
void TestModel2FormReplies::shortCanPayloads_data()
{
    QTest::addColumn<int>("identifier");
    QTest::addColumn<int>("size");
    const QList<QPair<int, int>> needs = {{0x30A, 8}, {0x30C, 1}, {0x30E, 6}, {0x310, 1}, {0x312, 6}, {0x314, 1},
                                          {0x316, 8}, {0x318, 1}, {0x31A, 6}, {0x31C, 1}, {0x31E, 2}, {0x322, 1},
                                          {0x324, 1}, {0x326, 8}, {0x328, 3}, {0x32A, 6}};
    for (const auto &need : needs) {
        // addRow formats the name printf-style, so 0x30A with need 8 becomes the row 0x30A len 7.
        QTest::addRow("0x%X len %d", need.first, need.second - 1) << need.first << need.second - 1;
        if (need.second > 1)
            QTest::addRow("0x%X empty", need.first) << need.first << 0;
    }
}

// Any payload shorter than its identifier needs must leave everything unchanged: no report, no
// sent frame, no signal, no reply flag and no widget value.
void TestModel2FormReplies::shortCanPayloads()
{
    QFETCH(int, identifier);
    QFETCH(int, size);
    Model2Form form;
    QSignalSpy advance1(&form, &RadarConfigForm::showAdvanceParamSignal1);
    QSignalSpy advance2(&form, &RadarConfigForm::showAdvanceParamSignal2);
    Traffic traffic(&form);
    form.receiveCanFrame(canFrame(quint32(identifier), QByteArray(size, '\x05')));

    QVERIFY(traffic.reports.isEmpty());
    QVERIFY(traffic.serial.isEmpty());
    QVERIFY(traffic.can.isEmpty());
    QVERIFY(advance1.isEmpty());
    QVERIFY(advance2.isEmpty());
    QVERIFY(!form.controller->canReplied);
    QCOMPARE(formWidget<QSpinBox>(form, "spinBoxDeviceNo")->value(), 0);
    QCOMPARE(formWidget<QLineEdit>(form, "lineEditCanId")->text(), QString());
}

// A remote request and an error frame are dropped even though their identifiers have handlers.
// There is no report, and the controller's online flag is still true afterwards.
void TestModel2FormReplies::nonDataFramesIgnored()
{
    Model2Form form;
    Traffic traffic(&form);
    QCanBusFrame remote(QCanBusFrame::RemoteRequestFrame);
    remote.setFrameId(0x322);
    form.receiveCanFrame(remote);
    QCanBusFrame error(QCanBusFrame::ErrorFrame);
    error.setFrameId(0x30C);
    error.setPayload(hex("00"));
    form.receiveCanFrame(error);
    QVERIFY(traffic.reports.isEmpty());
    QVERIFY(form.controller->online);
}

// The 65 bytes of a CAN basic-information read: "Radar A" and "Roof" in their
// 32-byte fields, one spare byte.
static QByteArray readBlocks()
{
    // 32 + 32 + 1 = 65 bytes, which 13 blocks of five bytes cover exactly.
    return QByteArray("Radar A").append(25, '\0') + QByteArray("Roof").append(28, '\0') + QByteArray(1, '\x7F');
}

// Builds one 0x326 block from the index byte, a zero byte, five data bytes taken at index * 5 and
// a status byte. That is eight bytes, the length shortCanPayloads lists for 0x326.
static QCanBusFrame readBlock(int index, const QByteArray &all, quint8 status = 0)
{
    QByteArray payload;
    payload.append(char(index)).append('\0').append(all.mid(index * 5, 5)).append(char(status));
    return canFrame(0x326, payload);
}

// A 0x31E reply of 0D 00, read little-endian as 13, makes the form request blocks 0 to 12 on
// 0x325. Once all 13 blocks arrive, the two text fields are filled and one empty 0x321 frame is
// sent.
void TestModel2FormReplies::canBasicInfoRead()
{
    Model2Form form;
    Traffic traffic(&form);
    LogCapture debug;
    form.receiveCanFrame(canFrame(0x31E, hex("0D00")));

    QVERIFY(debug.contains(QStringLiteral("Base Info LOOPS 13")));
    QCOMPARE(traffic.reportTexts(), QStringList{QStringLiteral("雷达基本信息_进行中_GET")});
    QStringList requests;
    for (int k = 0; k < 13; ++k)
        requests << QStringLiteral("325:%1").arg(k, 2, 16, QLatin1Char('0')) + QStringLiteral("00");
    QCOMPARE(traffic.canFrames(), requests);

    traffic.clear();
    const QByteArray all = readBlocks();
    for (int k = 0; k < 13; ++k)
        form.receiveCanFrame(readBlock(k, all));
    QCOMPARE(formWidget<QLineEdit>(form, "lineEditDesc")->text(), QStringLiteral("Radar A"));
    QCOMPARE(formWidget<QLineEdit>(form, "lineEditLocationDesc")->text(), QStringLiteral("Roof"));
    QCOMPARE(traffic.canFrames(), QStringList{"321:"});
    QVERIFY(traffic.serial.isEmpty());
}

// With block 3 skipped, 12 blocks of five bytes leave 60 bytes collected when block 12 arrives.
// The form then restarts the whole read and leaves the text fields empty.
void TestModel2FormReplies::canBasicInfoReadLosesBlock()
{
    Model2Form form;
    Traffic traffic(&form);
    const QByteArray all = readBlocks();
    for (int k = 0; k < 13; ++k) {
        if (k != 3)
            form.receiveCanFrame(readBlock(k, all));
    }
    QCOMPARE(form.radar.blockAccumulator.size(), 60);
    // The whole read starts again, on both transports.
    QCOMPARE(traffic.serialFrames(), QList<QByteArray>{hex("4B4C01 0900 0000 00 A1")});
    QCOMPARE(traffic.canFrames(), QStringList{"31d:"});
    QCOMPARE(formWidget<QLineEdit>(form, "lineEditDesc")->text(), QString());

    // The next complete round succeeds.
    traffic.clear();
    // A full round after the failed one still fills the fields, so the leftover bytes do not spoil
    // it.
    for (int k = 0; k < 13; ++k)
        form.receiveCanFrame(readBlock(k, all));
    QCOMPARE(traffic.canFrames(), QStringList{"321:"});
    QCOMPARE(formWidget<QLineEdit>(form, "lineEditDesc")->text(), QStringLiteral("Radar A"));
}

// After a full good read, 65 bytes stay collected. Blocks 0 and 12 with status 1 keep that count
// and send nothing.
void TestModel2FormReplies::canBasicInfoBadStatusIgnored()
{
    Model2Form form;
    Traffic traffic(&form);
    const QByteArray all = readBlocks();
    for (int k = 0; k < 13; ++k)
        form.receiveCanFrame(readBlock(k, all));
    traffic.clear();
    // A block with a bad status neither starts nor ends a read.
    form.receiveCanFrame(readBlock(0, QByteArray(65, 'x'), 1));
    form.receiveCanFrame(readBlock(12, QByteArray(65, 'x'), 1));
    QCOMPARE(form.radar.blockAccumulator.size(), 65);
    QVERIFY(traffic.can.isEmpty());
    QVERIFY(traffic.serial.isEmpty());
}

// Repeating block 5 a thousand times must not grow the collection past 70 bytes. Block 12 then
// restarts the read with 0x31D, as when a block is lost.
void TestModel2FormReplies::canBasicInfoAccumulatorBounded()
{
    Model2Form form;
    const QByteArray all = readBlocks();
    for (int round = 0; round < 1000; ++round)
        form.receiveCanFrame(readBlock(5, all));
    QVERIFY(form.radar.blockAccumulator.size() <= 70);
    Traffic traffic(&form);
    form.receiveCanFrame(readBlock(12, all));
    QCOMPARE(traffic.canFrames(), QStringList{"31d:"});
}

// A 0x320 frame with payload 01 does nothing, while an empty one sends 11 CAN frames at once. The
// englishTexts test shows that payload 00 instead reports the write in progress.
void TestModel2FormReplies::canBasicInfoWriteSteps()
{
    Model2Form form;
    Traffic traffic(&form);
    LogCapture debug;
    form.receiveCanFrame(canFrame(0x320, hex("01")));
    QVERIFY(traffic.can.isEmpty());
    QVERIFY(traffic.reports.isEmpty());

    form.receiveCanFrame(canFrame(0x320, QByteArray()));
    QCOMPARE(traffic.can.size(), 11);
    traffic.clear();

    // A 0x328 step with index 9 and status 0 sends nothing. Index 10 with status 3 sends one empty
    // 0x323 frame and logs both numbers.
    form.receiveCanFrame(canFrame(0x328, hex("0900 00")));
    QVERIFY(traffic.can.isEmpty());
    form.receiveCanFrame(canFrame(0x328, hex("0A00 03")));
    QCOMPARE(traffic.canFrames(), QStringList{"323:"});
    QVERIFY(debug.contains(QStringLiteral("Base Info Loop 10")));
    QVERIFY(debug.contains(QStringLiteral("Base Info Status 3")));
}

// Serial and CAN links read again after the radar falls silent and then answers anew; a TCP client
// link does not.
void TestModel2FormReplies::autoRead_data()
{
    QTest::addColumn<LinkKind>("linkType");
    QTest::addColumn<bool>("readAgainAfterSilence");
    QTest::newRow("serial") << LinkKind::Uart << true;
    QTest::newRow("can") << LinkKind::Can << true;
    QTest::newRow("tcp") << LinkKind::TcpClient << false;
}

// Both timers are stopped so that only fire() drives them. The form is shown and exposed before
// any timer runs.
void TestModel2FormReplies::autoRead()
{
    QFETCH(LinkKind, linkType);
    QFETCH(bool, readAgainAfterSilence);
    // One auto-read sends these four serial requests and six CAN requests. Both lists are compared
    // for every link type, so each auto-read goes out on both transports.
    const QList<QByteArray> reads = {hex("4B4C01 0900 0000 00 A1"), hex("4B4C06 0900 0000 00 A6"),
                                     hex("4B4C3C 0900 0000 00 DC"), hex("4B4C3D 0900 0000 00 DD")};
    const QStringList canReads = {"31d:", "315:", "319:", "309:", "30d:", "311:"};

    Model2Form form;
    form.controller->linkType = linkType;
    form.controller->pollTimer.stop();
    form.controller->autoReadTimer.stop();
    ScriptedRadar radar(form);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    Traffic traffic(&form);
    // CAN links watch the CAN reply timer and flag; every other link type watches the serial pair.
    QTimer &replyTimer = linkType == LinkKind::Can ? form.controller->canReplyTimer : form.controller->comReplyTimer;
    bool &replied = linkType == LinkKind::Can ? form.controller->canReplied : form.controller->comReplied;

    // No answer yet: nothing to read.
    fire(form.controller->autoReadTimer);
    QVERIFY(traffic.serial.isEmpty());

    // A poll sends the device request, the scripted radar answers on a later event-loop pass, and
    // QTRY_VERIFY runs the loop until the flag is set.
    fire(form.controller->pollTimer);
    QTRY_VERIFY(replied);
    traffic.clear();
    fire(form.controller->autoReadTimer);
    QCOMPARE(traffic.serialFrames(), reads);
    QCOMPARE(traffic.canFrames(), canReads);
    // The pending flag is cleared once the reads are sent, so a later auto-read tick sends nothing
    // while answers keep coming.
    QVERIFY(!form.controller->autoReadPending);

    // Once only while the radar keeps answering.
    fire(form.controller->pollTimer);
    // The count holds only serial answers. Reaching 2 on a CAN link as well shows that the poll
    // sends the serial request on every link type.
    QTRY_COMPARE(radar.answers, 2);
    traffic.clear();
    fire(form.controller->autoReadTimer);
    QVERIFY(traffic.serial.isEmpty());

    // A silence of more than 2000 ms: the reply timer expires.
    radar.silent = true;
    // Firing the reply timer directly stands for 2000 ms without an answer. It clears the replied
    // flag and, on serial and CAN links only, sets autoReadPending.
    fire(replyTimer);
    QVERIFY(!replied);
    QCOMPARE(form.controller->autoReadPending, readAgainAfterSilence);

    radar.silent = false;
    fire(form.controller->pollTimer);
    QTRY_VERIFY(replied);
    traffic.clear();
    fire(form.controller->autoReadTimer);
    // After the radar answers again, serial and CAN links send the full read once more, while TCP
    // sends nothing.
    QCOMPARE(traffic.serialFrames(), readAgainAfterSilence ? reads : QList<QByteArray>());
}

// Loads the English translation and checks static texts of the form and its advance dialog. It
// then feeds the same replies to a Model2Form and to an OtherFamilyForm. The first gets English
// reports, while the second keeps the Chinese ones because its class is another translation
// context.
void TestModel2FormReplies::englishTexts()
{
    EnglishTranslation translation;
    QVERIFY(translation.isLoaded());

    Model2Form form;
    OtherFamilyForm other;
    form.retranslate();
    other.retranslate();

    QCOMPARE(form.findChild<QGroupBox *>(QStringLiteral("groupBaseInfo"))->title(), QStringLiteral("Radar Basic Information"));
    QCOMPARE(formWidget<QPushButton>(form, "pushButtonDetectParamAdvance")->text(), QStringLiteral("Advanced Parameters"));
    QCOMPARE(formWidget<QComboBox>(form, "comboBox485Parity")->itemText(1), QStringLiteral("1 - Even Parity"));
    QCOMPARE(formWidget<QLabel>(form, "labelFinalHeight")->text(), QStringLiteral("Empty"));
    QCOMPARE(form.advanceDialog.windowTitle(), QStringLiteral("Advance Parameter"));
    QCOMPARE(form.advanceDialog.findChild<QLabel *>(QStringLiteral("labelDetectGate"))->text(),
             QStringLiteral("Detection Threshold(ms)"));

    // Texts shown from code follow the class of the form.
    QByteArray klvBad = hex("4B4C0D 00 003039 01 5ACF");
    // A zero-filled detection reply and a write acknowledgement with status 3 give one completion
    // report and one error report.
    const QByteArray reply = radarFrame(0x3C, QByteArray(18, '\0'));
    const QByteArray ack = radarFrame(0x06, hex("0300"));
    Traffic english(&form);
    form.receiveData(reply);
    form.receiveData(ack);
    form.receiveData(klvBad);
    // A 0x320 frame with status 00 reports the basic-information write in progress.
    form.receiveCanFrame(canFrame(0x320, hex("00")));
    QCOMPARE(english.reportTexts(), (QStringList{QStringLiteral("Get Parameters Finished(3C)!"),
                                                 QStringLiteral("Parameter Setting Error(3)!"),
                                                 QStringLiteral("Checksum Error (KLV)!"),
                                                 QStringLiteral("Radar Base Info Setting")}));
    Traffic chinese(&other);
    other.receiveData(reply);
    other.receiveData(ack);
    other.receiveData(klvBad);
    other.receiveCanFrame(canFrame(0x320, hex("00")));
    QCOMPARE(chinese.reportTexts(), (QStringList{QStringLiteral("获取参数完成(3C)!"),
                                                 QStringLiteral("设置参数错误(3)!"),
                                                 QStringLiteral("校验和错误(KLV)!"),
                                                 QStringLiteral("雷达基本信息_进行中_SET")}));
}

// QTEST_MAIN creates the application object the widgets need and runs each private slot in
// declaration order.
QTEST_MAIN(TestModel2FormReplies)
#include "tst_model2formreplies.moc"
