/*
 * Drives a Model2Form through its widgets, dialogs and timers, and checks the exact bytes each
 * user action sends. Traffic, attached to a fresh form in each case, collects the serial frames,
 * the CAN frames (written as id, colon and hex payload) and the report texts that the form puts
 * out. The expected write frames come from writeFrame, which builds them from literal bytes rather
 * than from the code under test. Read requests and echo polls are compared as whole literal
 * frames. The port tests also use a pseudo-terminal pair, so the baud rate the form sets on a real
 * line can be read back.
 */
#include "formtesthelpers.h"
#include "model2form.h"
#include "ptypair.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QtTest>

// What a user action sends: literal frames, except that the 8 bytes after the
// access flag of a write are the program's write guard.
class TestModel2FormRequests : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, before every other slot.
    void initTestCase();
    void readButtons_data();
    void readButtons();
    void basicInfoWrite_data();
    void basicInfoWrite();
    void portConfigWrite_data();
    void portConfigWrite();
    void portReopenFollowsTheNewRate();
    void detectionWrite_data();
    void detectionWrite();
    void advanceWrite();
    void invalidValuesAreNotWritten_data();
    void invalidValuesAreNotWritten();
    void textFieldsTakeAtMost32Bytes_data();
    void textFieldsTakeAtMost32Bytes();
    void canIdAcceptsOnlyHexadecimal_data();
    void canIdAcceptsOnlyHexadecimal();
    void pollOnlyWhileVisible();
    void protocolChangeEmptiesTheBuffer();

private:
    // 4B 4C command length 00 00 01, the write guard, fields, checksum; built
    // here from literal bytes, apart from the code under test.
    static QByteArray writeFrame(quint8 command, const QByteArray &fields)
    {
        // The length field counts the whole frame: 2 header bytes, the command, 2 length bytes, 3
        // flag bytes, 8 guard bytes and 1 checksum make 17. For example, basic information has 66
        // field bytes, giving 83, which basicInfoWrite checks against the frame size.
        const int length = 17 + fields.size();
        QByteArray frame = hex("4B4C");
        frame.append(char(command));
        // The length goes out low byte first.
        frame.append(char(length & 0xFF));
        frame.append(char(length >> 8));
        frame.append(hex("0000 01"));
        frame.append(hex("7E81A55AC33C9669")); // the write guard
        frame.append(fields);
        // The checksum is byteSum over every byte before it; the char conversion keeps only its
        // low 8 bits.
        frame.append(char(byteSum(frame)));
        return frame;
    }
};

void TestModel2FormRequests::initTestCase()
{
    // Frames of type QCanBusFrame must be registered before they can pass through QVariant, as
    // signal spies and queued connections need.
    qRegisterMetaType<QCanBusFrame>();
}

void TestModel2FormRequests::readButtons_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QList<QByteArray>>("serial");
    QTest::addColumn<QStringList>("can");

    // A read request is 9 bytes, and its access byte is 00 where a write has 01. The checksum here
    // is 4B+4C+01+09 = A1.
    QTest::newRow("basic information Get") << "pushButtonDescGet"
        << QList<QByteArray>{hex("4B4C01 0900 0000 00 A1")} << QStringList{"31d:"};
    // The port configuration is read on the CAN link with two requests, one per identifier, and
    // with a single frame on serial.
    QTest::newRow("port configuration Get") << "pushButtonBaudRateGet"
        << QList<QByteArray>{hex("4B4C06 0900 0000 00 A6")} << QStringList{"315:", "319:"};
    QTest::newRow("detection Get") << "pushButtonDetectParamGet"
        << QList<QByteArray>{hex("4B4C3C 0900 0000 00 DC")} << QStringList{"309:"};
    // These two names are not widgets of the main form; readButtons maps them to the advanced
    // dialog's button and to the wave viewer's signal.
    QTest::newRow("advanced Get") << "advanced pushButtonGet"
        << QList<QByteArray>{hex("4B4C3D 0900 0000 00 DD")} << QStringList{"30d:", "311:"};
    // The echo request has no CAN counterpart, so no CAN frame is expected.
    QTest::newRow("echo request") << "echo viewer"
        << QList<QByteArray>{hex("4B4C0C 0900 0000 00 AC")} << QStringList{};
}

void TestModel2FormRequests::readButtons()
{
    QFETCH(QString, button);
    Model2Form form;
    Traffic traffic(&form);

    // The advanced dialog's button and the wave viewer are reached directly, because formWidget
    // looks only in the main form.
    if (button == QLatin1String("advanced pushButtonGet"))
        form.advanceDialog.findChild<QPushButton *>(QStringLiteral("pushButtonGet"))->click();
    else if (button == QLatin1String("echo viewer"))
        emit form.waveDataDialog.getWaveDataSignal();
    else
        formWidget<QPushButton>(form, qPrintable(button))->click();

    // QTEST compares against the named column of the current data row.
    QTEST(traffic.serialFrames(), "serial");
    QTEST(traffic.canFrames(), "can");
}

void TestModel2FormRequests::basicInfoWrite_data()
{
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("location");
    QTest::addColumn<QByteArray>("block");

    // The block holds 32 bytes of description followed by 32 of location, each zero-padded. "abc"
    // therefore needs 29 zeros before the empty location's 32.
    const QByteArray zeros29(29, '\0');
    QTest::newRow("3 characters") << "abc" << "" << QByteArray("abc").append(zeros29).append(32, '\0');
    QTest::newRow("location of 32 characters") << "" << QString(32, 'L')
                                               << QByteArray(32, '\0').append(32, 'L');
    // Ten CJK characters are 30 bytes of UTF-8.
    QTest::newRow("description of 32 bytes") << QString::fromUtf8("高度高度高度高度高度ab") << "x"
        << hex("E9AB98 E5BAA6 E9AB98 E5BAA6 E9AB98 E5BAA6 E9AB98 E5BAA6 E9AB98 E5BAA6 6162")
               .append('x').append(31, '\0');
}

void TestModel2FormRequests::basicInfoWrite()
{
    QFETCH(QString, description);
    QFETCH(QString, location);
    QFETCH(QByteArray, block);
    Model2Form form;
    Traffic traffic(&form);
    formWidget<QLineEdit>(form, "lineEditDesc")->setText(description);
    formWidget<QLineEdit>(form, "lineEditLocationDesc")->setText(location);

    formWidget<QPushButton>(form, "pushButtonDescSet")->click();

    // The fields are 0D00 followed by the 64-byte block, 66 bytes in all.
    QCOMPARE(traffic.serialFrames(), QList<QByteArray>{writeFrame(0x01, hex("0D00") + block)});
    QCOMPARE(traffic.serialFrames().first().size(), 83);
    // On CAN, the write starts with only an announcement; the data waits for the radar's reply.
    QCOMPARE(traffic.canFrames(), QStringList{"31f:0b00"});

    // The radar's go-ahead brings the same 64 bytes as eleven CAN blocks.
    traffic.clear();
    // A reply on 0x320 with payload 00 is the go-ahead that releases the CAN blocks.
    form.receiveCanFrame(canFrame(0x320, hex("00")));
    QStringList blocks;
    // Blocks 0 to 9 carry 6 bytes each (60 bytes) and block 10 carries the last 4. Each block is
    // prefixed by its index as one hex byte and a 00, so the last one starts "327:0a00".
    for (int k = 0; k <= 10; ++k) {
        blocks << QStringLiteral("327:%1%2").arg(k, 2, 16, QLatin1Char('0')).arg("00")
                      + QString::fromLatin1(block.mid(6 * k, k < 10 ? 6 : 4).toHex());
    }
    QCOMPARE(traffic.canFrames(), blocks);
    QCOMPARE(traffic.reportTexts(), QStringList{QStringLiteral("雷达基本信息_进行中_SET")});
}

void TestModel2FormRequests::portConfigWrite_data()
{
    QTest::addColumn<int>("comType");
    QTest::addColumn<QString>("serialRate");
    // Each row's rate is what that link's own combo was set to below: UART index 3 gives 115200,
    // RS232 index 7 gives 9600 and RS485 index 0 gives 921600.
    QTest::newRow("UART") << 0 << "115200";
    QTest::newRow("RS232") << 1 << "9600";
    QTest::newRow("RS485") << 2 << "921600";
}

void TestModel2FormRequests::portConfigWrite()
{
    QFETCH(int, comType);
    Model2Form form;
    form.link = LinkKind(comType); // UART, RS232, RS485 in menu order
    Traffic traffic(&form);
    formWidget<QComboBox>(form, "comboBoxUartBaudRate")->setCurrentIndex(3);
    formWidget<QComboBox>(form, "comboBoxUartParity")->setCurrentIndex(0);
    formWidget<QComboBox>(form, "comboBox232BaudRate")->setCurrentIndex(7);
    formWidget<QComboBox>(form, "comboBox232Parity")->setCurrentIndex(2);
    formWidget<QComboBox>(form, "comboBox485BaudRate")->setCurrentIndex(0);
    formWidget<QComboBox>(form, "comboBox485Parity")->setCurrentIndex(1);
    formWidget<QComboBox>(form, "comboBoxCanBaudRate")->setCurrentIndex(1);
    // The lower-case hex id 0x1A2B goes out little-endian as 2B1A0000 in both the serial and the
    // CAN frames.
    formWidget<QLineEdit>(form, "lineEditCanId")->setText(QStringLiteral("1a2b"));

    formWidget<QPushButton>(form, "pushButtonBaudRateSet")->click();

    // UART, RS485, RS232, CAN; then the identifier.
    QCOMPARE(traffic.serialFrames(), QList<QByteArray>{writeFrame(0x06, hex("03 00 00 01 07 02 01 2B1A0000"))});
    // 17 + 11 field bytes = 28.
    QCOMPARE(traffic.serialFrames().first().size(), 28);
    // CAN splits the write in two: the seven setting bytes on 0x317 and the identifier on 0x31b.
    QCOMPARE(traffic.canFrames(), (QStringList{"317:03000001070201", "31b:2b1a0000"}));
    // The COM page's own rate follows the rate just written for the link in use, so the delayed
    // reopen matches the radar.
    QTEST(form.comForm.findChild<QComboBox *>(QStringLiteral("comboBoxComPortBaud"))->currentText(), "serialRate");
    // The reopen waits one second in a single shot instead of switching the port while the frame
    // may still be on the line.
    QVERIFY(form.portReopenTimer.isActive());
    QVERIFY(form.portReopenTimer.isSingleShot());
    QCOMPARE(form.portReopenTimer.interval(), 1000);
}

void TestModel2FormRequests::portReopenFollowsTheNewRate()
{
    PtyPair pty;
    QVERIFY(pty.isValid());
    Model2Form form;
    auto *portName = form.comForm.findChild<QComboBox *>(QStringLiteral("comboBoxComPortNum"));
    auto *portBaud = form.comForm.findChild<QComboBox *>(QStringLiteral("comboBoxComPortBaud"));
    portName->setCurrentText(pty.slavePath());
    portBaud->setCurrentText(QStringLiteral("9600"));
    // The connect slot is called directly, without a click, so the port opens before the first
    // check.
    form.comForm.on_pushButtonComPotConnect_clicked();
    QVERIFY(form.comForm.serialPort.isOpen());
    QCOMPARE(pty.baudRate(), 9600);

    formWidget<QComboBox>(form, "comboBoxUartBaudRate")->setCurrentIndex(3);
    formWidget<QLineEdit>(form, "lineEditCanId")->setText(QStringLiteral("1A2B"));
    formWidget<QPushButton>(form, "pushButtonBaudRateSet")->click();
    // The timer's second is the radar's time to switch; this test plays it.
    QVERIFY(form.portReopenTimer.isActive());
    form.portReopenTimer.stop();
    // The whole 28-byte frame must arrive at the old rate of 9600 before the port moves.
    QCOMPARE(pty.readAtLeast(28).size(), 28);
    QCOMPARE(pty.baudRate(), 9600);

    // A direct emit of timeout runs the reopen before the next line, with no event loop needed.
    QVERIFY(QMetaObject::invokeMethod(&form.portReopenTimer, "timeout", Qt::DirectConnection));
    QVERIFY(form.comForm.serialPort.isOpen());
    // UART index 3 is 115200, the rate written above.
    QCOMPARE(pty.baudRate(), 115200);
}

void TestModel2FormRequests::detectionWrite_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("enables"); // bit 0 UART, 1 RS485, 2 RS232
    QTest::addColumn<QByteArray>("modeAndFlags");

    // Low gives mode byte 01, High gives 00 and Double gives 04. With no radio checked, the mode
    // byte is 04, as for Double.
    QTest::newRow("Display2, RS485 only") << "radioButtonLow" << 0x2 << hex("01 02");
    QTest::newRow("Display1, all ports") << "radioButtonHigh" << 0x7 << hex("00 07");
    QTest::newRow("Display3, UART and RS232") << "radioButtonDouble" << 0x5 << hex("04 05");
    QTest::newRow("no display chosen, no port") << "" << 0x0 << hex("04 00");
}

void TestModel2FormRequests::detectionWrite()
{
    QFETCH(QString, mode);
    QFETCH(int, enables);
    QFETCH(QByteArray, modeAndFlags);
    Model2Form form;
    Traffic traffic(&form);
    // 300 is 0x012C and 100 is 0x0064; they go out little-endian as 2C01 and 6400.
    formWidget<QSpinBox>(form, "spinBoxDeviceNo")->setValue(300);
    formWidget<QSpinBox>(form, "spinBoxDetectPeriod")->setValue(100);
    formWidget<QComboBox>(form, "comboBoxProtocolNo")->setCurrentIndex(4);
    formWidget<QComboBox>(form, "comboBoxProtocolNoCan")->setCurrentIndex(1);
    if (!mode.isEmpty())
        formWidget<QRadioButton>(form, qPrintable(mode))->setChecked(true);
    formWidget<QCheckBox>(form, "checkBoxUART")->setChecked(enables & 1);
    formWidget<QCheckBox>(form, "checkBoxRS485")->setChecked(enables & 2);
    formWidget<QCheckBox>(form, "checkBoxRS232")->setChecked(enables & 4);
    // Leftover bytes are placed in the stream buffer to show that a detection write discards them.
    form.controller->dataBuffer = "stale stream bytes";

    formWidget<QPushButton>(form, "pushButtonDetectParamSet")->click();

    const char modeByte = modeAndFlags.at(0);
    const char flagsByte = modeAndFlags.at(1);
    QByteArray record = hex("2C01 6400 00");
    record.append(modeByte).append(hex("000000000000 00 01 04 0000")).append(flagsByte);
    QCOMPARE(traffic.serialFrames(), QList<QByteArray>{writeFrame(0x3C, record)});
    // The record is 18 bytes, and 17 + 18 = 35.
    QCOMPARE(traffic.serialFrames().first().size(), 35);
    // The CAN frame packs the device number, 04, the period, the mode and the flags into seven
    // bytes.
    QByteArray can = hex("2C 01 04 6400");
    can.append(modeByte).append(flagsByte);
    QCOMPARE(traffic.canFrames(), QStringList{"30b:" + QString::fromLatin1(can.toHex())});
    QVERIFY(form.controller->dataBuffer.isEmpty());
}

void TestModel2FormRequests::advanceWrite()
{
    Model2Form form;
    Traffic traffic(&form);
    AdvanceDetectParamDialog &dialog = form.advanceDialog;
    // The values go out little-endian: 100, 10, 50, 5, 120 and 50 become 6400, 0A00, 3200, 0500,
    // 7800 and 3200.
    dialog.findChild<QSpinBox *>(QStringLiteral("spinBoxDetectGate"))->setValue(100);
    dialog.findChild<QSpinBox *>(QStringLiteral("spinBoxBreakGate"))->setValue(10);
    dialog.findChild<QSpinBox *>(QStringLiteral("spinBoxPulseWidth"))->setValue(50);
    dialog.findChild<QSpinBox *>(QStringLiteral("spinBoxSpeedMin"))->setValue(5);
    dialog.findChild<QSpinBox *>(QStringLiteral("spinBoxSpeedMax"))->setValue(120);
    dialog.findChild<QSpinBox *>(QStringLiteral("spinBoxAdjust"))->setValue(50);

    dialog.findChild<QPushButton *>(QStringLiteral("pushButtonSet"))->click();

    // The serial order is detect gate, break gate, pulse width, minimum speed, maximum speed and
    // adjust.
    QCOMPARE(traffic.serialFrames(), QList<QByteArray>{writeFrame(0x3D, hex("6400 0A00 3200 0500 7800 3200"))});
    QCOMPARE(traffic.serialFrames().first().size(), 29);
    // The second CAN frame puts the adjust value (3200) before the minimum and maximum speeds.
    QCOMPARE(traffic.canFrames(), (QStringList{"30f:64000a003200", "313:320005007800"}));
}

void TestModel2FormRequests::invalidValuesAreNotWritten_data()
{
    QTest::addColumn<QString>("field");
    // An empty value clears the field, "unselected" leaves a combo with no choice, and a "set:"
    // prefix marks text that is set directly instead of typed.
    QTest::addColumn<QString>("value"); // see enterValue()
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("report");
    QTest::addColumn<QString>("toolTip");

    const QString detection = QStringLiteral("pushButtonDetectParamSet");
    const QString ports = QStringLiteral("pushButtonBaudRateSet");
    // The "advanced " prefix, 9 characters, sends the lookup to the advanced dialog; mid(9) strips
    // it below.
    const QString advanced = QStringLiteral("advanced pushButtonSet");
    QTest::newRow("设备编号 empty") << "spinBoxDeviceNo" << "" << detection << "参数无效: 设备编号!" << "范围: 0 - 65535";
    QTest::newRow("设备编号 65536") << "spinBoxDeviceNo" << "65536" << detection << "参数无效: 设备编号!" << "范围: 0 - 65535";
    QTest::newRow("检测周期 49") << "spinBoxDetectPeriod" << "49" << detection << "参数无效: 检测周期!" << "范围: 50 - 1000";
    QTest::newRow("检测周期 1001") << "spinBoxDetectPeriod" << "1001" << detection << "参数无效: 检测周期!" << "范围: 50 - 1000";
    QTest::newRow("检测周期 99999") << "spinBoxDetectPeriod" << "99999" << detection << "参数无效: 检测周期!" << "范围: 50 - 1000";
    QTest::newRow("检测周期 empty") << "spinBoxDetectPeriod" << "" << detection << "参数无效: 检测周期!" << "范围: 50 - 1000";
    QTest::newRow("COM通信协议 unselected") << "comboBoxProtocolNo" << "unselected" << detection << "参数无效: COM通信协议!" << "从列表中选择一项";
    QTest::newRow("CAN通信协议 unselected") << "comboBoxProtocolNoCan" << "unselected" << detection << "参数无效: CAN通信协议!" << "从列表中选择一项";
    QTest::newRow("UART 波特率 unselected") << "comboBoxUartBaudRate" << "unselected" << ports << "参数无效: UART 波特率!" << "从列表中选择一项";
    QTest::newRow("RS485 校验位 unselected") << "comboBox485Parity" << "unselected" << ports << "参数无效: RS485 校验位!" << "从列表中选择一项";
    QTest::newRow("CAN 波特率 unselected") << "comboBoxCanBaudRate" << "unselected" << ports << "参数无效: CAN 波特率!" << "从列表中选择一项";
    // 20000000 hex is one above 1FFFFFFF, the largest 29-bit identifier.
    QTest::newRow("CAN ID above 29 bits") << "lineEditCanId" << "20000000" << ports << "参数无效: CAN ID!" << "十六进制: 0 - 1FFFFFFF";
    QTest::newRow("CAN ID empty") << "lineEditCanId" << "" << ports << "参数无效: CAN ID!" << "十六进制: 0 - 1FFFFFFF";
    // Eleven CJK characters are 33 bytes of UTF-8; typing stops before, a program need not.
    QTest::newRow("位置描述 of 33 bytes") << "lineEditLocationDesc" << QString::fromUtf8("set:高度高度高度高度高度高")
                                        << "pushButtonDescSet" << "参数无效: 位置描述!" << "最多 32 字节 (UTF-8)";
    QTest::newRow("检测门限 65536") << "spinBoxDetectGate" << "65536" << advanced << "参数无效: 检测门限(ms)!" << "范围: 0 - 65535";
    QTest::newRow("断裂门限 101") << "spinBoxBreakGate" << "101" << advanced << "参数无效: 断裂门限!" << "范围: 0 - 100";
    QTest::newRow("脉冲宽度 24") << "spinBoxPulseWidth" << "24" << advanced << "参数无效: 脉冲宽度!" << "范围: 25 - 1000";
    QTest::newRow("增益调节 0") << "spinBoxAdjust" << "0" << advanced << "参数无效: 增益调节!" << "范围: 1 - 100";
    QTest::newRow("增益调节 empty") << "spinBoxAdjust" << "" << advanced << "参数无效: 增益调节!" << "范围: 1 - 100";
    QTest::newRow("最大速度 251") << "spinBoxSpeedMax" << "251" << advanced << "参数无效: 最大速度(km/h)!" << "范围: 0 - 250";
}

// The value stays as entered, marked, while the press that would write it
// (and takes the focus from the field) sends nothing and names the field.
void TestModel2FormRequests::invalidValuesAreNotWritten()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, button);
    QFETCH(QString, report);
    QFETCH(QString, toolTip);
    Model2Form form;
    const bool inDialog = button.startsWith(QLatin1String("advanced "));
    QWidget &window = inDialog ? static_cast<QWidget &>(form.advanceDialog) : form;
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QWidget *widget = inDialog ? form.advanceDialog.findChild<QWidget *>(field) : formWidget<QWidget>(form, qPrintable(field));
    auto *press = inDialog ? form.advanceDialog.findChild<QPushButton *>(button.mid(9))
                           : formWidget<QPushButton>(form, qPrintable(button));
    QVERIFY(widget && press);
    // Traffic is attached only after the widgets are found, so the lookups add nothing to the
    // counts.
    Traffic traffic(&form);

    enterValue(widget, value);
    // The field is marked as soon as the value is entered, before any press.
    QVERIFY(hasRedFrame(widget));
    QTest::mouseClick(press, Qt::LeftButton);

    QVERIFY(traffic.serialFrames().isEmpty());
    QVERIFY(traffic.canFrames().isEmpty());
    QCOMPARE(traffic.reportTexts(), QStringList{report});
    QVERIFY(!form.portReopenTimer.isActive());
    QVERIFY(!widget->hasFocus());
    // Combos are skipped because an unselected combo has no entered text to compare.
    if (!qobject_cast<QComboBox *>(widget))
        QCOMPARE(fieldText(widget), value.startsWith(QLatin1String("set:")) ? value.mid(4) : value);
    QCOMPARE(widget->toolTip(), toolTip);
    QVERIFY(hasRedFrame(widget));
}

void TestModel2FormRequests::textFieldsTakeAtMost32Bytes_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("pasted"); // all at once instead of character by character
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("left");
    // The label counts the UTF-8 bytes still free out of 32.
    QTest::newRow("empty") << "" << false << "" << "剩余 32 字节";
    QTest::newRow("40 ASCII characters typed") << QString(40, 'L') << false << QString(32, 'L') << "剩余 0 字节";
    // Three bytes each: the eleventh would make 33.
    QTest::newRow("11 CJK characters typed") << QString::fromUtf8("高度高度高度高度高度高") << false
                                             << QString::fromUtf8("高度高度高度高度高度") << "剩余 2 字节";
    // Nothing is cut off unseen: a paste that does not fit is refused whole.
    QTest::newRow("33 bytes pasted") << QString(33, 'L') << true << "" << "剩余 32 字节";
    QTest::newRow("32 bytes pasted") << QString(32, 'L') << true << QString(32, 'L') << "剩余 0 字节";
}

void TestModel2FormRequests::textFieldsTakeAtMost32Bytes()
{
    QFETCH(QString, typed);
    QFETCH(bool, pasted);
    QFETCH(QString, shown);
    QFETCH(QString, left);
    Model2Form form;
    auto *location = formWidget<QLineEdit>(form, "lineEditLocationDesc");
    if (pasted) {
        // insert with the whole string acts as one paste, which is either taken whole or refused.
        location->insert(typed);
    } else {
        // One insert per character acts like typing, so the limit stops at the last character that
        // fits.
        for (const QChar character : typed)
            location->insert(character);
    }
    QCOMPARE(location->text(), shown);
    QCOMPARE(formWidget<QLabel>(form, "labelLocationDescBytes")->text(), left);
    // Text capped at 32 bytes is never marked invalid.
    QVERIFY(!hasRedFrame(location));

    Traffic traffic(&form);
    formWidget<QPushButton>(form, "pushButtonDescSet")->click();
    QCOMPARE(traffic.serialFrames().size(), 1);
    // The location starts at byte 50: 16 header bytes, 0D00, and the 32-byte description. It fills
    // 32 bytes, zero-padded.
    QCOMPARE(traffic.serialFrames().first().mid(50, 32), shown.toUtf8().append(32 - shown.toUtf8().size(), '\0'));
}

void TestModel2FormRequests::canIdAcceptsOnlyHexadecimal_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");

    QTest::newRow("hex digits") << "1a2B" << "1a2B";
    QTest::newRow("letters beyond F dropped") << "ZZZ" << "";
    QTest::newRow("mixed") << "1G2" << "12";
    QTest::newRow("nine digits cut at eight") << "123456789" << "12345678";
}

void TestModel2FormRequests::canIdAcceptsOnlyHexadecimal()
{
    QFETCH(QString, typed);
    Model2Form form;
    auto *edit = formWidget<QLineEdit>(form, "lineEditCanId");
    // keyClicks goes through the line edit's key handling, so the hex filter and the 8-digit limit
    // apply as in real typing.
    QTest::keyClicks(edit, typed);
    QTEST(edit->text(), "shown");
}

void TestModel2FormRequests::pollOnlyWhileVisible()
{
    Model2Form form;
    // The test ticks the poll itself: the running timer would add a tick of
    // its own whenever showing the window takes a second.
    form.controller->pollTimer.stop();
    Traffic traffic(&form);
    // A tick while the form is hidden must send nothing on either link.
    QVERIFY(QMetaObject::invokeMethod(&form.controller->pollTimer, "timeout", Qt::DirectConnection));
    QVERIFY(traffic.serial.isEmpty());
    QVERIFY(traffic.can.isEmpty());

    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(QMetaObject::invokeMethod(&form.controller->pollTimer, "timeout", Qt::DirectConnection));
    // The device poll's checksum is 4B+4C+0B+09 = AB.
    QCOMPARE(traffic.serialFrames(), QList<QByteArray>{hex("4B4C0B 0900 0000 00 AB")});
    QCOMPARE(traffic.canFrames(), QStringList{"329:"});
}

void TestModel2FormRequests::protocolChangeEmptiesTheBuffer()
{
    Model2Form form;
    // The buffer holds a partial frame from the old protocol, which must not be parsed under the
    // new one.
    form.controller->dataBuffer = hex("AAAA 0C07");
    formWidget<QComboBox>(form, "comboBoxProtocolNo")->setCurrentText(QStringLiteral("NRA24"));
    QVERIFY(form.controller->dataBuffer.isEmpty());
}

// QTEST_MAIN creates the application object and runs every private slot in order.
QTEST_MAIN(TestModel2FormRequests)
#include "tst_model2formrequests.moc"
