#ifndef QVJSON_H
#define QVJSON_H

#include "qvpayloads.h"

#include <QJsonObject>

// The 1000M radar's information and settings as velmoro-cli prints and takes
// them. take() lays a `set`'s or a profile's JSON over values read from the
// radar and returns the first problem (empty when none).
class QvJson
{
public:
    // Both settings groups of one radar.
    struct Settings
    {
        QvPayloads::DetectionSettings detection;
        QvPayloads::PortSettings ports;
    };

    static QJsonObject radarInfo(const QvPayloads::RadarInfo &info);
    // A group ("detection", "ports") of the settings.
    static QJsonObject group(const QString &name, const Settings &settings);
    static QString take(const QString &name, const QJsonObject &values, Settings &settings);
};

#endif // QVJSON_H
