#include "frameinflight.h"
#include "resendtimeout.h"

#include <QtTest>

using Due = FrameInFlight::Due;
Q_DECLARE_METATYPE(Due)

// One frame sent at `sent` and answered at `answered`; resent frames carry the
// times of their resends.
struct Exchange
{
    qint64 sent;
    qint64 answered;
    QList<qint64> resent;
};
Q_DECLARE_METATYPE(Exchange)

class TestResendTimeout : public QObject
{
    Q_OBJECT

private slots:
    void estimate_data();
    void estimate();
    void doublingPerResend_data();
    void doublingPerResend();
    void newUpdateForgetsReplyTimes();

    void frameInFlightTimeline_data();
    void frameInFlightTimeline();
    void echoBeforeTimeOutOnly();
    void answerRestartsSilence();
};

void TestResendTimeout::estimate_data()
{
    QTest::addColumn<QList<Exchange>>("exchanges");
    QTest::addColumn<int>("estimate");

    QTest::newRow("no reply yet: 2 s") << QList<Exchange>{} << 2000;
    // Mean 100, deviation 50: 100 + 4 x 50.
    QTest::newRow("one reply of 100 ms") << QList<Exchange>{{0, 100, {}}} << 300;
    // Deviation 0.75 x 50 = 37.5, mean 100: 250.
    QTest::newRow("two replies of 100 ms") << QList<Exchange>{{0, 100, {}}, {100, 200, {}}} << 250;
    // Deviation 0.75 x 50 + 0.25 x 100 = 62.5, mean 0.875 x 100 + 0.125 x 200 = 112.5: 362.5, rounded up.
    QTest::newRow("100 ms, then 200 ms") << QList<Exchange>{{0, 100, {}}, {100, 300, {}}} << 363;
    QTest::newRow("one reply of 4 ms: at least 20 ms") << QList<Exchange>{{0, 4, {}}} << 20;
    QTest::newRow("one reply of 5 ms: 15 ms, at least 20 ms") << QList<Exchange>{{10, 15, {}}} << 20;
    QTest::newRow("one reply of 7 ms: 21 ms") << QList<Exchange>{{10, 17, {}}} << 21;
    QTest::newRow("one reply of 1 s: at most 2 s") << QList<Exchange>{{0, 1000, {}}} << 2000;
    QTest::newRow("one reply of 666 ms: 1998 ms") << QList<Exchange>{{0, 666, {}}} << 1998;
    // The answer to a resent frame may answer either copy: no reply time.
    QTest::newRow("only a resent frame answered") << QList<Exchange>{{0, 2100, {2000}}} << 2000;
    QTest::newRow("resent answer between two of 100 ms")
        << QList<Exchange>{{0, 100, {}}, {100, 900, {400}}, {900, 1000, {}}} << 250;
}

void TestResendTimeout::estimate()
{
    QFETCH(QList<Exchange>, exchanges);
    QFETCH(int, estimate);

    ResendTimeout timeout;
    for (const Exchange &exchange : exchanges) {
        timeout.frameSent(exchange.sent);
        for (qint64 at : exchange.resent)
            timeout.frameResent(at);
        timeout.answered(exchange.answered);
    }
    QCOMPARE(timeout.estimateMs(), estimate);
    timeout.frameSent(5000);
    QCOMPARE(timeout.timeoutMs(), estimate);
    QCOMPARE(timeout.deadline(), 5000 + estimate);
}

void TestResendTimeout::doublingPerResend_data()
{
    QTest::addColumn<qint64>("reply"); // -1: none yet
    QTest::addColumn<QList<int>>("timeouts");

    QTest::newRow("no reply yet: 2 s each time") << qint64(-1) << QList<int>{2000, 2000, 2000};
    QTest::newRow("estimate 30 ms") << qint64(10) << QList<int>{30, 60, 120, 240, 480, 960, 1920, 2000, 2000};
    QTest::newRow("estimate 300 ms") << qint64(100) << QList<int>{300, 600, 1200, 2000, 2000};
    QTest::newRow("estimate 20 ms") << qint64(1) << QList<int>{20, 40, 80, 160, 320, 640, 1280, 2000};
}

void TestResendTimeout::doublingPerResend()
{
    QFETCH(qint64, reply);
    QFETCH(QList<int>, timeouts);

    ResendTimeout timeout;
    if (reply >= 0) {
        timeout.frameSent(0);
        timeout.answered(reply);
    }
    qint64 now = 1000;
    timeout.frameSent(now);
    QList<int> seen;
    for (int i = 0; i < timeouts.size(); ++i) {
        seen << timeout.timeoutMs();
        QCOMPARE(timeout.deadline(), now + timeout.timeoutMs());
        now = timeout.deadline();
        timeout.frameResent(now);
    }
    QCOMPARE(seen, timeouts);
    // The next frame starts from the estimate again.
    timeout.frameSent(now);
    QCOMPARE(timeout.timeoutMs(), timeouts.first());
    QCOMPARE(timeout.resends(), 0);
}

void TestResendTimeout::newUpdateForgetsReplyTimes()
{
    ResendTimeout timeout;
    timeout.frameSent(0);
    timeout.answered(10);
    QCOMPARE(timeout.estimateMs(), 30);
    timeout.reset();
    QCOMPARE(timeout.estimateMs(), 2000);
}

void TestResendTimeout::frameInFlightTimeline_data()
{
    QTest::addColumn<qint64>("known");      // reply time the update measured before; -1: none
    QTest::addColumn<qint64>("firstReply"); // -1: the radar never answered
    QTest::addColumn<QList<qint64>>("resends");
    QTest::addColumn<qint64>("silence");

    // The specified rhythm: every 2 s; 10 s after the start nothing more.
    QTest::newRow("never answered") << qint64(-1) << qint64(-1) << QList<qint64>{2000, 4000, 6000, 8000}
                                    << qint64(10000);
    // Answered after 10 ms at t = 10: 30 ms, doubling up to 2 s, until 10 s after that answer.
    QTest::newRow("answered in 10 ms")
        << qint64(-1) << qint64(10) << QList<qint64>{40, 100, 220, 460, 940, 1900, 3820, 5820, 7820, 9820}
        << qint64(10010);
    // The enter frame's answer took 10 ms: the first frame waits 30 ms.
    QTest::newRow("never answered, enter answered in 10 ms")
        << qint64(10) << qint64(-1) << QList<qint64>{30, 90, 210, 450, 930, 1890, 3810, 5810, 7810, 9810}
        << qint64(10000);
}

void TestResendTimeout::frameInFlightTimeline()
{
    QFETCH(qint64, known);
    QFETCH(qint64, firstReply);
    QFETCH(QList<qint64>, resends);
    QFETCH(qint64, silence);

    FrameInFlight inFlight;
    inFlight.begin(0, known >= 0 ? std::optional<qint64>(known) : std::nullopt);
    inFlight.send(QByteArrayLiteral("start"), 0);
    if (firstReply >= 0) {
        inFlight.answered(firstReply, true);
        inFlight.send(QByteArrayLiteral("block 0"), firstReply);
    }
    const QByteArray frame = inFlight.frame();

    QList<qint64> seen;
    for (;;) {
        const qint64 at = inFlight.deadline();
        // Nothing is due a millisecond early.
        QCOMPARE(inFlight.due(at - 1), Due::Nothing);
        const Due due = inFlight.due(at);
        if (due == Due::Silence) {
            QCOMPARE(at, silence);
            break;
        }
        QCOMPARE(due, Due::Resend);
        QCOMPARE(inFlight.frame(), frame);
        seen << at;
        QVERIFY(seen.size() < 50);
    }
    QCOMPARE(seen, resends);
    QCOMPARE(inFlight.sends(), 1 + resends.size());
}

// A request for what is in flight repeats an answer only before its time-out.
void TestResendTimeout::echoBeforeTimeOutOnly()
{
    FrameInFlight inFlight;
    inFlight.begin(0, std::nullopt);
    inFlight.send(QByteArrayLiteral("block 4"), 0);
    inFlight.answered(100, true); // 100 ms: estimate 300
    inFlight.send(QByteArrayLiteral("block 5"), 100);
    QVERIFY(inFlight.isEcho(100));
    QVERIFY(inFlight.isEcho(399));
    QVERIFY(!inFlight.isEcho(400));
}

void TestResendTimeout::answerRestartsSilence()
{
    FrameInFlight inFlight;
    inFlight.begin(0, std::nullopt);
    inFlight.send(QByteArrayLiteral("start"), 0);
    QCOMPARE(inFlight.due(2000), Due::Resend);
    // An answer that is not the awaited one (another block asked for) keeps the
    // estimate but restarts the silence.
    inFlight.answered(9000, false);
    inFlight.send(QByteArrayLiteral("block 3"), 9000);
    QCOMPARE(inFlight.deadline(), 11000);
    QCOMPARE(inFlight.due(11000), Due::Resend);
    QCOMPARE(inFlight.due(18999), Due::Resend);
    QCOMPARE(inFlight.due(19000), Due::Silence);
}

QTEST_GUILESS_MAIN(TestResendTimeout)
#include "tst_resendtimeout.moc"
