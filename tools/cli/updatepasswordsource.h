#ifndef UPDATEPASSWORDSOURCE_H
#define UPDATEPASSWORDSOURCE_H

#include <QString>

// The password that guards a firmware update, from the first of: the first
// line of --password-file; the "UpdatePassword" setting of this machine (a site
// that set it lets its scripts update); a prompt on the terminal without echo.
// Without any of these the update does not start. The password is checked as
// the device forms check it and is never printed. This runs before the event
// loop: waiting for the typist blocks nothing else.
class UpdatePasswordSource
{
public:
    // Empty when the password is right; otherwise the one-line reason.
    static QString verify(const QString &passwordFile);

private:
    static bool settingIsSet();
    static QString promptWithoutEcho();
};

#endif // UPDATEPASSWORDSOURCE_H
