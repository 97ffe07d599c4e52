#ifndef TCPLISTENTRANSPORT_H
#define TCPLISTENTRANSPORT_H

#include "streamtransport.h"

#include <QHostAddress>
#include <QPointer>

class QTcpServer;
class QTcpSocket;

// Listens for the peer (Velmoro as TCP client). One peer at a time: a new
// connection replaces the previous one, as a radar's single network port does.
class TcpListenTransport : public StreamTransport
{
    Q_OBJECT
public:
    TcpListenTransport(const QHostAddress &address, quint16 port, QObject *parent = nullptr);

    void start() override;
    bool hasPeer() const override;

protected:
    void writeNow(const QByteArray &bytes) override;

private:
    void acceptPeer();

    QHostAddress address;
    quint16 port;
    QTcpServer *server = nullptr;
    QPointer<QTcpSocket> peer;
};

#endif // TCPLISTENTRANSPORT_H
