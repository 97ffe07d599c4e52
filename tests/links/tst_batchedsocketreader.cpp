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
    // Declared before the sockets, so they outlive the reader, the context of
    // the connections that fill them: ~QTcpServer deletes the accepted socket,
    // which still signals its disconnection.
    QByteArray received;
    int deliveries = 0;
    QByteArray receivedWhenGone;
    bool gone = false;
    QTcpServer server;
    QTcpSocket peer;
    QTcpSocket *accepted = nullptr;
    BatchedSocketReader reader;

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
        QObject::connect(&reader, &BatchedSocketReader::received, &reader, [this](QTcpSocket *, const QByteArray &data) {
            take(data);
        });
        QObject::connect(accepted, &QTcpSocket::disconnected, &reader, [this] {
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
    const qint64 ticks = sending.elapsed() / BatchedSocketReader::DefaultIntervalMs + 2;
    QCOMPARE(pair.received, sent);
    QVERIFY2(pair.deliveries <= ticks,
             qPrintable(QStringLiteral("%1 deliveries in %2 ticks").arg(pair.deliveries).arg(ticks)));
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
