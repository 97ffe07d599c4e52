/*
 * Tests BoundedHistory, a ring of doubles read oldest first through at() and size(). It checks how
 * put() trims to a limit given on each call, how the ring wraps and grows, how max() skips NaN
 * gaps, and how writeTo() renumbers a graph container. Histories are built only by putting values;
 * historyOf() relies on a limit that its values never approach.
 */
#include "boundedhistory.h"

#include <QtTest>

#include <limits>

namespace {

QVector<double> contents(const BoundedHistory &history)
{
    QVector<double> values;
    for (int i = 0; i < history.size(); ++i)
        values.append(history.at(i));
    return values;
}

// A history holding exactly these values, oldest first (a limit above their
// count only ever appends). The small capacity makes the ring grow.
BoundedHistory historyOf(const QVector<double> &values)
{
    BoundedHistory history(2);
    for (double value : values)
        history.put(value, 1000);
    return history;
}

QVector<double> keys(const QCPGraphDataContainer &data)
{
    QVector<double> result;
    for (auto it = data.constBegin(); it != data.constEnd(); ++it)
        result.append(it->key);
    return result;
}

QVector<double> values(const QCPGraphDataContainer &data)
{
    QVector<double> result;
    for (auto it = data.constBegin(); it != data.constEnd(); ++it)
        result.append(it->value);
    return result;
}

} // namespace

class tst_BoundedHistory : public QObject
{
    Q_OBJECT

private slots:
    void put_data();
    void put();
    void ringWrapsAndGrows();
    void maxSkipsGaps_data();
    void maxSkipsGaps();
    void writeToFollowsTheHistory();
};

void tst_BoundedHistory::put_data()
{
    QTest::addColumn<QVector<double>>("before");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QVector<double>>("after");

    // The rows trace put(7, limit). Below limit-1 it appends. At limit-1 the oldest value drops
    // and 7 goes in twice, so {1,2} becomes {2,7,7}. At the limit the oldest drops. Over the limit
    // two values drop, so {1..6} at limit 3 shrinks to five values.
    QTest::newRow("empty") << QVector<double>{} << 3 << QVector<double>{7};
    QTest::newRow("two below limit") << QVector<double>{1} << 3 << QVector<double>{1, 7};
    QTest::newRow("one below limit appends twice") << QVector<double>{1, 2} << 3 << QVector<double>{2, 7, 7};
    QTest::newRow("full drops oldest") << QVector<double>{1, 2, 3} << 3 << QVector<double>{2, 3, 7};
    QTest::newRow("one over limit") << QVector<double>{1, 2, 3, 4} << 3 << QVector<double>{3, 4, 7};
    QTest::newRow("three over limit shrinks by one") << QVector<double>{1, 2, 3, 4, 5, 6} << 3
                                                     << QVector<double>{3, 4, 5, 6, 7};
    // Limits 1 and 0 are edge cases: an empty history at limit 1 ends up holding a single 7, not
    // two, and limit 0 empties the history.
    QTest::newRow("limit 1 empty") << QVector<double>{} << 1 << QVector<double>{7};
    QTest::newRow("limit 1 full") << QVector<double>{1} << 1 << QVector<double>{7};
    QTest::newRow("limit 1 two over") << QVector<double>{1, 2} << 1 << QVector<double>{7};
    QTest::newRow("limit 0 empty") << QVector<double>{} << 0 << QVector<double>{};
    QTest::newRow("limit 0 holding values") << QVector<double>{1, 2, 3} << 0 << QVector<double>{};
}

void tst_BoundedHistory::put()
{
    QFETCH(QVector<double>, before);
    QFETCH(int, limit);
    QFETCH(QVector<double>, after);

    BoundedHistory history = historyOf(before);
    history.put(7, limit);
    QCOMPARE(contents(history), after);
}

void tst_BoundedHistory::ringWrapsAndGrows()
{
    BoundedHistory history(4);
    for (int value = 1; value <= 10; ++value)
        history.put(value, 4);
    // 4 filled it (stored twice), 5 to 10 each pushed the oldest out.
    QCOMPARE(contents(history), (QVector<double>{7, 8, 9, 10}));
    QCOMPARE(history.last(), 10.0);
    QCOMPARE(history.max(), 10.0);

    // Raising the limit to 6 lets 11 append, making five values. Then 12 arrives at limit-1, so 7
    // drops and 12 goes in twice, and the four-slot ring has to grow to six.
    history.put(11, 6);
    history.put(12, 6);
    QCOMPARE(contents(history), (QVector<double>{8, 9, 10, 11, 12, 12}));
    history.put(-3, 6);
    QCOMPARE(contents(history), (QVector<double>{9, 10, 11, 12, 12, -3}));
    QCOMPARE(history.max(), 12.0);
}

void tst_BoundedHistory::maxSkipsGaps_data()
{
    const double gap = std::numeric_limits<double>::quiet_NaN();
    QTest::addColumn<QVector<double>>("values");
    QTest::addColumn<double>("max");
    // With no number to compare, max() reports 0.0, both for an empty history and for one holding
    // only NaN gaps.
    QTest::newRow("empty") << QVector<double>{} << 0.0;
    QTest::newRow("only gaps") << QVector<double>{gap, gap} << 0.0;
    QTest::newRow("gaps first") << QVector<double>{gap, gap, 2.5, 1.0} << 2.5;
    QTest::newRow("gap last") << QVector<double>{3.0, gap} << 3.0;
    // Negative values are not clamped to zero: the maximum of -4 and -2 is -2.
    QTest::newRow("all below zero") << QVector<double>{-4.0, -2.0} << -2.0;
}

void tst_BoundedHistory::maxSkipsGaps()
{
    QFETCH(QVector<double>, values);
    QFETCH(double, max);
    BoundedHistory history(8);
    for (double value : values)
        history.put(value, 8);
    QCOMPARE(history.max(), max);
}

void tst_BoundedHistory::writeToFollowsTheHistory()
{
    QCPGraphDataContainer data;
    // writeTo() uses each value's index as its key, with 0 for the oldest value.
    historyOf({5, 6, 7, 8, 9, 10}).writeTo(data);
    QCOMPARE(keys(data), (QVector<double>{0, 1, 2, 3, 4, 5}));
    QCOMPARE(values(data), (QVector<double>{5, 6, 7, 8, 9, 10}));

    // A shorter history leaves no stale points: the six earlier entries are replaced by three.
    historyOf({1, 2, 3}).writeTo(data);
    QCOMPARE(keys(data), (QVector<double>{0, 1, 2}));
    QCOMPARE(values(data), (QVector<double>{1, 2, 3}));

    // Putting 1..6 at limit 4 stores 4 twice ({2,3,4,4}); then 5 and 6 push out 2 and 3, giving
    // {4,4,5,6} across the wrapped ring.
    BoundedHistory wrapped(4);
    for (int value = 1; value <= 6; ++value)
        wrapped.put(value, 4);
    wrapped.writeTo(data);
    QCOMPARE(keys(data), (QVector<double>{0, 1, 2, 3}));
    QCOMPARE(values(data), (QVector<double>{4, 4, 5, 6}));

    BoundedHistory empty(4);
    empty.writeTo(data);
    QVERIFY(data.isEmpty());
}

QTEST_APPLESS_MAIN(tst_BoundedHistory)
#include "tst_boundedhistory.moc"
