#ifndef STREAMPEER_H
#define STREAMPEER_H

#include <QByteArray>
#include <QPointer>
#include <QTcpServer>

#include <functional>

class QIODevice;

// The application's side of a byte-stream link to the radar simulator, for the
// simulator's own tests: a pty opened as a serial port, a TCP client, or a TCP
// server the simulator connects to. Received bytes collect in one buffer.
class StreamPeer
{
public:
    StreamPeer() = default;
    ~StreamPeer();
    StreamPeer(const StreamPeer &) = delete;
    StreamPeer &operator=(const StreamPeer &) = delete;

    bool openPty(const QString &path, int baud = 115200);
    // pty only: the line speed, as an application switches it for an update.
    void setBaudRate(int baud);
    bool connectTcp(quint16 port);
    // Server side: listen first, start the simulator with --connect to serverPort(),
    // then accept its connection.
    bool listen();
    quint16 serverPort() const { return server.serverPort(); }
    bool acceptClient(int timeoutMs = 5000);

    QIODevice *device() const { return link; }
    // Why the last open or connection failed.
    QString errorString() const { return error; }
    quint16 peerPort() const; // TCP server side: the simulator's local port

    void write(const QByteArray &bytes);
    // Waits until at least count bytes came; returns and consumes everything received.
    QByteArray readAtLeast(int count, int timeoutMs = 5000);
    // Waits until the buffer holds a frame starting with start of the given length;
    // returns that frame and drops everything before its end, or an empty array.
    QByteArray readFrame(const QByteArray &start, int length, int timeoutMs = 5000);
    // Waits until complete(buffer) holds; returns and consumes everything received.
    QByteArray readUntil(const std::function<bool(const QByteArray &)> &complete, int timeoutMs = 5000);
    // Everything received within windowMs: for checks that nothing (more) arrives.
    QByteArray readFor(int windowMs);
    // Number of separate reads that delivered bytes so far.
    int readCount() const { return reads; }

private:
    void attach(QIODevice *device);

    // Outlive the server and the devices it owns, the context of the connection that fills them.
    QByteArray received;
    int reads = 0;
    QTcpServer server;
    QPointer<QIODevice> link;
    QString error;
};

#endif // STREAMPEER_H
