/*
 * Tracks open CAN interfaces in one process-wide set of keys: take adds a key unless it is already
 * there, and each claim's destructor removes its own key again.
 */
#include "caninterfaceclaim.h"

#include <QSet>

namespace {
QSet<QString> &claimedInterfaces()
{
    static QSet<QString> claimed;
    return claimed;
}
} // namespace

std::unique_ptr<CanInterfaceClaim> CanInterfaceClaim::take(const QString &plugin, const QString &interfaceName)
{
    // The colon keeps plug-in and interface apart, as in "socketcan:can0".
    const QString key = plugin + QLatin1Char(':') + interfaceName;
    if (claimedInterfaces().contains(key))
        return nullptr;
    claimedInterfaces().insert(key);
    return std::unique_ptr<CanInterfaceClaim>(new CanInterfaceClaim(key));
}

CanInterfaceClaim::CanInterfaceClaim(const QString &key)
    : key(key)
{
}

CanInterfaceClaim::~CanInterfaceClaim()
{
    claimedInterfaces().remove(key);
}
