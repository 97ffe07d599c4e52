#ifndef STARTUPCONNECTION_H
#define STARTUPCONNECTION_H

#include <QString>

class MainWindow;
class StartupOptions;

// Picks the model and link of the command line and connects, the way the user
// would with the menus and the link page's button. The values are checked
// against what the form offers (its baud rates, this machine's addresses, the
// CAN plug-ins and their interfaces) before anything is chosen or opened.
// Returns the reason when a value is not offered or the link cannot be opened,
// an empty text otherwise (a TCP or virtual CAN connection may still be under
// way then).
QString applyStartupOptions(MainWindow &window, const StartupOptions &options);

#endif // STARTUPCONNECTION_H
