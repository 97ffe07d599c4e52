/*
 * Builds a RadarIdentity from either decoded answer: fromDeviceInfo for the device-information
 * reply, fromRadarInfo for the 1000M radar-information reply; description() words the result for
 * display.
 */
#include "radaridentity.h"

#include "modelnames.h"

RadarIdentity RadarIdentity::fromDeviceInfo(const RadarPayloads::DeviceInfo &info)
{
    RadarIdentity identity;
    identity.family = familyForType(info.deviceType);
    identity.deviceType = info.deviceType;
    // The model name is looked up by the device type narrowed to a signed 16-bit value.
    identity.model = modelNameForType(qint16(info.deviceType));
    identity.version = info.versionText();
    identity.bootLoader = info.fromBootLoader();
    return identity;
}

RadarIdentity RadarIdentity::fromRadarInfo(const QvPayloads::RadarInfo &info)
{
    RadarIdentity identity;
    identity.family = RadarFamily::Radar1000m;
    identity.deviceType = info.modelCode;
    // Missing model text becomes "N/A"; bootLoader stays false for a 1000M radar.
    identity.model = info.modelText().value_or(QStringLiteral("N/A"));
    identity.version = info.versionText();
    return identity;
}

QString RadarIdentity::description() const
{
    if (family == RadarFamily::Radar1000m)
        return QStringLiteral("1000M model code %1 (%2)").arg(deviceType).arg(model);
    return QStringLiteral("device type %1 (%2)").arg(deviceType).arg(model);
}
