/*
 * Feeds Model1Form reply frames through receiveData, in the form the link hands them over, and
 * captures what the form sends through Traffic's spies on its serial, CAN and report signals.
 * Widgets are looked up by object name inside the form's own groups. Frames are built locally,
 * with a byte-sum checksum, so the expected bytes do not depend on the code under test. The cases
 * cover the layout and defaults, the frame each button sends, decoding of the info, port and
 * detection replies, and the rule that a group is written only after its read reply. They also
 * cover heights in two frame formats, retranslation, and fields holding values outside their
 * accepted range.
 */
#include "formtesthelpers.h"
#include "englishtranslation.h"
#include "model1form.h"
#include "rangespinbox.h"
#include "ui_basedialog.h"

#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

// The 1000M form without a radar: replies are fed as the link would hand them
// over, requests are taken from its sendData signal.
class TestModel1Form : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void construction();
    void requestButtons_data();
    void requestButtons();
    void radarInfoLabels_data();
    void radarInfoLabels();
    void settingsReplies();
    void newRadarIsReadBeforeItIsWritten();
    void detectionReports_data();
    void detectionReports();
    void ver2Heights();
    void heightsReachThePlotWithTheirValidity();
    void englishKeepsShownValues();
    void invalidValuesAreNotWritten_data();
    void invalidValuesAreNotWritten();
    void radarValuesOutsideTheRangeAreShownAsSent();
};

namespace {

// A 1000M reply: 51 56 command length 00 payload sum8, built apart from the code under test.
QByteArray qvReply(quint8 command, const QByteArray &payload)
{
    // The length byte counts the 5-byte header plus the checksum, hence 6 plus the payload. For
    // payload 05 2A that is 08, and the sum 51+56+24+08+00+05+2A = 0x102 ends the frame with 02,
    // as the port set row expects.
    QByteArray frame = hex("5156");
    frame.append(char(command));
    frame.append(char(6 + payload.size()));
    frame.append('\0');
    frame.append(payload);
    frame.append(char(byteSum(frame)));
    return frame;
}

QString labelText(Model1Form &form, const char *name)
{
    return formWidget<QLabel>(form, name)->text();
}

} // namespace

void TestModel1Form::initTestCase()
{
    // QSignalSpy can only record the frame argument of sendCanFrame once the type is registered.
    qRegisterMetaType<QCanBusFrame>();
}

void TestModel1Form::construction()
{
    Model1Form form;
    // The four groups must sit next to each other in the base dialog's vertical layout, in this
    // order, starting at the info group.
    QVBoxLayout *layout = form.BaseDialog::ui->verticalLayout;
    const int first = layout->indexOf(form.findChild<QWidget *>(QStringLiteral("groupBoxInfo")));
    QVERIFY(first >= 0);
    const char *const order[] = {"groupBoxInfo", "groupBoxConfig", "groupBoxHeight", "groupBoxUpdate"};
    for (int k = 0; k < 4; ++k)
        QCOMPARE(layout->itemAt(first + k)->widget()->objectName(), QLatin1String(order[k]));

    // The info request button is hidden while the port read button is shown; every info label
    // starts with the placeholder 空.
    QVERIFY(formWidget<QPushButton>(form, "pushButtonGetInfo")->isHidden());
    QVERIFY(!formWidget<QPushButton>(form, "pushButtonBaudGet")->isHidden());
    for (const char *name : {"labelModel", "labelVersion", "labelStatus", "labelPeriod", "labelOutputRate",
                             "labelOutputType", "labelFinalHeight", "labelFinalHeightValid"})
        QCOMPARE(labelText(form, name), QStringLiteral("空"));

    auto *period = formWidget<RangeSpinBox>(form, "spinBoxPeriod");
    // The accepted range is 70 to 250, and the spin box starts at its lowest accepted value.
    QCOMPARE(period->acceptedMinimum(), 70);
    QCOMPARE(period->acceptedMaximum(), 250);
    QCOMPARE(period->value(), 70);
    QCOMPARE(formWidget<RangeSpinBox>(form, "spinBoxDeviceNo")->acceptedMaximum(), 99);
    auto *baud = formWidget<QComboBox>(form, "comboBoxBaudRate");
    QCOMPARE(baud->count(), 12);
    // Baud items read "index - rate", with the custom entry as item 11.
    QCOMPARE(baud->itemText(0), QStringLiteral("0 - 3000000bps"));
    QCOMPARE(baud->itemText(11), QStringLiteral("自定义"));
    auto *protocol = formWidget<QComboBox>(form, "comboBoxProtoNum");
    QCOMPARE(protocol->count(), 12);
    QCOMPARE(protocol->itemText(11), QStringLiteral("11"));
    // The bar shows its percentage.
    QVERIFY(formWidget<QProgressBar>(form, "progressBar")->isTextVisible());

    auto *serialRates = form.comForm.findChild<QComboBox *>(QStringLiteral("comboBoxComPortBaud"));
    QStringList rates;
    for (int k = 0; k < serialRates->count(); ++k)
        rates << serialRates->itemText(k);
    // The serial page lists its rates from highest to lowest.
    QCOMPARE(rates, (QStringList{"3000000", "921600", "750000", "460800", "230400", "115200", "57600", "56000",
                                 "38400", "19200", "9600"}));
}

void TestModel1Form::requestButtons_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QByteArray>("frame");

    // Read requests carry 01 in the fifth byte, and set requests carry 00. For the info read:
    // 51+56+70+06+01 = 0x11E, whose low byte 1E closes the frame.
    QTest::newRow("info") << "pushButtonGetInfo" << hex("5156 70 06 01 1e");
    QTest::newRow("detection get") << "pushButtonDetectGet" << hex("5156 20 06 01 ce");
    // Protocol 3, period 120; no read reply yet, so the reserved bytes are zero.
    QTest::newRow("detection set") << "pushButtonDetectSet" << hex("5156 20 0c 00 00000000 03 78 4e");
    QTest::newRow("port get") << "pushButtonBaudGet" << hex("5156 24 06 01 d2");
    // Index 5 (115200), device 42.
    QTest::newRow("port set") << "pushButtonBaudSet" << hex("5156 24 08 00 05 2a 02");
}

void TestModel1Form::requestButtons()
{
    QFETCH(QString, button);
    QFETCH(QByteArray, frame);

    // The widgets are set before the click, so the set rows encode these values: protocol 3,
    // period 120, baud index 5, device 42.
    Model1Form form;
    formWidget<QComboBox>(form, "comboBoxProtoNum")->setCurrentIndex(3);
    formWidget<QSpinBox>(form, "spinBoxPeriod")->setValue(120);
    formWidget<QComboBox>(form, "comboBoxBaudRate")->setCurrentIndex(5);
    formWidget<QSpinBox>(form, "spinBoxDeviceNo")->setValue(42);
    Traffic traffic(&form);
    // The click is invoked by name, so the row's button string picks the button.
    QMetaObject::invokeMethod(formWidget<QPushButton>(form, qPrintable(button)), "click");
    QCOMPARE(traffic.serialFrames(), QList<QByteArray>{frame});
    // Every request goes out on the serial signal; none is sent as a CAN frame.
    QVERIFY(traffic.canFrames().isEmpty());
}

void TestModel1Form::radarInfoLabels_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QStringList>("labels"); // model, version, output type, status, period, rate

    // The last payload byte is a code from which the period is code/2 ms (integer) and the rate
    // 1000/code Hz. Code 0x14 = 20 gives 10ms and 50Hz; code 3 gives 1ms and 333.333Hz.
    QTest::newRow("model 5, target, scan on, code 20")
        << hex("05 010402 01 00 01 14")
        << QStringList{"5 - HX500", "1.4.2", "1 - 目标", "1 - 天线扫描开启", "10ms", "50Hz"};
    QTest::newRow("model 2, none, scan off, code 3")
        << hex("02 0a0b0c 00 00 00 03")
        << QStringList{"2 - HX200", "10.11.12", "0 - 无", "0 - 天线扫描关闭", "1ms", "333.333Hz"};
    // With code 0 the rate is 1000/0, shown as inf. Model 4 and type 4 have no name and keep 空,
    // while status byte 2 shows as "1 - scan on".
    QTest::newRow("unknown model and type, code 0 keep their placeholders")
        << hex("04 000000 04 00 02 00")
        << QStringList{"空", "0.0.0", "空", "1 - 天线扫描开启", "0ms", "infHz"};
    QTest::newRow("model 3, simulate") << hex("03 010000 03 00 00 c8")
                                       << QStringList{"3 - HX300", "1.0.0", "3 - 模拟", "0 - 天线扫描关闭", "100ms", "5Hz"};
}

void TestModel1Form::radarInfoLabels()
{
    QFETCH(QByteArray, payload);
    QFETCH(QStringList, labels);

    Model1Form form;
    form.receiveData(qvReply(0x70, payload));
    const QStringList shown{labelText(form, "labelModel"), labelText(form, "labelVersion"),
                            labelText(form, "labelOutputType"), labelText(form, "labelStatus"),
                            labelText(form, "labelPeriod"), labelText(form, "labelOutputRate")};
    QCOMPARE(shown, labels);
    // The decoded version becomes the controller's device text, and any info reply marks the
    // serial link as answered.
    QCOMPARE(form.controller->deviceText, labels.at(1));
    QVERIFY(form.controller->comReplied);
}

void TestModel1Form::settingsReplies()
{
    Model1Form form;
    Traffic traffic(&form);
    // Two replies arrive in one chunk and are split. Port payload 03 11 gives baud index 3 and
    // device 17. Detection payload 01020304 04 96 keeps the four leading bytes and gives protocol
    // 4 and period 0x96 = 150. Only the detection reply is reported.
    form.receiveData(qvReply(0x24, hex("03 11")) + qvReply(0x20, hex("01020304 04 96")));
    QCOMPARE(formWidget<QComboBox>(form, "comboBoxBaudRate")->currentIndex(), 3);
    QCOMPARE(formWidget<QSpinBox>(form, "spinBoxDeviceNo")->value(), 17);
    QCOMPARE(formWidget<QComboBox>(form, "comboBoxProtoNum")->currentIndex(), 4);
    QCOMPARE(formWidget<QSpinBox>(form, "spinBoxPeriod")->value(), 150);
    QCOMPARE(traffic.reportTexts(), QStringList{QStringLiteral("完成(20)!")});

    // The write sends the kept bytes back with what the widgets hold.
    traffic.clear();
    formWidget<QPushButton>(form, "pushButtonDetectSet")->click();
    // The kept bytes 01020304 go back unchanged. The sum 0xD3 + 01+02+03+04 + 04 + 96 = 0x177 ends
    // the frame with 77.
    QCOMPARE(traffic.serialFrames(), QList<QByteArray>{hex("5156 20 0c 00 01020304 04 96 77")});
}

// The TCP server's current device changes: nothing of the previous radar
// stays, and no group is written before the new radar's read reply came.
void TestModel1Form::newRadarIsReadBeforeItIsWritten()
{
    Model1Form form;
    const int periodBeforeAnyRead = formWidget<QSpinBox>(form, "spinBoxPeriod")->value();
    Traffic traffic(&form);
    form.receiveData(qvReply(0x70, hex("05 010402 01 00 01 14")) + qvReply(0x24, hex("03 11"))
                     + qvReply(0x20, hex("01020304 04 96")));
    QCOMPARE(labelText(form, "labelVersion"), QStringLiteral("1.4.2"));

    // Switching the server's client clears the device text and the online state, and marks a read
    // as pending.
    form.controller->switchServerClient(4);
    QVERIFY(form.controller->deviceText.isEmpty());
    QVERIFY(!form.controller->online);
    QVERIFY(form.controller->autoReadPending);
    QCOMPARE(labelText(form, "labelVersion"), QStringLiteral("空"));
    QCOMPARE(labelText(form, "labelModel"), QStringLiteral("空"));
    QCOMPARE(formWidget<QSpinBox>(form, "spinBoxDeviceNo")->value(), 0);
    // The period returns to the form's initial value, not to zero.
    QCOMPARE(formWidget<QSpinBox>(form, "spinBoxPeriod")->value(), periodBeforeAnyRead);
    // The protocol number stays: it decodes the link's heights.
    QCOMPARE(formWidget<QComboBox>(form, "comboBoxProtoNum")->currentIndex(), 4);

    traffic.clear();
    formWidget<QPushButton>(form, "pushButtonDetectSet")->click();
    formWidget<QPushButton>(form, "pushButtonBaudSet")->click();
    QVERIFY(traffic.serialFrames().isEmpty());
    // Each write is refused with a report, because neither group has had a read reply from the new
    // radar.
    QCOMPARE(traffic.reportTexts(), (QStringList{QStringLiteral("请先读取参数!"), QStringLiteral("请先读取参数!")}));

    // The new radar's detection reply: its own reserved bytes go back, not the previous radar's.
    form.receiveData(qvReply(0x20, hex("0a0b0c0d 02 64")));
    traffic.clear();
    formWidget<QPushButton>(form, "pushButtonDetectSet")->click();
    formWidget<QPushButton>(form, "pushButtonBaudSet")->click();
    // Only the detection group has been read, so only its write goes out, with checksum 0x167
    // giving 67; the port write is still refused.
    QCOMPARE(traffic.serialFrames(), QList<QByteArray>{hex("5156 20 0c 00 0a0b0c0d 02 64 67")});
    QCOMPARE(traffic.reportTexts(), QStringList{QStringLiteral("请先读取参数!")});
}

void TestModel1Form::detectionReports_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("report");

    // The two bytes after the length are a little-endian status: 00 00 means done, while 02 01 is
    // 0x0102 = 258 and is reported as an error with that number.
    QTest::newRow("write done") << hex("5156 20 08 00 00 00 cf") << "完成(20)!";
    QTest::newRow("write refused, status 258") << hex("5156 20 08 02 01 00 d2") << "错误(258)!";
    // The same reply as the first row with its checksum one higher, so only a checksum error is
    // reported.
    QTest::newRow("bad sum") << hex("5156 20 08 00 00 00 d0") << "校验和错误(20)!";
}

void TestModel1Form::detectionReports()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, report);

    Model1Form form;
    Traffic traffic(&form);
    form.receiveData(reply);
    QCOMPARE(traffic.reportTexts(), QStringList{report});
    // A write reply leaves the widgets untouched, so the period keeps its initial 70.
    QCOMPARE(formWidget<QSpinBox>(form, "spinBoxPeriod")->value(), 70);
}

void TestModel1Form::ver2Heights()
{
    Model1Form form;
    // Protocol index 1 selects the AA55 height frames, which the error report calls VER2.
    formWidget<QComboBox>(form, "comboBoxProtoNum")->setCurrentIndex(1);
    QSignalSpy heights(&form, &BaseDialog::sendHeight);
    Traffic traffic(&form);

    // 12.3 m, 0 m, a frame with its check bytes swapped, 12.3 m.
    const QByteArray ver123 = hex("aa55 7b00 0102030405060708090a0b0c0d0e0f10 ec25");
    const QByteArray ver0 = hex("aa55 0000 0102030405060708090a0b0c0d0e0f10 4e28");
    const QByteArray verBad = hex("aa55 7b00 0102030405060708090a0b0c0d0e0f10 25ec");
    form.receiveData(ver123 + ver0 + verBad + ver123);
    // The frame with swapped check bytes is dropped and reported, so three heights are sent and
    // the label shows the last one.
    QCOMPARE(heights.size(), 3);
    QCOMPARE(labelText(form, "labelFinalHeight"), QStringLiteral("12.300m"));
    QCOMPARE(traffic.reportTexts(), QStringList{QStringLiteral("校验和错误(VER2)!")});

    // A lost link leaves no height on the label that could pass for live.
    form.controller->linkLost();
    QCOMPARE(labelText(form, "labelFinalHeight"), QStringLiteral("空"));
    QCOMPARE(labelText(form, "labelFinalHeightValid"), QStringLiteral("空"));
    QVERIFY(!form.controller->online);
}

// The height window gets each height once, with the validity of its KLV frame.
void TestModel1Form::heightsReachThePlotWithTheirValidity()
{
    Model1Form form;
    // In each KLV frame, the three bytes after 00 hold the height in millimetres, 003039 = 12345
    // giving 12.345 m and 000064 giving 0.100 m, followed by a validity byte of 01 or 00.
    form.receiveData(hex("4B4C0D 00 003039 01 5ACE") + hex("4B4C0D 00 000064 00 A391"));
    // Each row holds height, validity, channel and device. There are exactly two rows, one per
    // frame, so no height reaches the plot twice.
    QCOMPARE(exportedHeights(form.heightPlot), (QStringList{"12.345,1,1,", "0.100,0,1,"}));
}

void TestModel1Form::englishKeepsShownValues()
{
    Model1Form form;
    form.receiveData(qvReply(0x70, hex("05 010402 01 00 01 14")));
    // The translation stays installed while this object lives. Retranslating renames the titles
    // and placeholders, while the decoded version keeps its value.
    EnglishTranslation english;
    QVERIFY(english.isLoaded());
    form.retranslate();
    QCOMPARE(form.findChild<QWidget *>(QStringLiteral("groupBoxInfo"))->property("title").toString(),
             QStringLiteral("Radar Information"));
    QCOMPARE(labelText(form, "labelVersion"), QStringLiteral("1.4.2"));
    QCOMPARE(labelText(form, "labelFinalHeight"), QStringLiteral("Empty"));
    QCOMPARE(formWidget<QComboBox>(form, "comboBoxBaudRate")->itemText(11), QStringLiteral("More"));
}

void TestModel1Form::invalidValuesAreNotWritten_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("report");
    // 69 and 251 lie one step outside the accepted 70 to 250; the empty row erases the field.
    QTest::newRow("检测周期 69") << "spinBoxPeriod" << "69" << "69" << "pushButtonDetectSet" << "参数无效: 检测周期!";
    QTest::newRow("检测周期 251") << "spinBoxPeriod" << "251" << "251" << "pushButtonDetectSet" << "参数无效: 检测周期!";
    QTest::newRow("检测周期 empty") << "spinBoxPeriod" << "" << "" << "pushButtonDetectSet" << "参数无效: 检测周期!";
    // One digit more than 250 has is kept, so the field never looks valid.
    QTest::newRow("检测周期 99999") << "spinBoxPeriod" << "99999" << "9999" << "pushButtonDetectSet" << "参数无效: 检测周期!";
    // 100 is one past the device maximum of 99.
    QTest::newRow("设备号 100") << "spinBoxDeviceNo" << "100" << "100" << "pushButtonBaudSet" << "参数无效: 设备号!";
    QTest::newRow("设备号 empty") << "spinBoxDeviceNo" << "" << "" << "pushButtonBaudSet" << "参数无效: 设备号!";
}

// The value stays as typed, while the press that would write it (and takes
// the focus from the field) sends nothing and names the field.
void TestModel1Form::invalidValuesAreNotWritten()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, button);
    QFETCH(QString, report);
    Model1Form form;
    // The form must be shown and active, because enterValue types through key clicks into the
    // focused field.
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QWidget *widget = formWidget<QWidget>(form, qPrintable(field));
    Traffic traffic(&form);

    enterValue(widget, typed);
    QTest::mouseClick(formWidget<QPushButton>(form, qPrintable(button)), Qt::LeftButton);

    QVERIFY(traffic.serialFrames().isEmpty());
    QCOMPARE(traffic.reportTexts(), QStringList{report});
    // The typed text is compared with the row's shown column.
    QTEST(fieldText(widget), "shown");
    QVERIFY(hasRedFrame(widget));
}

// A period of 255 and device 120 are what the radar holds: shown, marked, and
// kept from being written back until the user corrects them.
void TestModel1Form::radarValuesOutsideTheRangeAreShownAsSent()
{
    Model1Form form;
    // Port payload 03 78 gives device 0x78 = 120. Detection payload 00000000 00 FF gives protocol
    // 0 and period 255. Both are outside their ranges yet shown as received, with the range given
    // in the tool tip.
    form.receiveData(qvReply(0x24, hex("03 78")) + qvReply(0x20, hex("00000000 00 FF")));
    auto *period = formWidget<QSpinBox>(form, "spinBoxPeriod");
    auto *deviceNumber = formWidget<QSpinBox>(form, "spinBoxDeviceNo");
    QCOMPARE(period->value(), 255);
    QCOMPARE(deviceNumber->value(), 120);
    QCOMPARE(period->toolTip(), QStringLiteral("范围: 70 - 250"));
    QCOMPARE(deviceNumber->toolTip(), QStringLiteral("范围: 0 - 99"));
    QVERIFY(hasRedFrame(period));

    Traffic traffic(&form);
    // The first click, with period 255, is refused and reported. After the period is set to 250
    // the red frame goes, and the second click sends 0xFA; the sum 0xD3 + FA = 0x1CD ends the
    // frame with CD.
    formWidget<QPushButton>(form, "pushButtonDetectSet")->click();
    period->setValue(250);
    QVERIFY(!hasRedFrame(period));
    formWidget<QPushButton>(form, "pushButtonDetectSet")->click();
    QCOMPARE(traffic.reportTexts(), QStringList{QStringLiteral("参数无效: 检测周期!")});
    QCOMPARE(traffic.serialFrames(), QList<QByteArray>{hex("5156 20 0c 00 00000000 00 fa cd")});
}

// QTEST_MAIN, because the form's widgets need a QApplication.
QTEST_MAIN(TestModel1Form)
#include "tst_model1form.moc"
