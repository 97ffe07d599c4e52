/*
 * Names each family's settings groups, gives the order they are written in, and checks group JSON.
 * The check runs the family's own take() on freshly made settings and keeps only the error it
 * returns.
 */
#include "settingsgroups.h"

#include "configjson.h"
#include "qvjson.h"

namespace {
const QString kPorts = QStringLiteral("ports");
} // namespace

namespace SettingsGroups {

QStringList of(RadarFamily family)
{
    if (family == RadarFamily::Radar1000m)
        return {QStringLiteral("detection"), kPorts};
    return {QStringLiteral("description"), kPorts, QStringLiteral("detection"), QStringLiteral("advanced")};
}

QStringList writeOrder(RadarFamily family)
{
    QStringList groups = of(family);
    // Moves "ports" to the end. For a 24G or 77G radar the result is: description, detection,
    // advanced, ports.
    groups.removeOne(kPorts);
    groups.append(kPorts);
    return groups;
}

QStringList informationKeys()
{
    return {QStringLiteral("family"), QStringLiteral("radar")};
}

QString check(RadarFamily family, const QString &group, const QJsonObject &values)
{
    if (family == RadarFamily::Radar1000m) {
        // Only the returned problem is used; the filled settings are thrown away and nothing
        // reaches a radar.
        QvJson::Settings settings;
        return QvJson::take(group, values, settings);
    }
    ConfigJson::Settings settings;
    // The constructor's flag is true only for the 77G family.
    return ConfigJson(family == RadarFamily::Radar77g).take(group, values, settings);
}

} // namespace SettingsGroups
