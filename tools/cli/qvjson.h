#ifndef QVJSON_H
#define QVJSON_H

#include "qvpayloads.h"

#include <QJsonObject>

// The 1000M radar's information and settings as velmoro-cli prints and takes
// them. The apply functions lay a `set`'s JSON over values read from the radar
// and return the first problem (empty when none).
class QvJson
{
public:
    static QJsonObject radarInfo(const QvPayloads::RadarInfo &info);
    static QJsonObject detection(const QvPayloads::DetectionSettings &settings);
    static QJsonObject ports(const QvPayloads::PortSettings &settings);

    static QString applyDetection(const QJsonObject &values, QvPayloads::DetectionSettings &settings);
    static QString applyPorts(const QJsonObject &values, QvPayloads::PortSettings &settings);
};

#endif // QVJSON_H
