#include "replywait.h"

#include <QSignalSpy>
#include <QtTest>

// The wait for one reply: a read sent again while its reply is missing, and
// nothing sent once it came or the time is up.
class TestReplyWait : public QObject
{
    Q_OBJECT

private slots:
    void readSentAgainUntilTheReplyComes();
    void timeOutEndsTheResending();
};

void TestReplyWait::readSentAgainUntilTheReplyComes()
{
    ReplyWait wait(800); // a resend every 200 ms
    bool arrived = false;
    int sent = 0;
    int done = 0;
    wait.start(QStringLiteral("answer"), [&] { return arrived; }, [&] { ++done; }, 0, [&] { ++sent; });
    QTRY_VERIFY_WITH_TIMEOUT(sent >= 2, 10000);
    arrived = true;
    wait.check();
    QCOMPARE(done, 1);
    const int sentBeforeReply = sent;
    QTest::qWait(500);
    QCOMPARE(sent, sentBeforeReply);
    QVERIFY(!wait.isWaiting());
}

void TestReplyWait::timeOutEndsTheResending()
{
    ReplyWait wait(400);
    QSignalSpy timedOut(&wait, &ReplyWait::timedOut);
    int sent = 0;
    wait.start(QStringLiteral("answer to the detection read (0x3C)"), [] { return false; }, [] { QFAIL("no reply came"); },
               0, [&] { ++sent; });
    QVERIFY(timedOut.wait(10000));
    QCOMPARE(timedOut.first().first().toString(), QStringLiteral("answer to the detection read (0x3C)"));
    QVERIFY(sent >= 1);
    const int sentBeforeTimeOut = sent;
    QTest::qWait(500);
    QCOMPARE(sent, sentBeforeTimeOut);
}

QTEST_GUILESS_MAIN(TestReplyWait)
#include "tst_replywait.moc"
