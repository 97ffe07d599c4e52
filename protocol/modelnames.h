#ifndef MODELNAMES_H
#define MODELNAMES_H

#include <QString>

// Model name of a radar's device-type code, "N/A" for codes we do not know.
QString modelNameForType(qint16 type);

#endif // MODELNAMES_H
