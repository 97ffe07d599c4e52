#ifndef APPSETTINGS_H
#define APPSETTINGS_H

#include <QString>

// The program's settings store, shared by the window, the link pages and the
// command-line tool: organisation "KLV", application "Velmoro".
namespace AppSettings {
inline QString organisation()
{
    return QStringLiteral("KLV");
}
inline QString application()
{
    return QStringLiteral("Velmoro");
}
} // namespace AppSettings

#endif // APPSETTINGS_H
