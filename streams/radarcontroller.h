#ifndef RADARCONTROLLER_H
#define RADARCONTROLLER_H

#include "linkkind.h"

#include <QByteArray>
#include <QCanBusFrame>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

// What every device form knows about the radar at the other end of its links,
// whatever its family: whether it answers, what its firmware version says, and
// the two periodic jobs — the device-information poll every second and the
// one-time reading of all settings once the radar answers.
//
// Received bytes and CAN frames mark the radar online for 2 s; a family's
// device-information answer marks the link kind it came on as replied for 2 s.
// The silence after a reply re-arms the automatic read only on the link kind in
// use when it happened: over the network the read runs once per program start.
//
// A family's controller derives from this class and supplies the poll request,
// the settings read and the decoding of what arrives.
class RadarController : public QObject
{
    Q_OBJECT

public:
    explicit RadarController(QObject *parent = nullptr);

    // The poll runs only while this says yes (the form: while it is visible).
    void setPollCondition(std::function<bool()> condition);

    // Bytes from the active byte-stream link (serial, TCP client, the TCP
    // server's current device).
    virtual void receiveBytes(const QByteArray &bytes);
    virtual void receiveCanFrame(const QCanBusFrame &frame);

    bool online = false;
    bool canReplied = false;
    bool comReplied = false;
    bool autoReadPending = true;
    QString deviceText;
    // The link the form uses; the re-arm rule above depends on it.
    LinkKind linkType = LinkKind::Uart;

    // Received bytes of the active link not yet taken by a frame or height.
    QByteArray dataBuffer;

    QTimer onlineTimer;
    QTimer canReplyTimer;
    QTimer comReplyTimer;
    QTimer pollTimer;
    QTimer autoReadTimer;

signals:
    // A request for the byte-stream links; only an open link transmits it.
    void sendBytes(const QByteArray &bytes);
    // A request for the CAN link.
    void sendCanFrame(const QCanBusFrame &frame);
    // The radar on the active link told its firmware version (deviceText).
    void versionReported(const QString &text, bool fromBootLoader);

protected:
    void markOnline();
    // Keeps the version text the radar on the active link told and passes it on.
    void showVersion(const QString &text, bool fromBootLoader = false);
    // A device-information answer arrived over a byte-stream link / over CAN.
    void markComReplied();
    void markCanReplied();

    // The periodic device-information request.
    virtual void pollRadar() {}
    // Reads every settings group once.
    virtual void readAllSettings() {}

private:
    void poll();
    void autoRead();

    std::function<bool()> pollCondition;
};

#endif // RADARCONTROLLER_H
