/*
 * Turns the compiler's build date and time into a sortable stamp, and caps the main window's
 * height by the screen's.
 */
#include "windowrules.h"

#include <QDateTime>
#include <QLocale>

QString buildStamp(const QString &compilerDate, const QString &compilerTime)
{
    // __DATE__ pads a one-digit day with a blank ("Mar  5 2026").
    QString text = compilerDate + compilerTime;
    // "Mar  5" becomes "Mar 05", so that the two-digit "dd" format matches.
    text.replace(QStringLiteral("  "), QStringLiteral(" 0"));
    const QDateTime stamp = QLocale(QLocale::English).toDateTime(text, QStringLiteral("MMM dd yyyyhh:mm:ss"));
    return stamp.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

int windowHeightForScreen(int formHeight, int screenHeight)
{
    // For example, a 1000-pixel screen caps a 900-pixel form at 800.
    return qMin(formHeight, int(0.8 * screenHeight));
}
