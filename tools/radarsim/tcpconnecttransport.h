#ifndef TCPCONNECTTRANSPORT_H
#define TCPCONNECTTRANSPORT_H

#include "streamtransport.h"

#include <QPointer>
#include <QTimer>

class QTcpSocket;

// Connects to the peer (Velmoro as TCP server) from a chosen local port; the
// server names its devices by the last digit of that port. Retries every second
// until connected and again after the peer drops the connection. The ENDPOINT
// line, sent on the first connection, gives the local address and port.
class TcpConnectTransport : public StreamTransport
{
    Q_OBJECT
public:
    TcpConnectTransport(const QString &host, quint16 port, quint16 localPort, QObject *parent = nullptr);

    void start() override;
    bool hasPeer() const override;

protected:
    void writeNow(const QByteArray &bytes) override;

private:
    void connectNow();
    void onConnected();
    void scheduleRetry();

    QString host;
    quint16 port;
    quint16 localPort;
    QPointer<QTcpSocket> socket;
    QTimer retryTimer;
    bool announced = false;
};

#endif // TCPCONNECTTRANSPORT_H
