/*
 * Checks two custom QCustomPlot tickers: each one generates ticks over a range, and the test
 * compares the spacing of the first two tick positions. For the seconds ticker it also checks the
 * first two labels.
 */
#include "minstepaxisticker.h"
#include "secondsaxisticker.h"

#include <QtTest>

namespace {

struct Ticks
{
    QVector<double> positions;
    QVector<QString> labels;
};

// Runs the ticker over the range with the C locale, 'g' format and precision 6; the null subtick
// vector means no subticks are requested.
Ticks generate(QCPAxisTicker &ticker, const QCPRange &range)
{
    Ticks ticks;
    ticker.generate(range, QLocale::c(), QLatin1Char('g'), 6, ticks.positions, nullptr, &ticks.labels);
    return ticks;
}

} // namespace

class tst_AxisTickers : public QObject
{
    Q_OBJECT

private slots:
    void minStep_data();
    void minStep();
    void seconds_data();
    void seconds();
};

void tst_AxisTickers::minStep_data()
{
    QTest::addColumn<double>("lower");
    QTest::addColumn<double>("upper");
    QTest::addColumn<double>("step");

    // A plain ticker would step 0.5 m, 0.25 m and 0.25 m in the first three.
    QTest::newRow("range 0..2") << 0.0 << 2.0 << 1.0;
    QTest::newRow("range 0..1.2") << 0.0 << 1.2 << 1.0;
    QTest::newRow("range 3..4.5") << 3.0 << 4.5 << 1.0;
    QTest::newRow("range 0..5") << 0.0 << 5.0 << 1.0;
    QTest::newRow("range 0..1000") << 0.0 << 1000.0 << 200.0;
}

void tst_AxisTickers::minStep()
{
    QFETCH(double, lower);
    QFETCH(double, upper);
    QFETCH(double, step);

    // With a minimum step of 1, rows whose range would give a finer step expect exactly 1, while
    // 0..1000 keeps its step of 200.
    MinStepAxisTicker ticker(1.0);
    const Ticks ticks = generate(ticker, QCPRange(lower, upper));
    QVERIFY(ticks.positions.size() >= 2);
    QCOMPARE(ticks.positions.at(1) - ticks.positions.at(0), step);
}

void tst_AxisTickers::seconds_data()
{
    QTest::addColumn<double>("upper");
    QTest::addColumn<double>("step");
    QTest::addColumn<QString>("secondLabel");

    // Keys are samples at 20 a second; the height window asks for 15 ticks.
    QTest::newRow("15 s window") << 300.0 << 20.0 << QStringLiteral("1");
    QTest::newRow("1.25 s window") << 25.0 << 20.0 << QStringLiteral("1");
    QTest::newRow("2000 s window") << 40000.0 << 2000.0 << QStringLiteral("100");
}

void tst_AxisTickers::seconds()
{
    QFETCH(double, upper);
    QFETCH(double, step);
    QFETCH(QString, secondLabel);

    // Keys are samples at 20 per second, so a step of 20 keys is one second, and key 2000 is
    // labelled "100".
    SecondsAxisTicker ticker(20);
    ticker.setTickCount(15);
    const Ticks ticks = generate(ticker, QCPRange(0, upper));
    QVERIFY(ticks.positions.size() >= 2);
    // In every row the ticks start at key 0, labelled "0".
    QCOMPARE(ticks.positions.at(0), 0.0);
    QCOMPARE(ticks.positions.at(1), step);
    QCOMPARE(ticks.labels.at(0), QStringLiteral("0"));
    QCOMPARE(ticks.labels.at(1), secondLabel);
}

QTEST_APPLESS_MAIN(tst_AxisTickers)
#include "tst_axistickers.moc"
