#include "updatepassword.h"

#include "appsettings.h"

#include <QSettings>

namespace {

constexpr char UpdatePasswordKey[] = "UpdatePassword";
constexpr char DefaultUpdatePassword[] = "2753";

} // namespace

// Blanks typed around the password do not count; an empty answer never opens
// the update, even when the setting was emptied.
bool updatePasswordMatches(const QString &input)
{
    const QString answer = input.trimmed();
    if (answer.isEmpty())
        return false;
    const QSettings settings{AppSettings::organisation(), AppSettings::application()};
    const QString password =
        settings.value(QLatin1String(UpdatePasswordKey), QLatin1String(DefaultUpdatePassword)).toString();
    return answer == password;
}
