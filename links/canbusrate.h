#ifndef CANBUSRATE_H
#define CANBUSRATE_H

#include <QString>
#include <QVariant>

#include <optional>

class CanInterfaceProbe;

// The bit rate a CAN bus runs at once a device is open on it. A plug-in is
// given the chosen rate as its BitRateKey, but not every plug-in can apply
// it: SocketCAN sets it only through libsocketcan with network privileges,
// and the virtual bus has no rate at all.
struct CanBusRate
{
    bool applied = false;        // the bus runs at the chosen rate
    std::optional<quint32> rate; // the rate the bus runs at, when known

    // plugin and interfaceName: where the device is open; keptValue: the
    // device's BitRateKey after the open, which a plug-in that ignores the key
    // does not keep. For SocketCAN only the system knows the truth: the
    // plug-in keeps the key whether or not it could apply it.
    static CanBusRate afterOpen(const QString &plugin, const QString &interfaceName, const QVariant &keptValue,
                                quint32 chosen, const CanInterfaceProbe &probe);
};

#endif // CANBUSRATE_H
