#ifndef CONFIGJSON_H
#define CONFIGJSON_H

#include "radarpayloads.h"

#include <QJsonObject>

// The settings of the 24G and 77G radars as velmoro-cli prints and takes them:
// field names in English, list values as text plus their raw index or code.
// The apply functions lay a `set`'s JSON over values read from the radar and
// return the first problem (empty when none).
class ConfigJson
{
public:
    // The 77G radar's UART takes the 1000M baud list.
    explicit ConfigJson(bool uartOn1000mList);

    static QJsonObject deviceInfo(const RadarPayloads::DeviceInfo &info);
    static QJsonObject description(const QString &description, const QString &location);
    QJsonObject ports(const RadarPayloads::PortConfig &config, quint32 canId) const;
    static QJsonObject detection(const RadarPayloads::DetectionParams &params);
    static QJsonObject advanced(const ADVANCE_PARAM_t &param);

    static QString applyDescription(const QJsonObject &values, QString &description, QString &location);
    QString applyPorts(const QJsonObject &values, RadarPayloads::PortConfig &config, quint32 &canId) const;
    static QString applyDetection(const QJsonObject &values, RadarPayloads::DetectionParams &params);
    static QString applyAdvanced(const QJsonObject &values, ADVANCE_PARAM_t &param);

private:
    QStringList uartBaudRates;
};

#endif // CONFIGJSON_H
