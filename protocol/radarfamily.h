#ifndef RADARFAMILY_H
#define RADARFAMILY_H

#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

// The three radar families the tool speaks to. The 24G and 77G radars answer
// the device-information request (0x0B) with a device type, whose family the
// model-name table knows (familyForType); the 1000M radar is the one that
// answers the radar-information read (0x70).
enum class RadarFamily { Radar24g, Radar77g, Radar1000m };

namespace RadarFamilies {

// "24G", "77G", "1000M".
QString name(RadarFamily family);
// The family of a name as name() gives it, in any letter case.
std::optional<RadarFamily> named(const QString &name);
QVector<RadarFamily> all();

// The rates of the radar's UART, in the order of its own baud-rate index, which
// is also the serial page's list: the 24G list for the 24G radar, the 1000M list
// for the 1000M and 77G radars.
QVector<qint32> uartBaudRates(RadarFamily family);
// The same rates as texts, for lists.
QStringList uartBaudRateTexts(RadarFamily family);
// The rates a search tries for these families: 115200 first (every family's
// default), then each family's list in its order, each rate once.
QVector<qint32> searchRates(const QVector<RadarFamily> &families);

} // namespace RadarFamilies

#endif // RADARFAMILY_H
