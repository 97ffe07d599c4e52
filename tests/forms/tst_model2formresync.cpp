#include "formtesthelpers.h"
#include "model2form.h"
#include "ptypair.h"
#include "radarsimprocess.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QtTest>
#include <qcustomplot.h>

namespace {

// Height frames whose bytes hold the configuration header 4B 4C: the TF03
// distance 195.31 m, the NRA24 range 192.76 m (behind the status message the
// radar sends before each target) and the "48" height 245.075 m.
const QByteArray tf03At19531 = hex("5959 4b4c e8030000 34");
const QByteArray nra24At19276 = hex("aaaa 0b07 01000000000000 01 5555  aaaa 0c07 0000 4b4c 000000 97 5555");
const QByteArray h48At245 = hex("484b4c");

// The detection reply with a "48" frame (48 10 02, 6.8 m) in its payload and a
// wrong checksum (its bytes sum to 7D).
const QByteArray detectionWith48BadSum = hex("4b4c3c1b00000000 2c01 481002 00000000000000000105000002 00");

// The last count values of the plot's first graph.
QVector<double> lastPlotted(const QCustomPlot *plot, int count)
{
    QVector<double> values;
    const auto data = plot->graph(0)->data();
    for (auto it = data->constEnd() - qMin(count, data->size()); it != data->constEnd(); ++it)
        values.append(it->value);
    return values;
}

} // namespace

// Heights whose frames hold the configuration header, and a broken reply that
// holds a height frame, through the 24G form over a real pseudo-terminal.
class TestModel2FormResync : public QObject
{
    Q_OBJECT

private slots:
    void simulatedStreamReachesLabelAndPlot_data();
    void simulatedStreamReachesLabelAndPlot();
    void everyFrameDecoded_data();
    void everyFrameDecoded();
    void brokenReplyHolding48FrameGivesNoHeight();

private:
    // Chooses the serial page, types the path and connects at 115200 baud.

    static constexpr int kTimeoutMs = 10000;
};

void TestModel2FormResync::simulatedStreamReachesLabelAndPlot_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("height");
    QTest::addColumn<QStringList>("faults");

    QTest::newRow("TF03 195.31 m") << "TF03" << "195.31" << QStringList();
    QTest::newRow("TF03 195.31 m, split") << "TF03" << "195.31" << QStringList{"--split", "--seed", "3"};
    QTest::newRow("NRA24 192.76 m") << "NRA24" << "192.76" << QStringList();
    QTest::newRow("NRA24 192.76 m, split") << "NRA24" << "192.76" << QStringList{"--split", "--seed", "3"};
}

// The radar streams a constant height whose frames hold 4B 4C between its
// replies to the form's poll and automatic read: every height comes out right,
// the label shows it, and the plot never drops to another value.
void TestModel2FormResync::simulatedStreamReachesLabelAndPlot()
{
    QFETCH(QString, output);
    QFETCH(QString, height);
    QFETCH(QStringList, faults);
    if (qEnvironmentVariableIsEmpty("VELMORO_RADARSIM"))
        QSKIP("the radar simulator is not built");
    constexpr int rate = 50;
    RadarSimProcess sim(QStringList{"--pty", "--baud", "115200", "--family", "24G", "--output", output, "--profile",
                                    "constant", "--height", height, "--rate", QString::number(rate)}
                        + faults);
    QVERIFY2(sim.start(), qPrintable(sim.errorString()));
    // The radar's height in single precision, as every decoder hands it out.
    const double expected = double(float(height.toDouble() * 100.0) / 100.0f);

    Model2Form form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    formWidget<QPushButton>(form, "pushButtonHeightPaint")->click();
    const auto *plot = form.heightPlot.findChild<QCustomPlot *>();
    QVERIFY(plot);
    Traffic traffic(&form);
    QSignalSpy heights(&form, &BaseDialog::sendHeight);
    QVERIFY(connectSerial(form, sim.ptyPath()));

    QTRY_COMPARE_WITH_TIMEOUT(formWidget<QComboBox>(form, "comboBoxProtocolNo")->currentText(), output, kTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(formWidget<QLabel>(form, "labelFinalHeight")->text(), height + QStringLiteral("0m"),
                              kTimeoutMs);
    heights.clear();
    QElapsedTimer clock;
    clock.start();
    QTRY_VERIFY_WITH_TIMEOUT(heights.size() >= 2 * rate, 4 * kTimeoutMs);
    const qint64 elapsedMs = clock.elapsed();
    for (const QList<QVariant> &emitted : heights)
        QCOMPARE(emitted.first().toDouble(), expected);
    // Before, each of these frames was lost to the header inside it. The radar's
    // timer may fall behind on a loaded machine, so this only asks for most of
    // the frames its rate promises; the literal streams below count exactly.
    QVERIFY2(heights.size() * 1000 >= elapsedMs * rate / 2,
             qPrintable(QStringLiteral("%1 heights in %2 ms").arg(heights.size()).arg(elapsedMs)));

    // Twenty samples, one second, all at the height: no spike to the ground.
    QTRY_VERIFY_WITH_TIMEOUT(plot->graph(0)->data()->size() >= 20 && lastPlotted(plot, 1).constFirst() == expected,
                             kTimeoutMs);
    const int before = plot->graph(0)->data()->size();
    QTRY_VERIFY_WITH_TIMEOUT(plot->graph(0)->data()->size() >= before + 20, kTimeoutMs);
    for (double value : lastPlotted(plot, 20))
        QCOMPARE(value, expected);
    QCOMPARE(formWidget<QLabel>(form, "labelFinalHeight")->text(), height + QStringLiteral("0m"));
    QVERIFY(!traffic.reportTexts().join(QLatin1Char(' ')).contains(QStringLiteral("校验和错误")));
    form.closePlotWindows();
}

void TestModel2FormResync::everyFrameDecoded_data()
{
    QTest::addColumn<QString>("protocol");
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<double>("height");

    QTest::newRow("TF03 195.31 m") << "TF03" << tf03At19531 << double(195.31f);
    QTest::newRow("NRA24 192.76 m") << "NRA24" << nra24At19276 << double(192.76f);
    QTest::newRow("48 245.075 m") << "48" << h48At245 + hex("481002") << -1.0;
}

// A stream written to the line in chunks cut anywhere: exactly one height per
// frame, every one of them right.
void TestModel2FormResync::everyFrameDecoded()
{
    QFETCH(QString, protocol);
    QFETCH(QByteArray, frame);
    QFETCH(double, height);

    PtyPair pty;
    QVERIFY(pty.isValid());
    Model2Form form;
    formWidget<QComboBox>(form, "comboBoxProtocolNo")->setCurrentText(protocol);
    Traffic traffic(&form);
    QSignalSpy heights(&form, &BaseDialog::sendHeight);
    QVERIFY(connectSerial(form, pty.slavePath()));

    constexpr int frames = 60;
    QByteArray stream;
    for (int n = 0; n < frames; ++n)
        stream.append(frame);
    for (int at = 0, size = 1; at < stream.size(); at += size, size = size % 13 + 1)
        QVERIFY(pty.write(stream.mid(at, size)));

    // The "48" row sends two frames per round: 245.075 m and 6.8 m.
    const int expectedCount = height < 0 ? 2 * frames : frames;
    QTRY_COMPARE_WITH_TIMEOUT(heights.size(), expectedCount, kTimeoutMs);
    for (int n = 0; n < heights.size(); ++n) {
        const double value = heights.at(n).first().toDouble();
        if (height < 0)
            QCOMPARE(value, n % 2 == 0 ? double(245.075f) : double(6.8f));
        else
            QCOMPARE(value, height);
    }
    QVERIFY(!traffic.reportTexts().join(QLatin1Char(' ')).contains(QStringLiteral("校验和错误")));
}

// In "48" mode, which has no checksum, a reply with a wrong checksum is reported
// and dropped whole: the "48" frame in its payload gives no height.
void TestModel2FormResync::brokenReplyHolding48FrameGivesNoHeight()
{
    PtyPair pty;
    QVERIFY(pty.isValid());
    Model2Form form;
    formWidget<QComboBox>(form, "comboBoxProtocolNo")->setCurrentText(QStringLiteral("48"));
    Traffic traffic(&form);
    QSignalSpy heights(&form, &BaseDialog::sendHeight);
    QVERIFY(connectSerial(form, pty.slavePath()));

    QVERIFY(pty.write(hex("481400"))); // 0.5 m
    QTRY_COMPARE_WITH_TIMEOUT(heights.size(), 1, kTimeoutMs);
    QVERIFY(pty.write(detectionWith48BadSum + hex("482800"))); // then 1 m
    QTRY_COMPARE_WITH_TIMEOUT(heights.size(), 2, kTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(traffic.reportTexts().contains(QStringLiteral("校验和错误(3c)!")), kTimeoutMs);

    QCOMPARE(heights.at(0).first().toDouble(), 0.5);
    QCOMPARE(heights.at(1).first().toDouble(), 1.0);
    QCOMPARE(formWidget<QLabel>(form, "labelFinalHeight")->text(), QStringLiteral("1.000m"));
    // A last frame shows that nothing of the reply waited in the buffer either.
    QVERIFY(pty.write(hex("483c00"))); // 1.5 m
    QTRY_COMPARE_WITH_TIMEOUT(heights.size(), 3, kTimeoutMs);
    QCOMPARE(heights.at(2).first().toDouble(), 1.5);
}

QTEST_MAIN(TestModel2FormResync)
#include "tst_model2formresync.moc"
