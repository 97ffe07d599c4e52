#include "heightstaleness.h"

#include <QtTest>

// When a shown height stops being live: older than 2 s, or than five of the
// radar's usual intervals (the median of the last eight) where that is longer.
class tst_HeightStaleness : public QObject
{
    Q_OBJECT

private slots:
    void staleAfter_data();
    void staleAfter();
};

void tst_HeightStaleness::staleAfter_data()
{
    QTest::addColumn<QVector<qint64>>("gaps"); // between heights, in ms; one height more than gaps
    QTest::addColumn<qint64>("age");         // of the newest height, when asked
    QTest::addColumn<bool>("stale");
    QTest::addColumn<qint64>("staleAge");

    const QVector<qint64> tenHz(12, 100);
    const QVector<qint64> oneHz(12, 1000);
    QTest::newRow("one height, 2000 ms old") << QVector<qint64>{} << qint64(2000) << false << qint64(2000);
    QTest::newRow("one height, 2001 ms old") << QVector<qint64>{} << qint64(2001) << true << qint64(2000);
    QTest::newRow("10 Hz, 2000 ms old") << tenHz << qint64(2000) << false << qint64(2000);
    QTest::newRow("10 Hz, 2001 ms old") << tenHz << qint64(2001) << true << qint64(2000);
    QTest::newRow("1 Hz, 5000 ms old") << oneHz << qint64(5000) << false << qint64(5000);
    QTest::newRow("1 Hz, 5001 ms old") << oneHz << qint64(5001) << true << qint64(5000);
    QTest::newRow("every 3 s, 14 s old") << QVector<qint64>{3000, 3000} << qint64(14000) << false << qint64(15000);
    QTest::newRow("1 Hz after a 30 s outage, 5001 ms old")
        << (QVector<qint64>{1000, 1000, 1000, 30000, 1000, 1000, 1000, 1000}) << qint64(5001) << true << qint64(5000);
    QTest::newRow("1 Hz turned 10 Hz, eight heights later, 2001 ms old")
        << (oneHz + QVector<qint64>(8, 100)) << qint64(2001) << true << qint64(2000);
    QTest::newRow("pairs a second apart, 4999 ms old")
        << (QVector<qint64>{0, 1000, 0, 1000, 0, 1000, 0, 1000}) << qint64(4999) << false << qint64(5000);
    QTest::newRow("no height at all") << QVector<qint64>{} << qint64(-1) << false << qint64(2000);
}

void tst_HeightStaleness::staleAfter()
{
    QFETCH(QVector<qint64>, gaps);
    QFETCH(qint64, age);
    QFETCH(bool, stale);
    QFETCH(qint64, staleAge);

    HeightStaleness freshness;
    qint64 last = 10000;
    if (age >= 0) {
        freshness.heightArrived(last);
        for (qint64 gap : gaps)
            freshness.heightArrived(last += gap);
    }
    QCOMPARE(freshness.hasHeight(), age >= 0);
    QCOMPARE(freshness.isStale(last + std::max<qint64>(age, 0)), stale);
    QCOMPARE(freshness.staleAgeMs(), staleAge);

    // Gone with the radar: nothing is stale any more.
    freshness.forget();
    QVERIFY(!freshness.isStale(last + 100000));
    QVERIFY(!freshness.hasHeight());
}

QTEST_GUILESS_MAIN(tst_HeightStaleness)
#include "tst_heightstaleness.moc"
