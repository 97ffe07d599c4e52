/*
 * Wraps one QIODevice and collects everything it delivers into one buffer, which the read methods
 * wait on and consume. The device is a serial port on a pty, a TCP client socket, or a socket
 * accepted from the internal server. Every device is a child of the server, so it is deleted with
 * it, and attach keeps it in a guarded pointer and counts each non-empty read. Every wait runs the
 * event loop through QTest, so readyRead is handled while a test blocks. Most reads take the whole
 * buffer, while readFrame cuts out one frame and drops what precedes it.
 */
#include "streampeer.h"

#include <QSerialPort>
#include <QTcpSocket>
#include <QTest>

StreamPeer::~StreamPeer()
{
    if (link)
        link->close();
}

void StreamPeer::attach(QIODevice *device)
{
    link = device;
    // The device is the connection's context, so the lambda is disconnected when the device is
    // destroyed. Empty reads leave the counter alone.
    QObject::connect(device, &QIODevice::readyRead, device, [this] {
        const QByteArray bytes = link->readAll();
        if (!bytes.isEmpty()) {
            received += bytes;
            ++reads;
        }
    });
}

bool StreamPeer::openPty(const QString &path, int baud)
{
    auto *port = new QSerialPort(path, &server);
    port->setBaudRate(baud);
    if (!port->open(QIODevice::ReadWrite)) {
        error = port->errorString();
        // The port is deleted at once rather than left behind as a child of the server.
        delete port;
        return false;
    }
    attach(port);
    return true;
}

void StreamPeer::setBaudRate(int baud)
{
    if (auto *port = qobject_cast<QSerialPort *>(link.data()))
        port->setBaudRate(baud);
}

bool StreamPeer::connectTcp(quint16 port)
{
    auto *socket = new QTcpSocket(&server);
    socket->connectToHost(QHostAddress::LocalHost, port);
    // qWaitFor runs the event loop so the connection can complete, for 5 s at most.
    if (!QTest::qWaitFor([socket] { return socket->state() == QAbstractSocket::ConnectedState; }, 5000)) {
        error = socket->errorString();
        return false;
    }
    attach(socket);
    return true;
}

bool StreamPeer::listen()
{
    return server.listen(QHostAddress::LocalHost, 0);
}

bool StreamPeer::acceptClient(int timeoutMs)
{
    if (!QTest::qWaitFor([this] { return server.hasPendingConnections(); }, timeoutMs)) {
        error = QStringLiteral("no connection within %1 ms").arg(timeoutMs);
        return false;
    }
    // The socket from nextPendingConnection is a child of the server, like the devices made above.
    attach(server.nextPendingConnection());
    return true;
}

quint16 StreamPeer::peerPort() const
{
    const auto *socket = qobject_cast<const QTcpSocket *>(link.data());
    // Gives 0 for a pty or when nothing is attached.
    return socket ? socket->peerPort() : 0;
}

void StreamPeer::write(const QByteArray &bytes)
{
    link->write(bytes);
}

QByteArray StreamPeer::readAtLeast(int count, int timeoutMs)
{
    // On a time-out the caller gets what came, and its comparison shows what is missing.
    if (!QTest::qWaitFor([this, count] { return received.size() >= count; }, timeoutMs))
        qWarning("StreamPeer: %d of %d bytes within %d ms", received.size(), count, timeoutMs);
    const QByteArray bytes = received;
    received.clear();
    return bytes;
}

QByteArray StreamPeer::readFrame(const QByteArray &start, int length, int timeoutMs)
{
    int at = -1;
    // The whole buffer is searched again on each poll, and at is the first occurrence of start.
    // For example, with start found at 2 and length 10, the call returns bytes 2 to 11 and removes
    // 12 bytes.
    const bool found = QTest::qWaitFor([&] {
        at = received.indexOf(start);
        return at >= 0 && received.size() - at >= length;
    }, timeoutMs);
    // On a time-out the buffer is kept whole.
    if (!found)
        return {};
    const QByteArray frame = received.mid(at, length);
    received.remove(0, at + length);
    return frame;
}

QByteArray StreamPeer::readUntil(const std::function<bool(const QByteArray &)> &complete, int timeoutMs)
{
    if (!QTest::qWaitFor([&] { return complete(received); }, timeoutMs))
        qWarning("StreamPeer: condition not met within %d ms", timeoutMs);
    const QByteArray bytes = received;
    received.clear();
    return bytes;
}

QByteArray StreamPeer::readFor(int windowMs)
{
    // Always waits the full window, even if bytes arrive early.
    QTest::qWait(windowMs);
    const QByteArray bytes = received;
    received.clear();
    return bytes;
}
