#include "receivedheights.h"

#include <QtTest>

namespace {

ReceivedHeights::Height heightAt(qint64 atMs, double metres)
{
    ReceivedHeights::Height height;
    height.atMs = atMs;
    height.metres = metres;
    return height;
}

} // namespace

class tst_ReceivedHeights : public QObject
{
    Q_OBJECT

private slots:
    void heightsOlderThanTheRetentionLeave();
    void aFullRingDropsItsOldest();
};

void tst_ReceivedHeights::heightsOlderThanTheRetentionLeave()
{
    ReceivedHeights heights;
    for (qint64 at : {0, 400, 1000, 1001, 2500})
        heights.add(heightAt(at, double(at)), 1000);
    // At 2500 ms the heights of 1000 ms and before are more than a second old.
    QCOMPARE(heights.size(), 1);
    QCOMPARE(heights.at(0).metres, 2500.0);

    heights.add(heightAt(3500, 1.0), 1000); // exactly the retention: kept
    QCOMPARE(heights.size(), 2);
    QCOMPARE(heights.at(0).atMs, qint64(2500));
    QCOMPARE(heights.at(1).atMs, qint64(3500));
}

// Wrapping around the ring keeps the order; at the bound each height drops the oldest.
void tst_ReceivedHeights::aFullRingDropsItsOldest()
{
    ReceivedHeights heights;
    const int total = ReceivedHeights::MaxHeights + 5;
    for (int i = 0; i < total; ++i)
        heights.add(heightAt(i, i), total);
    QCOMPARE(heights.size(), ReceivedHeights::MaxHeights);
    QCOMPARE(heights.at(0).metres, 5.0);
    QCOMPARE(heights.at(1).metres, 6.0);
    QCOMPARE(heights.at(ReceivedHeights::MaxHeights - 1).metres, double(total - 1));
}

QTEST_GUILESS_MAIN(tst_ReceivedHeights)
#include "tst_receivedheights.moc"
