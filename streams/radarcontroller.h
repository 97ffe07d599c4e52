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
// On the TCP server the radar at the other end changes when another device is
// chosen or the current one leaves. Nothing known of the previous radar stays
// then: the controller is offline, its version text is gone, the automatic
// read waits for the next device-information answer as at connect, and every
// settings group counts as unread until its read reply comes from the new
// radar. A write of an unread group is refused, so values shown for one radar
// are never written into another.
//
// A family's controller derives from this class and supplies the poll request,
// the settings read, its settings groups and the decoding of what arrives.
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

    // The link is gone (a lost port or connection): offline and unreplied at
    // once, not two seconds later; heights shown are no longer live.
    void linkLost();
    // The TCP server's current device is device now (-1: none); the radar
    // behind it is a new one.
    void switchServerClient(int device);
    // The radar of the TCP server's current device left; whatever connects
    // under its digit next is a new radar.
    void serverClientLeft();

    // The family's settings groups are bits of one mask. True, with
    // writeNeedsRead() emitted, while one of groups has not been read since
    // the radar changed; before any change every group may be written.
    bool refusesUnreadWrite(quint32 groups);
    bool hasRead(quint32 groups) const { return (unreadGroups & groups) == 0; }

    bool online = false;
    bool canReplied = false;
    bool comReplied = false;
    bool autoReadPending = true;
    QString deviceText;
    // The link the form uses; the re-arm rule above depends on it.
    LinkKind linkType = LinkKind::Uart;
    // The TCP server's current device, whose bytes come as the link's.
    int serverClient = -1;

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
    // The heights and validities shown are no longer live.
    void linkDropped();
    // Every value shown came from the previous radar.
    void radarChanged();
    // A write was refused: its group has not been read from this radar.
    void writeNeedsRead();
    // A TCP server client (by its device digit) sent a height; emitted right
    // before the family's own height signal. validity -1: its protocol has none.
    void clientHeightReceived(int device, double height, int validity);
    // A frame of that client failed its check.
    void clientChecksumError(int device);

protected:
    // The TCP server client whose bytes come as the link's, -1 off the server.
    int linkClient() const { return linkType == LinkKind::TcpServer ? serverClient : -1; }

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
    // The mask of every settings group of the family.
    virtual quint32 settingsGroups() const { return 0; }
    // A read reply of these groups came from the radar on the link.
    void markRead(quint32 groups) { unreadGroups &= ~groups; }
    // The previous radar's bytes must not meet the next one's: the base drops
    // them; a family that keeps the other clients' buffers swaps them.
    virtual void handOverBuffers(int previous, int device);
    // Family state that belonged to the previous radar.
    virtual void forgetRadar() {}

private:
    void poll();
    void autoRead();
    void startNewRadar();

    std::function<bool()> pollCondition;
    quint32 unreadGroups = 0;
};

#endif // RADARCONTROLLER_H
