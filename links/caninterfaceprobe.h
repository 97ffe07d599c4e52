#ifndef CANINTERFACEPROBE_H
#define CANINTERFACEPROBE_H

#include <QByteArray>
#include <QString>

#include <optional>

// What Linux tells about the network interface behind a SocketCAN device: its
// index, which is gone when the interface is removed and new when it is
// created again, and the bit rate its driver runs at. The CAN links ask
// through this class, so tests can put in answers of their own.
class CanInterfaceProbe
{
public:
    // The Qt plug-in whose interfaces are Linux network interfaces.
    static const QString SocketCanPlugin;

    virtual ~CanInterfaceProbe() = default;

    // The interface's index; 0 when there is no such interface.
    virtual unsigned interfaceIndex(const QString &name) const;
    // The bit rate the system reports for the interface; none for an
    // interface without one (a virtual vcan, a rate never set) or when the
    // system does not tell.
    virtual std::optional<quint32> bitRate(const QString &name) const;

    // The bit rate in the kernel's answer to a link request (RTM_NEWLINK, in
    // host byte order): IFLA_LINKINFO, in it IFLA_INFO_DATA, in it
    // IFLA_CAN_BITTIMING, whose first 32 bits are the rate; none when the
    // answer has no such attribute or gives 0.
    static std::optional<quint32> bitRateFromLinkMessage(const QByteArray &message);

    // The probe that asks the running system.
    static const CanInterfaceProbe &system();
};

#endif // CANINTERFACEPROBE_H
