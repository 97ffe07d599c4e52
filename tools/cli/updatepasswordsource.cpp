/*
 * Gets and checks the firmware-update password, trying its sources in a fixed order. A named file
 * wins. Without one, an "UpdatePassword" setting with text in it is accepted with no password read
 * here. Next comes a no-echo prompt when stdin is a terminal. With none of these, verify returns
 * the reason, and a password that was read but does not match gives "wrong".
 */
#include "updatepasswordsource.h"

#include "appsettings.h"
#include "updatepassword.h"

#include <QFile>
#include <QSettings>
#include <QTextStream>

#include <cstdio>
#include <termios.h>
#include <unistd.h>

namespace {
// A password file is read up to its first line end, and no further than this.
constexpr qint64 kMaxPasswordBytes = 256;
} // namespace

QString UpdatePasswordSource::verify(const QString &passwordFile)
{
    QString password;
    if (!passwordFile.isEmpty()) {
        QFile file(passwordFile);
        if (!file.open(QIODevice::ReadOnly))
            return QStringLiteral("Cannot read the password file %1: %2.").arg(passwordFile, file.errorString());
        // Only the first line is read, and no more than kMaxPasswordBytes of it.
        password = QString::fromUtf8(file.readLine(kMaxPasswordBytes));
        // Trailing line ends are stripped one by one, so both LF and CRLF files work: "abc\r\n"
        // becomes "abc".
        while (password.endsWith(QLatin1Char('\n')) || password.endsWith(QLatin1Char('\r')))
            password.chop(1);
    } else if (settingIsSet()) {
        return QString();
    } else if (::isatty(STDIN_FILENO)) {
        password = promptWithoutEcho();
    } else {
        return QStringLiteral("The update needs its password: --password-file, the \"UpdatePassword\" setting "
                              "or a terminal to type it.");
    }
    if (!updatePasswordMatches(password))
        return QStringLiteral("The update password is wrong.");
    return QString();
}

bool UpdatePasswordSource::settingIsSet()
{
    const QSettings settings{AppSettings::organisation(), AppSettings::application()};
    return !settings.value(QStringLiteral("UpdatePassword")).toString().trimmed().isEmpty();
}

QString UpdatePasswordSource::promptWithoutEcho()
{
    std::fputs("Update password: ", stderr);
    std::fflush(stderr);
    termios saved {};
    // If the terminal state cannot be read, echo is left as it is and the line is still read.
    const bool terminal = ::tcgetattr(STDIN_FILENO, &saved) == 0;
    if (terminal) {
        termios silent = saved;
        // Only ECHO is cleared. TCSAFLUSH discards any input already typed, so it is not taken as
        // the password.
        silent.c_lflag &= ~tcflag_t(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &silent);
    }
    QTextStream input(stdin);
    const QString password = input.readLine(kMaxPasswordBytes);
    // The saved state is put back after reading, so the terminal echoes again.
    if (terminal)
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    // The typed Enter was not echoed, so a newline ends the prompt line.
    std::fputs("\n", stderr);
    return password;
}
