#ifndef CANTRANSPORT_H
#define CANTRANSPORT_H

#include "radaroutput.h"
#include "transport.h"

class QCanBusDevice;

// A CAN bus through a Qt CAN bus plug-in: "virtualcan" (can0 or can1, or a URL
// naming another virtual bus server) or "socketcan" on a machine with an
// interface. Only standard and extended data frames are passed on; identifiers
// above 0x7FF go out as extended frames.
class CanTransport : public Transport
{
    Q_OBJECT
public:
    CanTransport(const QString &plugin, const QString &interfaceName, int bitRate, QObject *parent = nullptr);

    void start() override;
    void sendFrame(const RadarOutput &frame);

signals:
    void frameReceived(quint32 id, const QByteArray &payload);

private:
    void readFrames();
    void onStateChanged(int state);

    QString plugin;
    QString interfaceName;
    int bitRate;
    QCanBusDevice *device = nullptr;
    bool announced = false;
};

#endif // CANTRANSPORT_H
