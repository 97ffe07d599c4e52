#ifndef STARTUPOPTIONS_H
#define STARTUPOPTIONS_H

#include <QString>
#include <QStringList>

// The command line:
//   velmoro [1] [--model NAME] [--serial PATH [--baud N]] [--tcp HOST:PORT]
//           [--server ADDRESS:PORT] [--can PLUGIN:INTERFACE] [--plot]
// A first argument that is not an option, or is a negative number, is the log
// switch: it turns the file log on when it begins with "1" ("1", "10", "1abc"),
// and is otherwise ignored, as are further plain arguments. At most one link
// option may be given, and a link option needs --model, the family whose form
// opens the link; so does --plot (open that form's height window). Only the shape of the values is checked here; whether a
// port, baud rate or CAN interface exists is for the window to tell.
class StartupOptions
{
public:
    enum class Outcome { Run, Help, Error };
    enum class Link { None, Serial, TcpClient, TcpServer, Can };

    // arguments as QCoreApplication::arguments() gives them (the program first).
    static StartupOptions parse(const QStringList &arguments);

    Outcome outcome = Outcome::Run;
    // The help text for Help, the reason for Error (one line, no program name).
    QString message;

    bool log = false;
    QString model; // a device-model menu entry ("500M 24G"), empty for none
    Link link = Link::None;
    QString serialPath;
    int baud = 0; // 0: the serial page's own choice
    QString host; // TCP client host, or the TCP server's local IPv4 address
    quint16 port = 0;
    QString canPlugin;
    QString canInterface;
    bool showPlot = false;
};

#endif // STARTUPOPTIONS_H
