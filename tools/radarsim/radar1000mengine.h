#ifndef RADAR1000MENGINE_H
#define RADAR1000MENGINE_H

#include "radarengine.h"
#include "requestreader.h"
#include "update1000m.h"

#include <array>

// The 1000M radar: 51 56 frames on the byte stream (it has no CAN protocol).
// It answers the radar information (0x70), the detection settings (0x20) and
// the port settings (0x24) from a settings store that writes change, and runs
// the firmware update of Update1000m.
//
// Replies carry 0x00 in the access-flag byte, except the 8-byte answer to a
// detection write, whose bytes 4 and 5 hold the status (the configured one; 1
// for a protocol number outside 0 to 11). A refused port write is answered with
// the unchanged settings, as that reply has no status.
class Radar1000mEngine : public RadarEngine
{
    Q_OBJECT
public:
    struct Config {
        quint8 modelCode = 5;
        std::array<quint8, 3> version {{1, 4, 2}};
        quint8 baudIndex = 5;
        quint8 protocolNumber = 0; // 0 KLV, 1 VER2, 2 "48", 3 NRA24, 4 TF03
        quint16 ackStatus = 0;
        QString imagePath;
    };

    explicit Radar1000mEngine(const Config &config, QObject *parent = nullptr);

    void receiveBytes(const QByteArray &bytes) override;
    void receiveCanFrame(quint32 id, const QByteArray &payload) override;
    HeightOutput heightOutput() const override;
    int lineSpeed() const override;

private:
    void handleFrame(const QByteArray &frame);
    void handleDetection(const QByteArray &frame, bool isRead);
    void handlePort(const QByteArray &frame, bool isRead);

    Config config;
    QVector<int> uartRates;
    RequestReader reader;
    Update1000m update;
    quint8 outputType = 1;       // 1 - target
    quint8 antennaScan = 1;
    quint8 periodCode = 20;
    std::array<quint8, 4> detectReserved {{0x0A, 0x00, 0x64, 0x00}};
    quint8 protocolNumber;
    quint8 detectPeriod = 100;
    quint8 baudIndex;
    quint8 deviceNumber = 1;
};

#endif // RADAR1000MENGINE_H
