#ifndef RADARSIMPROCESS_H
#define RADARSIMPROCESS_H

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// The radar simulator (velmoro-radarsim) as a child process. start() runs the
// binary named by the environment variable VELMORO_RADARSIM with the given
// arguments, plus a request log and a firmware image path in a temporary
// directory of its own, and waits for its ENDPOINT line. While waiting it keeps
// the test's event loop running, so a peer in the test (a virtual CAN bus, a
// TCP server) can answer. The simulator's stderr goes to the test's stderr.
// The destructor stops the process (SIGTERM, then kill).
class RadarSimProcess
{
public:
    struct CanRequest {
        quint32 id;
        QByteArray payload;
    };

    explicit RadarSimProcess(const QStringList &arguments);
    ~RadarSimProcess();
    RadarSimProcess(const RadarSimProcess &) = delete;
    RadarSimProcess &operator=(const RadarSimProcess &) = delete;

    // False when the binary is missing or no ENDPOINT line came in time; see errorString().
    bool start(int timeoutMs = 30000);
    void stop();
    bool isRunning() const;
    QString errorString() const { return error; }

    // The ENDPOINT line: its kind ("pty", "tcp", "tcp-connect", "can") and address.
    QString endpointKind() const { return kind; }
    QString ptyPath() const;        // kind "pty"
    QString host() const;           // kinds "tcp" and "tcp-connect"
    quint16 port() const;           // "tcp": the listening port; "tcp-connect": the local port
    QString canPlugin() const;      // kind "can"
    QString canInterface() const;   // kind "can"

    // Requests received so far, in order, read from the request log.
    QList<QByteArray> requests() const;
    QList<CanRequest> canRequests() const;
    // Waits (running the event loop) until at least count requests of either kind were logged.
    bool waitForRequests(int count, int timeoutMs = 5000) const;

    // Ends the simulator's height stream (SIGUSR1) and waits, running the event
    // loop, until it has sent every frame and told how many height frames it
    // sent and how many of them with an intact check value. False on time-out.
    bool finishHeights(quint64 *sent, quint64 *intact, int timeoutMs = 10000);
    // Sends the simulator a signal: SIGKILL ends it as a pulled plug would,
    // SIGSTOP freezes it with its link still open (SIGCONT before it is stopped).
    void sendSignal(int number);

    // Where the simulator writes the image of a completed firmware update.
    QString imagePath() const;

private:
    QStringList logLines() const;

    QStringList arguments;
    QTemporaryDir directory;
    QProcess process;
    QByteArray stdoutBuffer;
    QString kind;
    QStringList address;
    QString error;
};

#endif // RADARSIMPROCESS_H
