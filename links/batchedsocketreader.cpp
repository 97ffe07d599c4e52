#include "batchedsocketreader.h"

#include <QTcpSocket>

#include <sys/socket.h>

namespace {
// The read buffer of a waiting socket: one byte tells that data came.
constexpr qint64 kWaitingBufferSize = 1;
// What one read takes from one socket at most. The kernel keeps the rest, and
// the socket, readable again, signals it for the next tick.
constexpr int kMostPerRead = 1 << 20;

// Appends what the kernel holds for the socket, without blocking. Qt's own
// buffer must be empty, so the bytes keep their order; an end of stream or an
// error is left for Qt's next read to find.
void appendPendingBytes(qintptr descriptor, QByteArray &data)
{
    char chunk[16384];
    while (data.size() < kMostPerRead) {
        const ssize_t got = ::recv(int(descriptor), chunk, sizeof chunk, MSG_DONTWAIT);
        if (got <= 0)
            return;
        data.append(chunk, int(got));
        // Less than asked for: the kernel held no more.
        if (size_t(got) < sizeof chunk)
            return;
    }
}
} // namespace

BatchedSocketReader::BatchedSocketReader(int intervalMs, QObject *parent)
    : QObject(parent)
    , tick(this)
{
    tick.setObjectName(QStringLiteral("batchTick"));
    tick.setSingleShot(true);
    tick.setInterval(intervalMs);
    connect(&tick, &QTimer::timeout, this, &BatchedSocketReader::readWaitingSockets);
}

void BatchedSocketReader::add(QTcpSocket *socket)
{
    sockets.append(socket);
    socket->setReadBufferSize(kWaitingBufferSize);
    // A socket fresh from the server may already hold bytes.
    if (socket->bytesAvailable() > 0)
        dataWaiting();
}

void BatchedSocketReader::remove(QTcpSocket *socket)
{
    sockets.removeAll(socket);
}

void BatchedSocketReader::dataWaiting()
{
    if (!tick.isActive())
        readWaitingSockets();
}

void BatchedSocketReader::readWaitingSockets()
{
    // A receiver may drop a socket (a radar leaving) meanwhile.
    const QList<QPointer<QTcpSocket>> waiting = sockets;
    for (const QPointer<QTcpSocket> &socket : waiting) {
        if (!socket || !sockets.contains(socket) || socket->bytesAvailable() == 0)
            continue;
        // Reading Qt's buffer empty lets the socket read and signal again.
        QByteArray data = socket->readAll();
        if (socket->state() == QAbstractSocket::ConnectedState)
            appendPendingBytes(socket->socketDescriptor(), data);
        // More is likely to follow what came: it waits for the tick's end.
        if (!tick.isActive())
            tick.start();
        emit received(socket, data);
    }
}
