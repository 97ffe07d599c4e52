#ifndef SETTINGSGROUPS_H
#define SETTINGSGROUPS_H

#include "radarfamily.h"

#include <QJsonObject>
#include <QStringList>

// The settings groups of a radar as velmoro-cli reads and writes them, and the
// other members of info's JSON, which is also the profile apply and verify take.
namespace SettingsGroups {

// The family's groups in the order info prints them.
QStringList of(RadarFamily family);
// The order a profile is written in: the port settings last, as they may
// change the line rate.
QStringList writeOrder(RadarFamily family);
// The members of info's JSON that are no settings: the family and the radar's
// identity ("radar", which is read and never written).
QStringList informationKeys();
// The first problem with values for a group of the family, laid over the
// values a radar starts with; empty when there is none.
QString check(RadarFamily family, const QString &group, const QJsonObject &values);

} // namespace SettingsGroups

#endif // SETTINGSGROUPS_H
