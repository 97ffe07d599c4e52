#ifndef MODELNAMES_H
#define MODELNAMES_H

#include "radarfamily.h"

#include <QString>

#include <optional>

// The device types of the 24G and 77G radars that we know: one table gives
// each its model name and its family.

// Model name of a radar's device-type code, "N/A" for codes we do not know.
QString modelNameForType(qint16 type);
// The family of a device type we know; nothing for the others.
std::optional<RadarFamily> familyForType(quint16 type);

#endif // MODELNAMES_H
