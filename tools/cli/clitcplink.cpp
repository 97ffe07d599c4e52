/*
 * Drives a QTcpSocket. connected becomes opened(), each readyRead passes all buffered bytes on,
 * and any socket error, whether at connect time or later, ends the link through failed().
 */
#include "clitcplink.h"

CliTcpLink::CliTcpLink(const QString &host, quint16 port, QObject *parent)
    : CliLink(parent)
    , host(host)
    , port(port)
{
    connect(&socket, &QTcpSocket::connected, this, &CliLink::opened);
    connect(&socket, &QTcpSocket::readyRead, this, [this] { emit bytesReceived(socket.readAll()); });
    connect(&socket, &QTcpSocket::bytesWritten, this, [this] { writeProgressed(); });
    connect(&socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
        emit failed(QStringLiteral("TCP %1:%2: %3").arg(this->host).arg(this->port).arg(socket.errorString()));
    });
}

void CliTcpLink::open()
{
    socket.connectToHost(host, port);
}

void CliTcpLink::sendBytes(const QByteArray &bytes)
{
    // Bytes sent before the connection is made, or after it ends, are dropped.
    if (socket.state() == QAbstractSocket::ConnectedState)
        socket.write(bytes);
}
