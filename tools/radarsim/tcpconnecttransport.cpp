/*
 * Keeps one outgoing TCP connection. start calls connectNow, which replaces any previous socket,
 * binds the local port when one is given and connects. A disconnect or socket error arms a
 * one-second single-shot retry that calls connectNow again. The first connection emits ready with
 * the local address; later ones only emit a note.
 */
#include "tcpconnecttransport.h"

#include <QHostAddress>
#include <QTcpSocket>

namespace {
constexpr int retryMs = 1000;
}

TcpConnectTransport::TcpConnectTransport(const QString &host, quint16 port, quint16 localPort, QObject *parent)
    : StreamTransport(parent)
    , host(host)
    , port(port)
    , localPort(localPort)
{
    retryTimer.setSingleShot(true);
    retryTimer.setInterval(retryMs);
    connect(&retryTimer, &QTimer::timeout, this, &TcpConnectTransport::connectNow);
}

void TcpConnectTransport::start()
{
    connectNow();
}

void TcpConnectTransport::connectNow()
{
    if (socket) {
        // The old socket is detached from this object before its deferred deletion, so its late
        // signals cannot schedule retries or emit bytes.
        socket->disconnect(this);
        socket->deleteLater();
    }
    socket = new QTcpSocket(this);
    // The lambda captures this socket, not the member, so every read comes from the socket that
    // signalled it.
    QTcpSocket *current = socket;
    connect(current, &QTcpSocket::connected, this, &TcpConnectTransport::onConnected);
    connect(current, &QTcpSocket::readyRead, this, [this, current] { emit bytesReceived(current->readAll()); });
    connect(current, &QTcpSocket::disconnected, this, &TcpConnectTransport::scheduleRetry);
    connect(current, &QAbstractSocket::errorOccurred, this, &TcpConnectTransport::scheduleRetry);
    // ShareAddress with ReuseAddressHint lets the same local port be bound again on each
    // reconnect. Port 0 skips binding and leaves the port to the system.
    if (localPort != 0
        && !current->bind(QHostAddress::AnyIPv4, localPort, QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint)) {
        emit failed(QStringLiteral("cannot bind local port %1: %2").arg(localPort).arg(current->errorString()));
        return;
    }
    current->connectToHost(host, port);
}

void TcpConnectTransport::onConnected()
{
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    const QString local = QStringLiteral("%1:%2").arg(socket->localAddress().toString()).arg(socket->localPort());
    if (announced) {
        emit note(QStringLiteral("connected again from ") + local);
        return;
    }
    announced = true;
    emit ready(QStringLiteral("tcp-connect ") + local);
}

void TcpConnectTransport::scheduleRetry()
{
    // Both disconnected and errorOccurred can fire for one loss; checking isActive keeps this to a
    // single attempt a second later.
    if (!retryTimer.isActive())
        retryTimer.start();
}

bool TcpConnectTransport::hasPeer() const
{
    return socket && socket->state() == QAbstractSocket::ConnectedState;
}

void TcpConnectTransport::writeNow(const QByteArray &bytes)
{
    // Bytes written while not connected are discarded, not buffered.
    if (hasPeer())
        socket->write(bytes);
}
