#ifndef RADARIDENTITY_H
#define RADARIDENTITY_H

#include "qvpayloads.h"
#include "radarfamily.h"
#include "radarpayloads.h"

#include <QString>

#include <optional>

// What a radar says about itself: a 24G or 77G radar in its answer to the
// device-information request (0x0B, on CAN 0x32A), a 1000M radar in its answer
// to the radar-information read (0x70).
struct RadarIdentity
{
    // Nothing for a device type that is not in the model-name table.
    std::optional<RadarFamily> family;
    // The device type; for a 1000M radar its model code.
    int deviceType = 0;
    // "KV-RT02", "5 - HX500"; "N/A" for a type or code we do not know.
    QString model;
    QString version;
    // A 24G or 77G radar answering from its boot loader.
    bool bootLoader = false;

    static RadarIdentity fromDeviceInfo(const RadarPayloads::DeviceInfo &info);
    static RadarIdentity fromRadarInfo(const QvPayloads::RadarInfo &info);

    // "device type 22 (KV-RT02)"; "1000M model code 5 (5 - HX500)".
    QString description() const;
};

#endif // RADARIDENTITY_H
