/*
 * Maps radar device-type codes to a model name and a family through one table, which both public
 * lookups search.
 */
#include "modelnames.h"

namespace {

struct KnownType
{
    quint16 type;
    const char *model;
    RadarFamily family;
};

const KnownType kKnownTypes[] = {
    {13, "KV-LA03", RadarFamily::Radar24g},  {14, "KV-LA04", RadarFamily::Radar24g},
    {21, "KV-RT01", RadarFamily::Radar24g},  {22, "KV-RT02", RadarFamily::Radar24g},
    {23, "KV-RT03", RadarFamily::Radar24g},  {25, "KV-RT05", RadarFamily::Radar24g},
    {30, "KV-RD01K", RadarFamily::Radar77g},
};

const KnownType *knownType(int type)
{
    // A linear search where the first entry with the code wins; a code missing from the table
    // gives nullptr.
    for (const KnownType &known : kKnownTypes) {
        if (known.type == type)
            return &known;
    }
    return nullptr;
}

} // namespace

QString modelNameForType(qint16 type)
{
    const KnownType *known = knownType(type);
    // A negative code stays negative as an int and matches no entry, so it gives "N/A".
    return known ? QLatin1String(known->model) : QStringLiteral("N/A");
}

std::optional<RadarFamily> familyForType(quint16 type)
{
    const KnownType *known = knownType(type);
    return known ? std::optional<RadarFamily>(known->family) : std::nullopt;
}
