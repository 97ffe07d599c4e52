#ifndef BATCHEDSOCKETREADER_H
#define BATCHEDSOCKETREADER_H

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

class QTcpSocket;

// Reads many streaming peers together instead of at every segment each of
// them sends: ten radars sending split frames would otherwise wake the
// process for every segment, thousands of times a second. A lone frame does
// not wait for that, though.
//
// When nothing was read within the last tick, bytes are read the moment they
// come (with whatever the other sockets hold), and a tick starts. What comes
// during the tick is read at its end, every socket together, and another tick
// starts; a tick that ends with nothing to read ends the batching. So a reply
// to a request goes through at once, and under load the reads follow the
// ticks on their trailing edge.
//
// Between reads a socket buffers one byte (QAbstractSocket stops reading when
// its read buffer is full), so the kernel keeps the rest and stops waking the
// process for it. A read takes that byte and everything the kernel holds for
// the socket, in order, as one piece; bytes reach the caller at most one tick
// late.
class BatchedSocketReader : public QObject
{
    Q_OBJECT

public:
    static constexpr int DefaultIntervalMs = 20;

    explicit BatchedSocketReader(int intervalMs = DefaultIntervalMs, QObject *parent = nullptr);

    void add(QTcpSocket *socket);
    void remove(QTcpSocket *socket);

    // For the socket's readyRead: bytes are read now, or at the end of the
    // tick that runs.
    void dataWaiting();

signals:
    // What a read took from a socket; never empty.
    void received(QTcpSocket *socket, const QByteArray &data);

private:
    void readWaitingSockets();

    QTimer tick;
    QList<QPointer<QTcpSocket>> sockets;
};

#endif // BATCHEDSOCKETREADER_H
