#ifndef CONFIGJSON_H
#define CONFIGJSON_H

#include "radarpayloads.h"

#include <QJsonObject>

// The settings of the 24G and 77G radars as velmoro-cli prints and takes them:
// field names in English, list values as text plus their raw index or code.
// take() lays a `set`'s or a profile's JSON over values read from the radar
// and returns the first problem (empty when none).
class ConfigJson
{
public:
    // Every settings group of one radar.
    struct Settings
    {
        QString description;
        QString location;
        RadarPayloads::PortConfig ports;
        quint32 canId = 0;
        RadarPayloads::DetectionParams detection;
        ADVANCE_PARAM_t advanced;
    };

    // The 77G radar's UART takes the 1000M baud list.
    explicit ConfigJson(bool uartOn1000mList);

    static QJsonObject deviceInfo(const RadarPayloads::DeviceInfo &info);
    // A group ("description", "ports", "detection", "advanced") of the settings.
    QJsonObject group(const QString &name, const Settings &settings) const;
    QString take(const QString &name, const QJsonObject &values, Settings &settings) const;

    // The rates of the radar's UART, RS232 and RS485 ports, in this order.
    QVector<qint32> portRates(const RadarPayloads::PortConfig &config) const;

private:
    QJsonObject ports(const RadarPayloads::PortConfig &config, quint32 canId) const;
    static QJsonObject detection(const RadarPayloads::DetectionParams &params);
    static QJsonObject advanced(const ADVANCE_PARAM_t &param);

    QString takePorts(const QJsonObject &values, RadarPayloads::PortConfig &config, quint32 &canId) const;
    static QString takeDescription(const QJsonObject &values, QString &description, QString &location);
    static QString takeDetection(const QJsonObject &values, RadarPayloads::DetectionParams &params);
    static QString takeAdvanced(const QJsonObject &values, ADVANCE_PARAM_t &param);

    QStringList uartBaudRates;
};

#endif // CONFIGJSON_H
