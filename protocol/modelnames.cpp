#include "modelnames.h"

QString modelNameForType(qint16 type)
{
    switch (type) {
    case 13: return QStringLiteral("KV-LA03");
    case 14: return QStringLiteral("KV-LA04");
    case 21: return QStringLiteral("KV-RT01");
    case 22: return QStringLiteral("KV-RT02");
    case 23: return QStringLiteral("KV-RT03");
    case 25: return QStringLiteral("KV-RT05");
    case 30: return QStringLiteral("KV-RD01K");
    default: return QStringLiteral("N/A");
    }
}
