/*
 * Fixed value lists for the device settings. In each list a value's position is the radar's code
 * for it. The display modes are the one exception: their codes are kept in a separate list of the
 * same length.
 */
#include "valuelists.h"

namespace ValueLists {

QStringList parities()
{
    return {QStringLiteral("none"), QStringLiteral("even"), QStringLiteral("odd")};
}

QStringList canBaudRates()
{
    return {QStringLiteral("1M"), QStringLiteral("500K")};
}

QStringList comProtocols()
{
    // Seventeen protocols. Each one's position is its code, so the order must not change.
    return {QStringLiteral("KLV_F"),     QStringLiteral("KLV_T"),     QStringLiteral("485ASCII"),
            QStringLiteral("MAVLINK"),   QStringLiteral("NRA24"),     QStringLiteral("TF03"),
            QStringLiteral("48"),        QStringLiteral("RS485"),     QStringLiteral("MUNIU"),
            QStringLiteral("UARTTOCAN"), QStringLiteral("USD1"),      QStringLiteral("PROTOCOL1"),
            QStringLiteral("PROTOCOL2"), QStringLiteral("PROTOCOL3"), QStringLiteral("PROTOCOL4"),
            QStringLiteral("PROTOCOL5"), QStringLiteral("PROTOCOL6")};
}

QStringList canProtocols()
{
    return {QStringLiteral("DISABLE"),   QStringLiteral("CAN_KLV"),   QStringLiteral("DRONECAN"),
            QStringLiteral("CAN_BOYING"), QStringLiteral("CAN_NRA24"), QStringLiteral("PROTOCOL1"),
            QStringLiteral("PROTOCOL2"), QStringLiteral("PROTOCOL3"), QStringLiteral("PROTOCOL4"),
            QStringLiteral("PROTOCOL5"), QStringLiteral("PROTOCOL6")};
}

QStringList displayModes()
{
    return {QStringLiteral("Display1"), QStringLiteral("Display2"), QStringLiteral("Display3")};
}

QList<int> displayModeCodes()
{
    // Parallel to displayModes(): Display3's code is 4, not its position 2, so the two lists must
    // keep the same length and order.
    return {0, 1, 4};
}

QStringList outputTypes()
{
    // Looked up by the 1000M output-type index when the radar information is printed.
    return {QStringLiteral("none"), QStringLiteral("target"), QStringLiteral("plot"), QStringLiteral("simulate")};
}

} // namespace ValueLists
