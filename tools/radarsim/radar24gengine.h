#ifndef RADAR24GENGINE_H
#define RADAR24GENGINE_H

#include "bootloader24g.h"
#include "radarengine.h"
#include "requestreader.h"
#include "update1000m.h"

#include <array>

// The radar of the 24G and 77G families: configuration frames (4B 4C) on the
// byte stream and the request/reply messages on CAN, answered from a settings
// store that writes change; the echo waveform; the 24G boot loader (0x16, 0x15)
// and, for the 77G radar, the 1000M update procedure (51 56 frames 0x1B-0x1F).
//
// Writes are acknowledged with the configured status; a non-zero status means
// the radar refuses the write and keeps its settings. A write of the wrong
// length or with an index outside the radar's lists is refused with status 1.
// Writes are accepted whatever their 8-byte write guard holds.
class Radar24gEngine : public RadarEngine
{
    Q_OBJECT
public:
    struct Config {
        RadarFamily family = RadarFamily::Radar24g;
        quint16 deviceType = 22;
        std::array<quint8, 4> version {{2, 1, 0, 5}};     // of the application firmware
        std::array<quint8, 4> bootVersion {{10, 0, 0, 1}}; // of the boot loader: first byte 10 or 11
        bool startInBootLoader = false;
        quint8 uartBaudIndex = 3;
        quint8 comProtocol = 0;   // index in the COM protocol list, 0 = KLV_F
        quint8 canProtocol = 1;   // index in the CAN protocol list, 1 = CAN_KLV
        quint16 ackStatus = 0;
        int loseWrites = 0; // the first settings writes on the byte stream are lost
        QString imagePath;
    };

    explicit Radar24gEngine(const Config &config, QObject *parent = nullptr);

    void receiveBytes(const QByteArray &bytes) override;
    void receiveCanFrame(quint32 id, const QByteArray &payload) override;
    HeightOutput heightOutput() const override;
    int lineSpeed() const override;

private:
    struct Settings {
        QByteArray description = QByteArray(32, '\0');
        QByteArray location = QByteArray(32, '\0');
        std::array<quint8, 7> portRecord {{3, 0, 3, 0, 3, 0, 1}}; // UART, RS485, RS232 (baud, parity), CAN baud
        quint32 canId = 0x1A2B;
        quint16 deviceNumber = 0;
        quint16 detectPeriod = 100;
        quint8 displayMode = 0;
        quint8 canProtocol = 1;
        quint8 comProtocol = 0;
        quint8 portEnables = 0x07;
        std::array<quint16, 6> advanced {{100, 10, 50, 5, 120, 50}}; // gate, break, pulse, speed min, max, adjust
    };

    void handleConfigFrame(const QByteArray &frame);
    void handleBasicInfo(const QByteArray &frame, bool isRead);
    void handlePortConfig(const QByteArray &frame, bool isRead);
    void handleDetection(const QByteArray &frame, bool isRead);
    void handleAdvanced(const QByteArray &frame, bool isRead);
    void handleEnterUpdate(const QByteArray &frame);
    void handleCanBasicInfo(quint32 id, const QByteArray &payload);

    QByteArray detectionRecord() const;
    QByteArray basicInfoBlock() const;
    bool validPortRecord(const std::array<quint8, 7> &record) const;
    // The status of a write: 1 when it is malformed, else the configured one.
    quint16 writeStatus(bool wellFormed) const;

    Config config;
    QVector<int> uartRates;
    Settings settings;
    RequestReader reader;
    BootLoader24g bootLoader;
    Update1000m update;
    QByteArray canBlockStaging;      // the 64-byte text block of a CAN basic-information write
    quint32 canBlocksReceived = 0;   // one bit per block index
    bool canWriteOpen = false;
};

#endif // RADAR24GENGINE_H
