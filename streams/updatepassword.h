#ifndef UPDATEPASSWORD_H
#define UPDATEPASSWORD_H

#include <QString>

// The password that guards the firmware updates. A site can change it with the
// setting "UpdatePassword" of the program's settings store; it defaults to the
// password the radars have always shipped with. It is never logged or shown.
bool updatePasswordMatches(const QString &input);

#endif // UPDATEPASSWORD_H
