/*
 * Serves TCP on a given address. start listens and emits ready with the bound address and port,
 * which shows the real port when 0 was asked, or emits failed. Each accepted connection becomes
 * the single peer and replaces the previous one, and its reads go out as bytesReceived.
 */
#include "tcplistentransport.h"

#include <QTcpServer>
#include <QTcpSocket>

TcpListenTransport::TcpListenTransport(const QHostAddress &address, quint16 port, QObject *parent)
    : StreamTransport(parent)
    , address(address)
    , port(port)
{
}

void TcpListenTransport::start()
{
    server = new QTcpServer(this);
    connect(server, &QTcpServer::newConnection, this, &TcpListenTransport::acceptPeer);
    if (!server->listen(address, port)) {
        emit failed(QStringLiteral("cannot listen on %1:%2: %3").arg(address.toString()).arg(port).arg(server->errorString()));
        return;
    }
    emit ready(QStringLiteral("tcp %1:%2").arg(server->serverAddress().toString()).arg(server->serverPort()));
}

void TcpListenTransport::acceptPeer()
{
    // All pending connections are taken in one pass; when several wait, the last one stays the
    // peer.
    while (QTcpSocket *socket = server->nextPendingConnection()) {
        if (peer) {
            emit note(QStringLiteral("new peer replaces %1:%2").arg(peer->peerAddress().toString()).arg(peer->peerPort()));
            // The replaced peer is closed and deleted later, so it is not deleted while one of its
            // signals may still be running.
            peer->disconnectFromHost();
            peer->deleteLater();
        }
        peer = socket;
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { emit bytesReceived(socket->readAll()); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

bool TcpListenTransport::hasPeer() const
{
    return peer && peer->state() == QAbstractSocket::ConnectedState;
}

void TcpListenTransport::writeNow(const QByteArray &bytes)
{
    // Bytes written with no connected peer are dropped.
    if (hasPeer())
        peer->write(bytes);
}
