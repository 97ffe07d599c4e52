/*
 * Declares the TCP link, named HOST:PORT in messages, whose pending writes are the socket's unsent
 * bytes. It carries byte streams only, so CAN frames go to the base class's sender, which does
 * nothing.
 */
#ifndef CLITCPLINK_H
#define CLITCPLINK_H

#include "clilink.h"

#include <QTcpSocket>

// A TCP client connection to a radar (or its serial-to-network adapter).
class CliTcpLink : public CliLink
{
    Q_OBJECT

public:
    CliTcpLink(const QString &host, quint16 port, QObject *parent = nullptr);

    LinkKind kind() const override { return LinkKind::TcpClient; }
    QString name() const override { return QStringLiteral("%1:%2").arg(host).arg(port); }
    void open() override;
    void sendBytes(const QByteArray &bytes) override;

protected:
    qint64 queuedWrites() const override { return socket.bytesToWrite(); }

private:
    QTcpSocket socket;
    QString host;
    quint16 port;
};

#endif // CLITCPLINK_H
