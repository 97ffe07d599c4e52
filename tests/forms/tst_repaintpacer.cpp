#include "repaintpacer.h"

#include <QLabel>
#include <QThread>
#include <QtTest>

namespace {
class PaintCounter : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// An interval that never ends by itself: the tests end it.
constexpr int kEndlessMs = 3600 * 1000;
constexpr int kShortMs = 30;
}

class TestRepaintPacer : public QObject
{
    Q_OBJECT

private slots:
    void changesWithinAnIntervalArePaintedOnce();
    void aChangeAfterTheIntervalPaintsTheHeldBack();
    void whatIsHeldBackIsPaintedWhenChangesStop();
    void aWidgetGoneMeanwhileIsSkipped();
};

// A label changed at every pass of the event loop, as by a stream of heights:
// its text is always the latest, but it is painted only for the first change
// and at the end of the interval.
void TestRepaintPacer::changesWithinAnIntervalArePaintedOnce()
{
    QLabel label(QStringLiteral("-"));
    label.show();
    QVERIFY(QTest::qWaitForWindowExposed(&label));
    PaintCounter counter;
    label.installEventFilter(&counter);
    RepaintPacer pacer(kEndlessMs);

    for (int height = 1; height <= 20; ++height) {
        pacer.aboutToChange(&label);
        label.setText(QString::number(height));
        QCoreApplication::processEvents();
        QCOMPARE(label.text(), QString::number(height));
    }
    QCOMPARE(counter.paints, 1);

    pacer.paintHeldBack();
    QTRY_COMPARE(counter.paints, 2);
    QCoreApplication::processEvents();
    QCOMPARE(counter.paints, 2);

    // An interval without changes: the next change is painted at once.
    pacer.paintHeldBack();
    pacer.aboutToChange(&label);
    label.setText(QStringLiteral("21"));
    QTRY_COMPARE(counter.paints, 3);
}

// A steady stream paints through its own changes: the first change an
// interval after the last paint paints at once and takes along what was held
// back, without waiting for a timer.
void TestRepaintPacer::aChangeAfterTheIntervalPaintsTheHeldBack()
{
    RepaintPacer pacer(kShortMs);
    QLabel height;
    QLabel validity;
    pacer.aboutToChange(&height);
    pacer.aboutToChange(&height);
    QVERIFY(!height.updatesEnabled());

    // No event is handled meanwhile, so no timer can paint.
    QThread::msleep(kShortMs + 5);
    pacer.aboutToChange(&validity);
    QVERIFY(height.updatesEnabled());
    QVERIFY(validity.updatesEnabled());

    pacer.aboutToChange(&height);
    QVERIFY(!height.updatesEnabled());
}

void TestRepaintPacer::whatIsHeldBackIsPaintedWhenChangesStop()
{
    RepaintPacer pacer(kShortMs);
    QLabel height;
    pacer.aboutToChange(&height);
    pacer.aboutToChange(&height);
    QVERIFY(!height.updatesEnabled());
    QTRY_VERIFY(height.updatesEnabled());

    // A quiet stretch ended: the next change is painted at once.
    pacer.aboutToChange(&height);
    QVERIFY(height.updatesEnabled());
}

void TestRepaintPacer::aWidgetGoneMeanwhileIsSkipped()
{
    RepaintPacer pacer(kEndlessMs);
    QLabel kept;
    pacer.aboutToChange(&kept);
    pacer.aboutToChange(&kept);
    {
        QLabel gone;
        pacer.aboutToChange(&gone);
    }
    QVERIFY(!kept.updatesEnabled());
    pacer.paintHeldBack();
    QVERIFY(kept.updatesEnabled());
}

QTEST_MAIN(TestRepaintPacer)
#include "tst_repaintpacer.moc"
