#include "formtesthelpers.h"
#include "model77gform.h"
#include "radarsimprocess.h"
#include "scriptedprompts.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>
#include <qcustomplot.h>

// The 77G form against the radar simulator playing a 77G radar over a real
// pseudo-terminal: the 24G settings and heights, and the 1000M update whose
// replies share the configuration stream.
class TestModel77gFormEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void settingsAndHeights();
    void firmwareReachesTheRadar();

private:
    static constexpr int kTimeoutMs = 30000;
};

void TestModel77gFormEndToEnd::initTestCase()
{
    qRegisterMetaType<QCanBusFrame>();
}

void TestModel77gFormEndToEnd::init()
{
    if (qEnvironmentVariableIsEmpty("VELMORO_RADARSIM"))
        QSKIP("the radar simulator is not built");
}

void TestModel77gFormEndToEnd::settingsAndHeights()
{
    RadarSimProcess sim({"--pty", "--baud", "115200", "--family", "77G", "--output", "TF03", "--rate", "20",
                         "--height", "2.5"});
    QVERIFY2(sim.start(), qPrintable(sim.errorString()));

    Model77gForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    formWidget<QPushButton>(form, "pushButtonHeightPaint")->click();
    const auto *plot = form.heightPlot.findChild<QCustomPlot *>();
    QVERIFY(plot);
    Traffic traffic(&form);
    QVERIFY(connectSerial(form, sim.ptyPath()));

    // The poll finds the radar and the automatic read fills every group.
    QTRY_COMPARE_WITH_TIMEOUT(form.controller->deviceText, QStringLiteral("3.0.1.2"), kTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(formWidget<QLineEdit>(form, "lineEditLocationDesc")->text(), QStringLiteral("bench"),
                              kTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(formWidget<QLineEdit>(form, "lineEditCanId")->text(), QStringLiteral("1A2B"), kTimeoutMs);
    QCOMPARE(formWidget<QComboBox>(form, "comboBoxCanBaudRate")->currentIndex(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(formWidget<QSpinBox>(form, "spinBoxDetectPeriod")->value(), 100, kTimeoutMs);
    QCOMPARE(formWidget<QComboBox>(form, "comboBoxProtocolNo")->currentText(), QStringLiteral("TF03"));
    QTRY_COMPARE_WITH_TIMEOUT(form.advanceDialog.findChild<QSpinBox *>(QStringLiteral("spinBoxAdjust"))->value(), 50,
                              kTimeoutMs);

    // Heights reach the label and the plot.
    QTRY_COMPARE_WITH_TIMEOUT(formWidget<QLabel>(form, "labelFinalHeight")->text(), QStringLiteral("2.500m"), kTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(!plot->graph(0)->data()->isEmpty()
                                 && (plot->graph(0)->data()->constEnd() - 1)->value == 2.5,
                             kTimeoutMs);

    // A detection write is acknowledged and read back.
    auto *period = formWidget<QSpinBox>(form, "spinBoxDetectPeriod");
    period->setValue(250);
    formWidget<QPushButton>(form, "pushButtonDetectParamSet")->click();
    QTRY_VERIFY_WITH_TIMEOUT(traffic.reportTexts().contains(QStringLiteral("设置参数完成(3C)!")), kTimeoutMs);
    period->setValue(50);
    formWidget<QPushButton>(form, "pushButtonDetectParamGet")->click();
    QTRY_COMPARE_WITH_TIMEOUT(period->value(), 250, kTimeoutMs);
    QVERIFY(!traffic.reportTexts().join(QLatin1Char(' ')).contains(QStringLiteral("校验和错误")));

    form.closePlotWindows();
    QVERIFY(!form.heightPlot.isVisible());
}

void TestModel77gFormEndToEnd::firmwareReachesTheRadar()
{
    QTemporaryDir directory;
    QVERIFY(directory.isValid());
    const QString firmwarePath = directory.filePath(QStringLiteral("radar.hex"));
    QByteArray firmware(3000, '\0');
    for (int i = 0; i < firmware.size(); ++i)
        firmware[i] = char((i * 37 + i / 240) & 0xFF);
    QFile file(firmwarePath);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(firmware), qint64(firmware.size()));
    file.close();

    // The simulator ignores bytes at another rate than its own, so the port must
    // really follow the update mode to 921600 baud; heights keep flowing until
    // the radar enters it.
    RadarSimProcess sim({"--pty", "--baud", "115200", "--family", "77G", "--strict-baud", "--output", "TF03",
                         "--rate", "20"});
    QVERIFY2(sim.start(), qPrintable(sim.errorString()));

    ScriptedPrompts prompts;
    Model77gForm form;
    form.setUserPrompts(&prompts);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    Traffic traffic(&form);
    QVERIFY(connectSerial(form, sim.ptyPath()));
    QTRY_COMPARE_WITH_TIMEOUT(form.controller->deviceText, QStringLiteral("3.0.1.2"), kTimeoutMs);

    // The file first; then 0x1B, whose answer moves the port to 921600 baud.
    prompts.yesNoAnswers = {true};
    prompts.passwordAnswers = {QStringLiteral("2753")};
    formWidget<QPushButton>(form, "pushButtonUpdate")->click();
    QVERIFY(prompts.fileChooserOpen);
    QCOMPARE(prompts.prompts.last().title, QStringLiteral("选择升级文件"));
    prompts.pickFile(firmwarePath);
    QTRY_COMPARE_WITH_TIMEOUT(form.comForm.serialPort.baudRate(), 921600, kTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(!form.radar77g.qvUpdate.isRunning(), 60000);
    QVERIFY(traffic.reportTexts().contains(QStringLiteral("升级成功!")));
    QCOMPARE(formWidget<QProgressBar>(form, "progressBar")->value(), 100);
    // The 24G update and its bar did not move.
    QCOMPARE(form.radar.update.state(), FirmwareUpdate::State::Idle);
    QCOMPARE(form.findChild<QProgressBar *>(QStringLiteral("progressBar24G"))->value(), 0);

    // The image keeps the zero padding of its last 240-byte block.
    const int padded = ((firmware.size() - 1) / 240 + 1) * 240;
    QFile image(sim.imagePath());
    QVERIFY(image.open(QIODevice::ReadOnly));
    QCOMPARE(image.readAll(), firmware + QByteArray(padded - firmware.size(), '\0'));

    // Back at the user's rate the radar answers again, and the box shows its version.
    QCOMPARE(form.comForm.serialPort.baudRate(), 115200);
    form.controller->deviceText.clear();
    QTRY_COMPARE_WITH_TIMEOUT(form.controller->deviceText, QStringLiteral("3.0.1.2"), kTimeoutMs);
    QCOMPARE(prompts.prompts.last().text, QStringLiteral("成功! 版本: 3.0.1.2"));
}

QTEST_MAIN(TestModel77gFormEndToEnd)
#include "tst_model77gforme2e.moc"
