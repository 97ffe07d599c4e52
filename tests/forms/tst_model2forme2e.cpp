/*
 * Drives the 24G form against the external radar simulator over a pseudo-terminal, with the form's
 * own poll and automatic-read timers running; each test is skipped when the simulator's
 * environment variable is empty. One test checks the settings the automatic read fills in, writes
 * each group in turn, moves the UART rate last, and then has a fresh form read everything back at
 * the new rate. It runs once on a strict-baud clean line and once on a line with split chunks,
 * garbage and a height stream. The other test streams heights in four output formats and checks
 * the protocol combo, the height label, the plot and the sendHeight signal. Each wait allows up to
 * kTimeoutMs because answers arrive on the simulator's timing.
 */
#include "formtesthelpers.h"
#include "model2form.h"
#include "radarsimprocess.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QtTest>
#include <qcustomplot.h>

// The 24G form against the radar simulator over a real pseudo-terminal: the
// user's steps, the form's own timers and the simulator's replies.
class TestModel2FormEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void settingsReadWrittenAndReadBack_data();
    void settingsReadWrittenAndReadBack();
    void heightStreams_data();
    void heightStreams();

private:
    // Chooses the serial page, types the path, picks the rate and connects.
    static QSpinBox *advanceSpinBox(Model2Form &form, const char *name)
    {
        // The advanced settings live in form.advanceDialog, not in the form's own widgets;
        // findChild returns nullptr for a missing name, and every caller dereferences the result
        // at once.
        return form.advanceDialog.findChild<QSpinBox *>(QLatin1String(name));
    }

    static constexpr int kTimeoutMs = 30000;
};

void TestModel2FormEndToEnd::init()
{
    if (qEnvironmentVariableIsEmpty("VELMORO_RADARSIM"))
        QSKIP("the radar simulator is not built");
}

void TestModel2FormEndToEnd::settingsReadWrittenAndReadBack_data()
{
    QTest::addColumn<QStringList>("faults");
    // The radar ignores bytes sent at another rate, so the tool must follow it.
    QTest::newRow("clean line") << QStringList{"--strict-baud", "--rate", "0"};
    QTest::newRow("split chunks and garbage with heights")
        << QStringList{"--split", "--garbage", "0.3", "--seed", "7", "--rate", "20", "--height", "2.5"};
}

void TestModel2FormEndToEnd::settingsReadWrittenAndReadBack()
{
    QFETCH(QStringList, faults);
    // The fault options are appended after the common options, so each row adds its own options to
    // the same line at 115200 baud.
    RadarSimProcess sim(QStringList{"--pty", "--baud", "115200"} + faults);
    QVERIFY2(sim.start(), qPrintable(sim.errorString()));

    {
        // Held in an inner scope, so this form is destroyed before the fresh form connects to the
        // same pseudo-terminal.
        Model2Form form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        Traffic traffic(&form);
        QVERIFY(connectSerial(form, sim.ptyPath(), QStringLiteral("115200")));

        // The poll finds the radar and the automatic read fills every group.
        QTRY_COMPARE_WITH_TIMEOUT(form.controller->deviceText, QStringLiteral("2.1.0.5"), kTimeoutMs);
        QCOMPARE(formWidget<QLabel>(form, "labelModel")->text(), QStringLiteral("KV-RT02"));
        QTRY_COMPARE_WITH_TIMEOUT(formWidget<QLineEdit>(form, "lineEditLocationDesc")->text(), QStringLiteral("bench"), kTimeoutMs);
        QCOMPARE(formWidget<QLineEdit>(form, "lineEditDesc")->text(), QStringLiteral("Velmoro radar simulator"));
        QTRY_COMPARE_WITH_TIMEOUT(formWidget<QLineEdit>(form, "lineEditCanId")->text(), QStringLiteral("1A2B"), kTimeoutMs);
        QCOMPARE(formWidget<QComboBox>(form, "comboBoxUartBaudRate")->currentIndex(), 3);
        QCOMPARE(formWidget<QComboBox>(form, "comboBoxCanBaudRate")->currentIndex(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(formWidget<QSpinBox>(form, "spinBoxDetectPeriod")->value(), 100, kTimeoutMs);
        QCOMPARE(formWidget<QComboBox>(form, "comboBoxProtocolNoCan")->currentText(), QStringLiteral("CAN_KLV"));
        QVERIFY(formWidget<QRadioButton>(form, "radioButtonHigh")->isChecked());
        QVERIFY(formWidget<QCheckBox>(form, "checkBoxRS232")->isChecked());
        QTRY_COMPARE_WITH_TIMEOUT(advanceSpinBox(form, "spinBoxAdjust")->value(), 50, kTimeoutMs);
        QCOMPARE(advanceSpinBox(form, "spinBoxDetectGate")->value(), 100);
        QCOMPARE(advanceSpinBox(form, "spinBoxSpeedMax")->value(), 120);
        // Even with garbage on the line, no checksum error may be reported while the groups are
        // read.
        QVERIFY(!traffic.reportTexts().join(QLatin1Char(' ')).contains(QStringLiteral("校验和错误")));

        // New settings, written group by group.
        formWidget<QLineEdit>(form, "lineEditLocationDesc")->setText(QStringLiteral("roof 2"));
        formWidget<QPushButton>(form, "pushButtonDescSet")->click();
        // Each set button is confirmed by its own completion report, and the test waits for it
        // before changing the next group.
        QTRY_VERIFY_WITH_TIMEOUT(traffic.reportTexts().contains(QStringLiteral("设置参数完成(1)!")), kTimeoutMs);

        formWidget<QSpinBox>(form, "spinBoxDeviceNo")->setValue(300);
        formWidget<QSpinBox>(form, "spinBoxDetectPeriod")->setValue(250);
        formWidget<QRadioButton>(form, "radioButtonLow")->setChecked(true);
        formWidget<QCheckBox>(form, "checkBoxRS232")->setChecked(false);
        formWidget<QComboBox>(form, "comboBoxProtocolNoCan")->setCurrentText(QStringLiteral("CAN_NRA24"));
        formWidget<QPushButton>(form, "pushButtonDetectParamSet")->click();
        QTRY_VERIFY_WITH_TIMEOUT(traffic.reportTexts().contains(QStringLiteral("设置参数完成(3C)!")), kTimeoutMs);

        advanceSpinBox(form, "spinBoxDetectGate")->setValue(200);
        advanceSpinBox(form, "spinBoxSpeedMax")->setValue(150);
        form.advanceDialog.findChild<QPushButton *>(QStringLiteral("pushButtonSet"))->click();
        QTRY_VERIFY_WITH_TIMEOUT(traffic.reportTexts().contains(QStringLiteral("设置参数完成(3D)!")), kTimeoutMs);

        // Last, the ports: the radar moves to 230400 baud and the tool follows.
        formWidget<QComboBox>(form, "comboBoxUartBaudRate")->setCurrentIndex(2);
        formWidget<QComboBox>(form, "comboBox485Parity")->setCurrentIndex(2);
        formWidget<QLineEdit>(form, "lineEditCanId")->setText(QStringLiteral("7ff"));
        formWidget<QPushButton>(form, "pushButtonBaudRateSet")->click();
        QTRY_VERIFY_WITH_TIMEOUT(traffic.reportTexts().contains(QStringLiteral("设置参数完成(6)!")), kTimeoutMs);
        // The form reopens its port after the rate change on a timer; only once that timer stops
        // may the port's rate be checked.
        QTRY_VERIFY_WITH_TIMEOUT(!form.portReopenTimer.isActive(), kTimeoutMs);
        QVERIFY(form.comForm.serialPort.isOpen());
        QCOMPARE(form.comForm.serialPort.baudRate(), 230400);
        // The radar still answers at the new rate.
        form.controller->deviceText.clear();
        QTRY_COMPARE_WITH_TIMEOUT(form.controller->deviceText, QStringLiteral("2.1.0.5"), kTimeoutMs);
    }

    // A fresh form reads the radar's settings back.
    Model2Form fresh;
    fresh.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fresh));
    // The fresh form connects at 230400 because the simulator kept the rate written above.
    QVERIFY(connectSerial(fresh, sim.ptyPath(), QStringLiteral("230400")));
    QTRY_COMPARE_WITH_TIMEOUT(formWidget<QLineEdit>(fresh, "lineEditLocationDesc")->text(), QStringLiteral("roof 2"), kTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(formWidget<QSpinBox>(fresh, "spinBoxDetectPeriod")->value(), 250, kTimeoutMs);
    QCOMPARE(formWidget<QSpinBox>(fresh, "spinBoxDeviceNo")->value(), 300);
    QVERIFY(formWidget<QRadioButton>(fresh, "radioButtonLow")->isChecked());
    QVERIFY(!formWidget<QCheckBox>(fresh, "checkBoxRS232")->isChecked());
    // The UART box was never touched, yet it reads back checked next to the cleared RS232 box.
    QVERIFY(formWidget<QCheckBox>(fresh, "checkBoxUART")->isChecked());
    QCOMPARE(formWidget<QComboBox>(fresh, "comboBoxProtocolNoCan")->currentText(), QStringLiteral("CAN_NRA24"));
    // The CAN id was typed as "7ff" and reads back upper-cased.
    QTRY_COMPARE_WITH_TIMEOUT(formWidget<QLineEdit>(fresh, "lineEditCanId")->text(), QStringLiteral("7FF"), kTimeoutMs);
    QCOMPARE(formWidget<QComboBox>(fresh, "comboBoxUartBaudRate")->currentIndex(), 2);
    QCOMPARE(formWidget<QComboBox>(fresh, "comboBox485Parity")->currentIndex(), 2);
    QTRY_COMPARE_WITH_TIMEOUT(advanceSpinBox(fresh, "spinBoxDetectGate")->value(), 200, kTimeoutMs);
    QCOMPARE(advanceSpinBox(fresh, "spinBoxSpeedMax")->value(), 150);
    QCOMPARE(advanceSpinBox(fresh, "spinBoxAdjust")->value(), 50);
}

void TestModel2FormEndToEnd::heightStreams_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("comProtocol");
    QTest::newRow("KLV") << "KLV" << "KLV_F";
    // The first column is the simulator's output option, the second the text the form's protocol
    // combo shows for it; only KLV differs, showing as "KLV_F".
    QTest::newRow("NRA24") << "NRA24" << "NRA24";
    QTest::newRow("TF03") << "TF03" << "TF03";
    QTest::newRow("48") << "48" << "48";
}

void TestModel2FormEndToEnd::heightStreams()
{
    QFETCH(QString, output);
    QFETCH(QString, comProtocol);
    RadarSimProcess sim({"--pty", "--baud", "115200", "--output", output, "--rate", "20", "--height", "2.5"});
    QVERIFY2(sim.start(), qPrintable(sim.errorString()));

    Model2Form form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // The plot window opens before connecting, so it is already sampling when the first heights
    // arrive.
    formWidget<QPushButton>(form, "pushButtonHeightPaint")->click();
    const auto *plot = form.heightPlot.findChild<QCustomPlot *>();
    QVERIFY(plot);
    QSignalSpy heights(&form, &BaseDialog::sendHeight);
    QVERIFY(connectSerial(form, sim.ptyPath(), QStringLiteral("115200")));

    // The automatic read brings the radar's output protocol into the form.
    QTRY_COMPARE_WITH_TIMEOUT(formWidget<QComboBox>(form, "comboBoxProtocolNo")->currentText(), comProtocol, kTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(formWidget<QLabel>(form, "labelFinalHeight")->text(), QStringLiteral("2.500m"), kTimeoutMs);
    // The newest plotted point must carry the simulator's height of 2.5.
    QTRY_VERIFY_WITH_TIMEOUT(!plot->graph(0)->data()->isEmpty()
                                 && (plot->graph(0)->data()->constEnd() - 1)->value == 2.5,
                             kTimeoutMs);
    // Clearing the spy after the plot checks means only heights received from here on are counted,
    // at least five, each 2.5.
    heights.clear();
    QTRY_VERIFY_WITH_TIMEOUT(heights.size() >= 5, kTimeoutMs);
    for (const QList<QVariant> &height : heights)
        QCOMPARE(height.first().toDouble(), 2.5);
    // Only the KLV stream is checked for a whole number in the validity label.
    if (output == QLatin1String("KLV")) {
        bool isNumber = false;
        formWidget<QLabel>(form, "labelFinalHeightValid")->text().toInt(&isNumber);
        QVERIFY(isNumber);
    }
    // Closes the plot window before the form goes out of scope.
    form.closePlotWindows();
}

QTEST_MAIN(TestModel2FormEndToEnd)
#include "tst_model2forme2e.moc"
