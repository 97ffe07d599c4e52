#include "batchedsocketreader.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <memory>

namespace {
// A peer on 127.0.0.1 and the server's socket for it, read through a
// BatchedSocketReader as the TCP server page reads its radars.
struct ReadPair
{
    QTcpServer server;
    QTcpSocket peer;
    QTcpSocket *accepted = nullptr;
    BatchedSocketReader reader;
    QByteArray received;
    int deliveries = 0;
    QByteArray receivedWhenGone;
    bool gone = false;
    // Destroyed first: the server's socket, which dies last and reports itself
    // gone as it does, must not reach the members destroyed before it.
    QObject alive;

    explicit ReadPair(int intervalMs = BatchedSocketReader::DefaultIntervalMs)
        : reader(intervalMs)
    {
    }

    QTimer *tick() { return reader.findChild<QTimer *>(QStringLiteral("batchTick")); }

    bool connect()
    {
        if (!server.listen(QHostAddress::LocalHost))
            return false;
        peer.connectToHost(QHostAddress::LocalHost, server.serverPort());
        if (!peer.waitForConnected(5000) || !server.waitForNewConnection(5000))
            return false;
        accepted = server.nextPendingConnection();
        reader.add(accepted);
        QObject::connect(accepted, &QTcpSocket::readyRead, &reader, &BatchedSocketReader::dataWaiting);
        QObject::connect(&reader, &BatchedSocketReader::received, &alive, [this](QTcpSocket *, const QByteArray &data) {
            take(data);
        });
        QObject::connect(accepted, &QTcpSocket::disconnected, &alive, [this] {
            receivedWhenGone = received;
            gone = true;
        });
        return true;
    }

    void take(const QByteArray &data)
    {
        received += data;
        ++deliveries;
    }
};
} // namespace

class TestBatchedSocketReader : public QObject
{
    Q_OBJECT

private slots:
    void segmentsArriveInOrderInFewerDeliveries();
    void loneBytesGoThroughAtOnceBurstsWaitForTheTick();
    void aLeavingPeerLosesNothing();
};

// Segments sent a millisecond apart, as by a radar splitting its frames:
// every byte arrives in order, in one piece per tick rather than one per
// segment.
void TestBatchedSocketReader::segmentsArriveInOrderInFewerDeliveries()
{
    ReadPair pair;
    QVERIFY(pair.connect());
    QByteArray sent;
    QElapsedTimer sending;
    sending.start();
    for (int segment = 0; segment < 300; ++segment) {
        const QByteArray bytes = QByteArray(1 + segment % 7, char(segment));
        sent += bytes;
        pair.peer.write(bytes);
        pair.peer.flush();
        QTest::qWait(1);
    }
    QTRY_COMPARE(pair.received.size(), sent.size());
    // The first segment goes through at once; the rest follow tick by tick,
    // the last tick ending after the sending did.
    const qint64 ticks = sending.elapsed() / BatchedSocketReader::DefaultIntervalMs + 3;
    QCOMPARE(pair.received, sent);
    QVERIFY2(pair.deliveries <= ticks,
             qPrintable(QStringLiteral("%1 deliveries in %2 ticks").arg(pair.deliveries).arg(ticks)));
}

// With a tick far longer than the test may wait, a lone write can only arrive
// in time if it is read when it comes; the tick is then run by hand (stopped,
// as a single shot that fired is, and its timeout emitted).
void TestBatchedSocketReader::loneBytesGoThroughAtOnceBurstsWaitForTheTick()
{
    constexpr int kLongTickMs = 600000;
    ReadPair pair(kLongTickMs);
    QVERIFY(pair.connect());
    QTimer *tick = pair.tick();
    QVERIFY(tick);

    pair.peer.write("lone");
    pair.peer.flush();
    QTRY_COMPARE_WITH_TIMEOUT(pair.received, QByteArray("lone"), 10000);
    QCOMPARE(pair.deliveries, 1);
    QVERIFY(tick->isActive());

    // Within the tick, bytes wait for its end: the socket holds its one byte.
    pair.peer.write("burst");
    pair.peer.flush();
    QTRY_VERIFY_WITH_TIMEOUT(pair.accepted->bytesAvailable() > 0, 10000);
    QCOMPARE(pair.received, QByteArray("lone"));
    tick->stop();
    QVERIFY(QMetaObject::invokeMethod(tick, "timeout", Qt::DirectConnection));
    QCOMPARE(pair.received, QByteArray("loneburst"));
    QCOMPARE(pair.deliveries, 2);
    QVERIFY(tick->isActive());

    // A tick that finds nothing ends the batching: the next write goes at once.
    tick->stop();
    QVERIFY(QMetaObject::invokeMethod(tick, "timeout", Qt::DirectConnection));
    QVERIFY(!tick->isActive());
    pair.peer.write("again");
    pair.peer.flush();
    QTRY_COMPARE_WITH_TIMEOUT(pair.received, QByteArray("loneburstagain"), 10000);
    QCOMPARE(pair.deliveries, 3);
}

void TestBatchedSocketReader::aLeavingPeerLosesNothing()
{
    ReadPair pair;
    QVERIFY(pair.connect());
    const QByteArray first("\x4b\x4c\x0e\x20", 4);
    pair.peer.write(first);
    pair.peer.flush();
    QTRY_COMPARE(pair.received, first);

    // Bytes sent right before the peer leaves arrive before it is gone.
    const QByteArray last(2000, '\x5a');
    pair.peer.write(last);
    pair.peer.disconnectFromHost();
    QTRY_VERIFY(pair.gone);
    QCOMPARE(pair.receivedWhenGone, first + last);
}

QTEST_GUILESS_MAIN(TestBatchedSocketReader)
#include "tst_batchedsocketreader.moc"
