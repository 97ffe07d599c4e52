#ifndef WINDOWRULES_H
#define WINDOWRULES_H

#include <QString>

// The compiler's __DATE__ ("Mar  5 2026") and __TIME__ ("09:15:02") as
// "yyyy-MM-dd hh:mm:ss"; an empty text when they cannot be read.
QString buildStamp(const QString &compilerDate, const QString &compilerTime);

// The main window is never taller than 80 % of the screen.
int windowHeightForScreen(int formHeight, int screenHeight);

#endif // WINDOWRULES_H
