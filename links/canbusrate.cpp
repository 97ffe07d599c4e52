/*
 * Decides whether an opened bus runs at the chosen rate, asking the system for SocketCAN and
 * otherwise trusting the BitRateKey the device kept.
 */
#include "canbusrate.h"

#include "caninterfaceprobe.h"

CanBusRate CanBusRate::afterOpen(const QString &plugin, const QString &interfaceName, const QVariant &keptValue,
                                 quint32 chosen, const CanInterfaceProbe &probe)
{
    if (plugin == CanInterfaceProbe::SocketCanPlugin) {
        const std::optional<quint32> system = probe.bitRate(interfaceName);
        // An unknown system rate compares unequal, which gives applied false and no rate.
        return { system == chosen, system };
    }
    if (keptValue.isValid() && keptValue.toULongLong() == chosen)
        return { true, chosen };
    return { false, std::nullopt };
}
