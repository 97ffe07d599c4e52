#ifndef RADARSIMULATOR_H
#define RADARSIMULATOR_H

#include "faultinjector.h"
#include "simoptions.h"

#include <QFile>
#include <QObject>
#include <QTimer>

class CanTransport;
class HeightStreamer;
class RadarEngine;
class StreamTransport;
class Transport;
struct RadarOutput;

// Puts one radar together: the transport chosen on the command line, the
// family's protocol engine, the height streamer and the fault injector between
// them and the line. Prints the ENDPOINT line when the transport is ready and
// quits the application when the transport fails.
class RadarSimulator : public QObject
{
    Q_OBJECT
public:
    explicit RadarSimulator(const SimOptions &options, QObject *parent = nullptr);

    // Returns false with a reason when the request log cannot be opened.
    bool start(QString *error);
    // Ends the height stream; once the line has taken every frame, prints
    // "HEIGHTS sent <n> intact <m>" on stdout: the height frames sent and those
    // of them with their check value intact.
    void finishHeights();

private:
    void createEngine();
    void createTransport();
    void send(const RadarOutput &frame);
    void logRequest(const QString &line);
    void onReady(const QString &endpoint);
    void onFailed(const QString &reason);
    void reportHeightsOnceSent();

    SimOptions options;
    FaultInjector injector;
    QFile requestLog;
    RadarEngine *engine = nullptr;
    HeightStreamer *streamer = nullptr;
    Transport *transport = nullptr;
    StreamTransport *stream = nullptr; // the transport when it carries bytes
    CanTransport *can = nullptr;       // the transport when it is a CAN bus
    // A scripted late reply holds back the stream output until it times out.
    QTimer holdTimer;
    QList<QByteArray> held;
};

// Writes one diagnostic line to stderr.
void printNote(const QString &text);

#endif // RADARSIMULATOR_H
