#include "formtesthelpers.h"
#include "graphcontents.h"
#include "model1form.h"
#include "radarsimprocess.h"
#include "scriptedprompts.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

namespace {

// Frames an update may send again on a clean line: the resend time-out follows
// the radar's answer times, and under load an answer can come late.
constexpr int kLateAnswerResends = 3;

} // namespace

// The 1000M form against the radar simulator playing a 1000M radar over a
// real pseudo-terminal: the user's answers come from a script, the bytes and
// the timing from the form and the simulator.
class TestModel1FormEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void settingsAndHeights();
    void firmwareReachesTheRadar_data();
    void firmwareReachesTheRadar();
    void silentRadarTimesOut();

private:
    // Sends the form's radar-information poll until done holds, waiting up to
    // a second for each answer, as the form's poll timer would.
    static QString labelText(Model1Form &form, const char *name);
    static QByteArray firmwareOfSize(int size);
};

void TestModel1FormEndToEnd::initTestCase()
{
    qRegisterMetaType<QCanBusFrame>();
}

void TestModel1FormEndToEnd::init()
{
    if (qEnvironmentVariableIsEmpty("VELMORO_RADARSIM"))
        QSKIP("the radar simulator is not built");
}

QString TestModel1FormEndToEnd::labelText(Model1Form &form, const char *name)
{
    return formWidget<QLabel>(form, name)->text();
}

QByteArray TestModel1FormEndToEnd::firmwareOfSize(int size)
{
    QByteArray firmware(size, '\0');
    for (int i = 0; i < size; ++i)
        firmware[i] = char((i * 131 + i / 240) & 0xFF);
    return firmware;
}

void TestModel1FormEndToEnd::settingsAndHeights()
{
    RadarSimProcess sim({"--pty", "--baud", "115200", "--family", "1000M", "--output", "VER2",
                         "--profile", "constant", "--height", "7.5", "--rate", "20"});
    QVERIFY2(sim.start(), qPrintable(sim.errorString()));

    Model1Form form;
    form.resize(724, 700);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    Traffic traffic(&form);
    QSignalSpy heights(&form, &BaseDialog::sendHeight);
    QVERIFY(connectSerial(form, sim.ptyPath()));

    // The poll fills the information; its answer arms the automatic read,
    // which fills both settings groups and with them the VER2 decoding.
    QTRY_COMPARE_WITH_TIMEOUT(labelText(form, "labelVersion"), QStringLiteral("1.4.2"), 30000);
    QCOMPARE(labelText(form, "labelModel"), QStringLiteral("5 - HX500"));
    QCOMPARE(labelText(form, "labelOutputType"), QStringLiteral("1 - 目标"));
    QCOMPARE(labelText(form, "labelStatus"), QStringLiteral("1 - 天线扫描开启"));
    QCOMPARE(labelText(form, "labelPeriod"), QStringLiteral("10ms"));
    QCOMPARE(labelText(form, "labelOutputRate"), QStringLiteral("50Hz"));
    QTRY_COMPARE_WITH_TIMEOUT(formWidget<QComboBox>(form, "comboBoxProtoNum")->currentIndex(), 1, 30000);
    QTRY_COMPARE_WITH_TIMEOUT(formWidget<QComboBox>(form, "comboBoxBaudRate")->currentIndex(), 5, 30000);
    QTRY_COMPARE_WITH_TIMEOUT(labelText(form, "labelFinalHeight"), QStringLiteral("7.500m"), 30000);
    QVERIFY(!heights.isEmpty());
    QCOMPARE(heights.last().first().toDouble(), 7.5);

    // The plot samples the newest height.
    formWidget<QPushButton>(form, "pushButtonHeightPaint")->click();
    QVERIFY(form.heightPlot.isVisible());
    form.heightPlot.sampleTick();
    const auto *plot = form.heightPlot.findChild<QCustomPlot *>();
    QVERIFY(plot);
    QCOMPARE(values(plot->graph(0)).last(), 7.5);

    // A detection write is acknowledged and read back.
    auto *period = formWidget<QSpinBox>(form, "spinBoxPeriod");
    period->setValue(180);
    traffic.clear();
    formWidget<QPushButton>(form, "pushButtonDetectSet")->click();
    QTRY_VERIFY_WITH_TIMEOUT(traffic.reportTexts().contains(QStringLiteral("完成(20)!")), 30000);
    period->setValue(70);
    formWidget<QPushButton>(form, "pushButtonDetectGet")->click();
    QTRY_COMPARE_WITH_TIMEOUT(period->value(), 180, 30000);

    form.closePlotWindows();
    QVERIFY(!form.heightPlot.isVisible());
}

void TestModel1FormEndToEnd::firmwareReachesTheRadar_data()
{
    QTest::addColumn<QStringList>("faults");
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("resends");

    // The simulator ignores bytes at another rate than its own, so the port
    // must really follow the update mode to 921600 baud.
    QTest::newRow("clean line, 5000 bytes") << QStringList{"--strict-baud"} << 5000 << false;
    // Seed 3 loses block requests, so blocks go out again. (The simulator
    // answers a repeated 0x1E with a failure: seeds that lose the 0x1E answer
    // end as "升级结果未知, 请检查版本!".)
    QTest::newRow("a third of replies dropped, 1300 bytes")
        << QStringList{"--drop", "0.33", "--seed", "3"} << 1300 << true;
}

void TestModel1FormEndToEnd::firmwareReachesTheRadar()
{
    QFETCH(QStringList, faults);
    QFETCH(int, size);
    QFETCH(bool, resends);

    QTemporaryDir directory;
    QVERIFY(directory.isValid());
    const QString firmwarePath = directory.filePath(QStringLiteral("radar.mtp"));
    const QByteArray firmware = firmwareOfSize(size);
    QFile file(firmwarePath);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(firmware), qint64(size));
    file.close();

    RadarSimProcess sim(QStringList{"--pty", "--baud", "115200", "--family", "1000M", "--rate", "0"} + faults);
    QVERIFY2(sim.start(), qPrintable(sim.errorString()));

    ScriptedPrompts prompts;
    Model1Form form;
    form.setUserPrompts(&prompts);
    // The test polls itself and the automatic read stays off: with replies
    // dropped at random, which ones are lost then depends on the simulator's
    // seed alone and not on how the form's timers fall.
    form.controller->pollTimer.stop();
    form.controller->autoReadTimer.stop();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    Traffic traffic(&form);
    QVERIFY(connectSerial(form, sim.ptyPath()));
    QVERIFY(pollUntil(form, [&] { return form.controller->deviceText == QLatin1String("1.4.2"); }));

    // Yes, the password and the file; then 0x1B, sent again every second until
    // its answer moves the port to 921600 baud.
    prompts.yesNoAnswers = {true};
    prompts.passwordAnswers = {QStringLiteral("2753")};
    formWidget<QPushButton>(form, "pushButtonUpdate")->click();
    QVERIFY(prompts.fileChooserOpen);
    prompts.pickFile(firmwarePath);
    QTRY_COMPARE_WITH_TIMEOUT(form.comForm.serialPort.baudRate(), 921600, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!form.radar.update.isRunning(), 90000);
    QCOMPARE(traffic.reportTexts().last(), QStringLiteral("升级成功!"));
    QCOMPARE(formWidget<QProgressBar>(form, "progressBar")->value(), 100);

    // The image keeps the zero padding of its last 240-byte block.
    const int padded = ((size - 1) / 240 + 1) * 240;
    QFile image(sim.imagePath());
    QVERIFY(image.open(QIODevice::ReadOnly));
    QCOMPARE(image.readAll(), firmware + QByteArray(padded - size, '\0'));

    // Two leave frames end the update mode, then the port returns to the
    // user's rate, where the radar answers again. The radar returns to
    // 115200 baud at the first, so it takes the second (still sent at 921600)
    // only when both reached it together.
    const QByteArray leave = hex("5156 1f 06 00 cc");
    QCOMPARE(traffic.serialFrames().count(leave), 2);
    int leaveFrames = 0;
    int blockFrames = 0;
    // The simulator logs a request once it has read it: the leave frames,
    // sent last, may still be on their way.
    const bool leaveLogged = QTest::qWaitFor([&] {
        leaveFrames = 0;
        blockFrames = 0;
        for (const QByteArray &request : sim.requests()) {
            leaveFrames += request == leave;
            blockFrames += request.size() > 2 && quint8(request.at(2)) == 0x1D;
        }
        return leaveFrames >= 1;
    }, 30000);
    QVERIFY2(leaveLogged, qPrintable(QString::number(leaveFrames)));
    if (resends)
        QVERIFY2(blockFrames > padded / 240, qPrintable(QString::number(blockFrames)));
    else
        QVERIFY2(blockFrames >= padded / 240 && blockFrames <= padded / 240 + kLateAnswerResends,
                 qPrintable(QString::number(blockFrames)));
    QCOMPARE(form.comForm.serialPort.baudRate(), 115200);
    form.controller->deviceText.clear();
    QVERIFY(pollUntil(form, [&] { return form.controller->deviceText == QLatin1String("1.4.2"); }));
    QCOMPARE(prompts.prompts.last().kind, QStringLiteral("information"));
    QCOMPARE(prompts.prompts.last().text, QStringLiteral("成功! 版本: 1.4.2"));
}

void TestModel1FormEndToEnd::silentRadarTimesOut()
{
    QTemporaryDir directory;
    QVERIFY(directory.isValid());
    const QString firmwarePath = directory.filePath(QStringLiteral("radar.mtp"));
    QFile file(firmwarePath);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(firmwareOfSize(240 * 400));
    file.close();

    RadarSimProcess sim({"--pty", "--baud", "115200", "--family", "1000M", "--rate", "0"});
    QVERIFY2(sim.start(), qPrintable(sim.errorString()));

    ScriptedPrompts prompts;
    prompts.yesNoAnswers = {true};
    prompts.passwordAnswers = {QStringLiteral("2753")};
    Model1Form form;
    form.setUserPrompts(&prompts);
    form.controller->pollTimer.stop();
    form.controller->autoReadTimer.stop();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    Traffic traffic(&form);
    QVERIFY(connectSerial(form, sim.ptyPath()));

    formWidget<QPushButton>(form, "pushButtonUpdate")->click();
    QTRY_VERIFY_WITH_TIMEOUT(prompts.fileChooserOpen, 30000);
    prompts.pickFile(firmwarePath);
    // Once blocks flow, the radar goes away mid-transfer.
    QTRY_VERIFY_WITH_TIMEOUT(formWidget<QProgressBar>(form, "progressBar")->value() > 0, 10000);
    sim.stop();
    QTRY_VERIFY_WITH_TIMEOUT(!form.radar.update.isRunning(), 20000);
    QCOMPARE(traffic.reportTexts().last(), QStringLiteral("升级超时!"));
    QVERIFY(formWidget<QProgressBar>(form, "progressBar")->value() < 100);
}

QTEST_MAIN(TestModel1FormEndToEnd)
#include "tst_model1forme2e.moc"
