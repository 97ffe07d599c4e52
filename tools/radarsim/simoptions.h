#ifndef SIMOPTIONS_H
#define SIMOPTIONS_H

#include "faultinjector.h"
#include "heightprofile.h"
#include "radarengine.h"

#include <QString>
#include <QStringList>
#include <QVector>

// Everything the command line chooses.
struct SimOptions
{
    enum class TransportKind { Pty, TcpListen, TcpConnect, Can };

    RadarFamily family = RadarFamily::Radar24g;

    TransportKind transport = TransportKind::Pty;
    QString host = QStringLiteral("127.0.0.1"); // --listen address or --connect host
    quint16 port = 0;
    quint16 localPort = 0;
    QString canPlugin;
    QString canInterface;
    int canBitRate = 0;

    int baud = 115200;
    int baudIndex = 0;         // of baud in the family's list
    bool strictBaud = false;

    int deviceType = 0;        // 24G/77G device type or 1000M model code
    QVector<int> version;      // 4 bytes (24G/77G) or 3 (1000M)
    quint16 ackStatus = 0;
    int loseWrites = 0;        // 24G/77G: the first settings writes taken as lost on the line

    int comProtocol = 0;       // 24G/77G COM protocol index (0 KLV_F), 1000M protocol number (0 KLV)
    int canProtocol = 1;       // 24G/77G CAN protocol index (1 CAN_KLV)
    double rate = 10.0;
    HeightProfile profile;

    FaultOptions faults;

    QString requestLog;
    QString imageOut;
};

// Parses the arguments (the program name first). Prints the help and exits on
// --help; returns false with a message in error on a bad command line.
bool parseSimOptions(const QStringList &arguments, SimOptions *options, QString *error);

#endif // SIMOPTIONS_H
