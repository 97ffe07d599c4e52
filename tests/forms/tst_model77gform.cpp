/*
 * Checks the 77G form against the 24G form it derives from by building each form, driving its
 * widgets and prompts, and reading what the Traffic recorder saw. Data-driven rows compare both
 * families side by side. The other slots use only the 77G form. They check that hidden RS232/RS485
 * settings are still written and that a boot loader's answer routes a file choice to the 24G
 * update. They also check that a chooser opened by the visible button stays with the 1000M update,
 * and that the 77G texts stay Chinese under English. initTestCase must run first, because it
 * writes the firmware file the update tests pick.
 */
#include "englishtranslation.h"
#include "formtesthelpers.h"
#include "model2form.h"
#include "model77gform.h"
#include "ptypair.h"
#include "scriptedprompts.h"
#include "testfile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {
// A device-information reply from the boot loader (version 10.0.0.1).
const QByteArray kBootLoaderAnswer = hex("4B4C0B 0F00 000000 1600 0A000001 D2");
} // namespace

// The 77G form against the 24G form it is built from: only the differences of
// the 77G family, and that the 77G texts stay Chinese.
class TestModel77gForm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void differencesFrom24G_data();
    void differencesFrom24G();
    void hiddenPortsStillWritten();
    void bootLoaderOffersThe24GUpdate();
    void fileGoesToTheUpdateThatAsked();
    void englishLeavesThe77GGroupsChinese();
    void invalidValuesAreNotWritten_data();
    void invalidValuesAreNotWritten();

private:
    // Lives as long as the test object, so the firmware file at firmwarePath stays on disk for
    // every slot.
    QTemporaryDir directory;
    QString firmwarePath;

    // Collects every entry of a combo box in order, so whole lists, including their order and
    // count, can be compared with one QCOMPARE.
    static QStringList itemTexts(const QComboBox *box)
    {
        QStringList texts;
        for (int i = 0; i < box->count(); ++i)
            texts << box->itemText(i);
        return texts;
    }
    // Returns a form the caller owns; any family string other than exactly "77G" builds the 24G
    // Model2Form.
    static RadarConfigForm *makeForm(const QString &family)
    {
        if (family == QLatin1String("77G"))
            return new Model77gForm;
        return new Model2Form;
    }
};

// Registers QCanBusFrame with the meta-type system, as signals carrying it need before they can be
// queued or spied on. Then writes a 500-byte file of 0x5a bytes that the update tests pick as
// firmware.
void TestModel77gForm::initTestCase()
{
    qRegisterMetaType<QCanBusFrame>();
    QVERIFY(directory.isValid());
    firmwarePath = directory.filePath(QStringLiteral("radar.mtp"));
    QVERIFY(writeTestFile(firmwarePath, QByteArray(500, '\x5a')));
}

// Each row gives one family's serial-page rates, its UART entries (the same rates prefixed by
// their index), and whether the RS232/RS485 widgets show. It also gives the first frame sent once
// the update file is picked, and how many password prompts two button presses produce.
void TestModel77gForm::differencesFrom24G_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<QStringList>("serialRates");
    QTest::addColumn<QStringList>("uartItems");
    QTest::addColumn<bool>("rs232And485Shown");
    QTest::addColumn<QByteArray>("updateFrame");
    QTest::addColumn<int>("passwordsAskedByTwoPresses");

    // 24G: eleven rates from 921600 down to 1200, RS232/RS485 shown, and one password prompt over
    // two presses.
    QTest::newRow("24G") << "24G"
                         << QStringList{"921600", "460800", "230400", "115200", "57600", "38400",
                                        "19200", "9600", "4800", "2400", "1200"}
                         << QStringList{"0 - 921600bps", "1 - 460800bps", "2 - 230400bps", "3 - 115200bps",
                                        "4 - 57600bps", "5 - 38400bps", "6 - 19200bps", "7 - 9600bps",
                                        "8 - 4800bps", "9 - 2400bps", "10 - 1200bps"}
                         << true << hex("4B4C 16 1100 0000 01 7E81A55AC33C9669 BB") << 1;
    // 77G: eleven rates from 3000000 down to 9600, including 750000 and 56000, RS232/RS485 hidden,
    // and a password prompt on each of the two presses.
    QTest::newRow("77G") << "77G"
                         << QStringList{"3000000", "921600", "750000", "460800", "230400", "115200",
                                        "57600", "56000", "38400", "19200", "9600"}
                         << QStringList{"0 - 3000000bps", "1 - 921600bps", "2 - 750000bps", "3 - 460800bps",
                                        "4 - 230400bps", "5 - 115200bps", "6 - 57600bps", "7 - 56000bps",
                                        "8 - 38400bps", "9 - 19200bps", "10 - 9600bps"}
                         << false << hex("5156 1b 0e 00 5aa5817e 9669c33c cc") << 2;
}

void TestModel77gForm::differencesFrom24G()
{
    QFETCH(QString, family);
    QFETCH(QStringList, serialRates);
    QFETCH(QStringList, uartItems);
    QFETCH(bool, rs232And485Shown);
    QFETCH(QByteArray, updateFrame);
    QFETCH(int, passwordsAskedByTwoPresses);

    // The form is shown and exposed so that isVisible reflects the layout; a form never shown
    // reports every child invisible.
    const std::unique_ptr<RadarConfigForm> form(makeForm(family));
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));

    // The serial page's baud list lives in the embedded comForm, not in the form's own widgets.
    QCOMPARE(itemTexts(form->comForm.findChild<QComboBox *>(QStringLiteral("comboBoxComPortBaud"))), serialRates);
    QCOMPARE(itemTexts(formWidget<QComboBox>(*form, "comboBoxUartBaudRate")), uartItems);
    // The RS232 and RS485 boxes keep the 24G lists in both forms.
    QCOMPARE(formWidget<QComboBox>(*form, "comboBox232BaudRate")->itemText(0), QStringLiteral("0 - 921600bps"));

    // Every RS232/RS485 widget and the port enable boxes must match the row: all visible for 24G,
    // all hidden for 77G. The widget name doubles as the failure message.
    for (const char *name : {"label232", "label232BaudRate", "comboBox232BaudRate", "label232Parity",
                             "comboBox232Parity", "label485", "label485BaudRate", "comboBox485BaudRate",
                             "label485Parity", "comboBox485Parity", "labelComEnable", "checkBoxUART",
                             "checkBoxRS232", "checkBoxRS485"})
        QVERIFY2(formWidget<QWidget>(*form, name)->isVisible() == rs232And485Shown, name);
    // Widgets common to both families must show in either form.
    for (const char *name : {"labelUart", "comboBoxUartBaudRate", "comboBoxUartParity", "labelCan",
                             "comboBoxCanBaudRate", "lineEditCanId", "pushButtonUpdate", "progressBar"})
        QVERIFY2(formWidget<QWidget>(*form, name)->isVisible(), name);
    // The 77G form keeps the 24G update group, button and bar as objects, but the group is hidden.
    if (family == QLatin1String("77G")) {
        QVERIFY(!form->findChild<QGroupBox *>(QStringLiteral("groupBoxUpdate24G"))->isVisible());
        QVERIFY(form->findChild<QPushButton *>(QStringLiteral("pushButtonUpdate24G")));
        QVERIFY(form->findChild<QProgressBar *>(QStringLiteral("progressBar24G")));
    }

    // The visible update button: which update it starts, and how often it asks
    // for the password.
    PtyPair pty;
    // Opens the form's serial link on the pseudo-terminal slave, so the update has a port to send
    // its first frame over.
    QVERIFY(connectSerial(*form, pty.slavePath()));
    ScriptedPrompts prompts;
    form->setUserPrompts(&prompts);
    Traffic traffic(form.get());
    // Each of the two presses is preloaded with a yes and a password. The first press's chooser is
    // cancelled, so the second press starts a new request. Whether that second press asks for the
    // password again is what the last column checks.
    for (int press = 0; press < 2; ++press) {
        prompts.yesNoAnswers.append(true);
        prompts.passwordAnswers.append(QStringLiteral("2753"));
        formWidget<QPushButton>(*form, "pushButtonUpdate")->click();
        if (press == 0)
            prompts.cancelFileChoice();
    }
    // Asking and cancelling send nothing; no frame may leave before a file is picked.
    QVERIFY(traffic.serialFrames().isEmpty());
    // Answers the second press's chooser; the first frame sent must be the row's update-start
    // frame.
    prompts.pickFile(firmwarePath);
    QCOMPARE(traffic.serialFrames().first(), updateFrame);
    // Counts the password prompts among every prompt recorded over both presses.
    int passwordsAsked = 0;
    for (const ScriptedPrompts::Prompt &prompt : prompts.prompts)
        passwordsAsked += prompt.kind == QLatin1String("password");
    QCOMPARE(passwordsAsked, passwordsAskedByTwoPresses);
}

// The 77G form hides the RS232/RS485 boxes, yet the set frame must still carry their indices,
// taken from the boxes as they stand.
void TestModel77gForm::hiddenPortsStillWritten()
{
    Model77gForm form;
    Traffic traffic(&form);
    formWidget<QComboBox>(form, "comboBoxUartBaudRate")->setCurrentIndex(5);
    formWidget<QComboBox>(form, "comboBox232BaudRate")->setCurrentIndex(7);
    formWidget<QComboBox>(form, "comboBox232Parity")->setCurrentIndex(2);
    formWidget<QComboBox>(form, "comboBox485BaudRate")->setCurrentIndex(0);
    formWidget<QComboBox>(form, "comboBox485Parity")->setCurrentIndex(1);
    formWidget<QComboBox>(form, "comboBoxCanBaudRate")->setCurrentIndex(1);
    formWidget<QLineEdit>(form, "lineEditCanId")->setText(QStringLiteral("1a2b"));

    // No link is connected here, yet Traffic must record the written frame.
    formWidget<QPushButton>(form, "pushButtonBaudRateSet")->click();

    // UART 5 (115200) and parity 0, RS485 0 and 1, RS232 7 and 2 as the hidden
    // boxes hold them, CAN 1, then the identifier.
    QCOMPARE(traffic.serialFrames(),
             QList<QByteArray>{hex("4B4C 06 1C00 0000 01 7E81A55AC33C9669 05 00 00 01 07 02 01 2B1A0000 0B")});
    // The serial page follows the UART rate in the 77G list.
    QCOMPARE(form.comForm.findChild<QComboBox *>(QStringLiteral("comboBoxComPortBaud"))->currentText(),
             QStringLiteral("115200"));
}

// An unasked boot-loader reply makes the 77G form open a file chooser for the 24G update, whose
// filter lists VDP and HEX files.
void TestModel77gForm::bootLoaderOffersThe24GUpdate()
{
    ScriptedPrompts prompts;
    Model77gForm form;
    form.setUserPrompts(&prompts);
    Traffic traffic(&form);
    // A radar that answers from its boot loader (version 10.0.0.1).
    form.radar.receiveBytes(kBootLoaderAnswer);
    QVERIFY(prompts.fileChooserOpen);
    QCOMPARE(prompts.prompts.last().text, QStringLiteral("VDP文件 (*.vdp);;HEX文件 (*.hex);;所有文件 (*)"));

    // The choice goes to the 24G update that asked, not to the 1000M one.
    prompts.cancelFileChoice();
    // Cancelling yields exactly one report and no other.
    QCOMPARE(traffic.reportTexts(), QStringList{QStringLiteral("升级取消!")});
    // A second boot-loader reply after the cancel does not reopen the chooser; it only reports
    // that the radar waits in update mode. The 1000M update stays idle.
    form.radar.receiveBytes(kBootLoaderAnswer);
    QCOMPARE(traffic.reportTexts().last(), QStringLiteral("雷达在升级模式中等待, 请点击升级!"));
    QVERIFY(!prompts.fileChooserOpen);
    QVERIFY(!form.radar77g.qvUpdate.isRunning());
}

// The chooser the visible (1000M) update opened stays that update's: a boot
// loader's answer meanwhile offers nothing, and the file goes to the 1000M
// update; while it runs, neither a boot loader's answer nor the button starts
// another one.
void TestModel77gForm::fileGoesToTheUpdateThatAsked()
{
    // A connected port is needed so the 1000M update can send its start frame once the file is
    // picked.
    PtyPair pty;
    ScriptedPrompts prompts;
    Model77gForm form;
    form.setUserPrompts(&prompts);
    QVERIFY(connectSerial(form, pty.slavePath()));
    Traffic traffic(&form);

    prompts.yesNoAnswers = {true};
    prompts.passwordAnswers = {QStringLiteral("2753")};
    formWidget<QPushButton>(form, "pushButtonUpdate")->click();
    QCOMPARE(prompts.prompts.last().title, QStringLiteral("选择升级文件"));
    // Prompt count at the open chooser: any later growth would mean a second chooser or a second
    // question.
    const int prompted = prompts.prompts.size();
    // A boot-loader reply while the chooser is open must prompt nothing.
    form.radar.receiveBytes(kBootLoaderAnswer);
    QCOMPARE(prompts.prompts.size(), prompted);

    prompts.pickFile(firmwarePath);
    // The same start frame as the 77G data row; only the 1000M update runs, the 24G one does not.
    QCOMPARE(traffic.serialFrames(), QList<QByteArray>{hex("5156 1b 0e 00 5aa5817e 9669c33c cc")});
    QVERIFY(form.radar77g.qvUpdate.isRunning());
    QVERIFY(!form.radar.update.isRunning());

    // While the update runs, neither a boot-loader reply nor the button prompts anything. The
    // button only reports that an update is in progress, and the frame count stays at one.
    form.radar.receiveBytes(kBootLoaderAnswer);
    QCOMPARE(prompts.prompts.size(), prompted);
    formWidget<QPushButton>(form, "pushButtonUpdate")->click();
    QCOMPARE(prompts.prompts.size(), prompted);
    QCOMPARE(traffic.reportTexts().last(), QStringLiteral("升级进行中!"));
    QCOMPARE(traffic.serialFrames().size(), 1);
}

void TestModel77gForm::englishLeavesThe77GGroupsChinese()
{
    // With English loaded, retranslate switches the shared connection group and connect button.
    // The port, update and height texts of the 77G form stay Chinese.
    EnglishTranslation english;
    QVERIFY(english.isLoaded());
    Model77gForm form;
    form.retranslate();

    QCOMPARE(form.findChild<QGroupBox *>(QStringLiteral("groupBox"))->title(), QStringLiteral("Radar Connection"));
    QCOMPARE(form.comForm.findChild<QPushButton *>(QStringLiteral("pushButtonComPotConnect"))->text(),
             QStringLiteral("Connect"));
    QCOMPARE(form.findChild<QGroupBox *>(QStringLiteral("groupBaudRate"))->title(), QStringLiteral("端口配置"));
    QCOMPARE(form.findChild<QGroupBox *>(QStringLiteral("groupBoxUpdate"))->title(), QStringLiteral("系统升级"));
    QCOMPARE(formWidget<QPushButton>(form, "pushButtonUpdate")->text(), QStringLiteral("升级"));
    QCOMPARE(formWidget<QLabel>(form, "labelFinalHeight")->text(), QStringLiteral("空"));

    // The 24G form beside it does switch.
    Model2Form form24g;
    form24g.retranslate();
    QCOMPARE(form24g.findChild<QGroupBox *>(QStringLiteral("groupBoxUpdate"))->title(),
             QStringLiteral("System Upgrade"));
}

// Each row names a widget, the text entered into it, the button that would write it, and the
// single report expected.
void TestModel77gForm::invalidValuesAreNotWritten_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value"); // see enterValue()
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("report");
    QTest::newRow("检测周期 1001") << "spinBoxDetectPeriod" << "1001" << "pushButtonDetectParamSet" << "参数无效: 检测周期!";
    QTest::newRow("设备编号 empty") << "spinBoxDeviceNo" << "" << "pushButtonDetectParamSet" << "参数无效: 设备编号!";
    QTest::newRow("CAN ID empty") << "lineEditCanId" << "" << "pushButtonBaudRateSet" << "参数无效: CAN ID!";
    // After the "set:" prefix come 33 ASCII characters, so the description is 33 bytes long.
    QTest::newRow("位置描述 of 33 bytes") << "lineEditLocationDesc" << QString(QStringLiteral("set:") + QString(33, 'x'))
                                        << "pushButtonDescSet" << "参数无效: 位置描述!";
}

// The 24G form's checks, in the 77G form's words (Chinese in every language).
void TestModel77gForm::invalidValuesAreNotWritten()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, button);
    QFETCH(QString, report);
    Model77gForm form;
    form.show();
    // Shown and active so that the entered value and the real mouse click go through the widgets
    // as a user's would.
    QVERIFY(QTest::qWaitForWindowActive(&form));
    // The translation is loaded only after the form exists, yet the expected report is still the
    // Chinese text.
    EnglishTranslation english;
    Traffic traffic(&form);

    enterValue(formWidget<QWidget>(form, qPrintable(field)), value);
    QTest::mouseClick(formWidget<QPushButton>(form, qPrintable(button)), Qt::LeftButton);

    // Neither serial nor CAN carries a frame; only the report names the rejected field.
    QVERIFY(traffic.serialFrames().isEmpty());
    QVERIFY(traffic.canFrames().isEmpty());
    QCOMPARE(traffic.reportTexts(), QStringList{report});
}

QTEST_MAIN(TestModel77gForm)
#include "tst_model77gform.moc"
