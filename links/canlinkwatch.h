#ifndef CANLINKWATCH_H
#define CANLINKWATCH_H

#include <QCanBusDevice>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

class CanInterfaceProbe;

// Tells when the link of an open CAN device is gone, as a serial port tells
// that it vanished: the device leaves the connected state without being asked
// to (the virtual bus's server ended, a plug-in lost its adapter) or reports a
// connection error. Qt's SocketCAN plug-in ignores read errors, so a SocketCAN
// device whose interface is removed stays "connected": for it the watch also
// looks at the interface, every PresencePollMs and after every error the
// device reports, and tells when the interface is gone or is a new one
// (removed and created again: the old socket stays deaf).
class CanLinkWatch : public QObject
{
    Q_OBJECT

public:
    static constexpr int PresencePollMs = 500;

    explicit CanLinkWatch(QObject *parent = nullptr);

    // Where interfaces are looked up; the running system unless a test puts in its own.
    void setProbe(const CanInterfaceProbe *probe);
    // Watches the device from now on: connected, or connecting (the link counts
    // once it is connected). plugin and interfaceName: where it is open.
    void watch(QCanBusDevice *device, const QString &plugin, const QString &interfaceName);
    // Stops watching; before a disconnect that was asked for.
    void release();

signals:
    // Emitted once per watch; the watch has stopped by then.
    void lost();

private:
    void onStateChanged(QCanBusDevice::CanBusDeviceState state);
    void onError(QCanBusDevice::CanBusError error);
    void checkInterface();
    void declareLost();

    const CanInterfaceProbe *probe;
    QPointer<QCanBusDevice> device;
    QString interfaceName;
    unsigned interfaceIndex = 0; // 0: the interface is not watched
    bool wasConnected = false;
    QTimer presencePoll;
};

#endif // CANLINKWATCH_H
