#ifndef BATCHEDSOCKETREADER_H
#define BATCHEDSOCKETREADER_H

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

class QTcpSocket;

// Reads many streaming peers on one tick instead of at every segment each of
// them sends: ten radars sending split frames would otherwise wake the
// process for every segment, thousands of times a second.
//
// Between ticks a socket buffers one byte (QAbstractSocket stops reading when
// its read buffer is full), so the kernel keeps the rest and stops waking the
// process for it. The tick takes that byte and everything the kernel holds
// for the socket, in order, as one piece; bytes reach the caller at most one
// tick late.
class BatchedSocketReader : public QObject
{
    Q_OBJECT

public:
    static constexpr int DefaultIntervalMs = 20;

    explicit BatchedSocketReader(int intervalMs = DefaultIntervalMs, QObject *parent = nullptr);

    void add(QTcpSocket *socket);
    void remove(QTcpSocket *socket);

    // For the socket's readyRead: bytes wait for the next tick.
    void dataWaiting();

signals:
    // What a tick read from a socket; never empty.
    void received(QTcpSocket *socket, const QByteArray &data);

private:
    void readWaitingSockets();

    QTimer tick;
    QList<QPointer<QTcpSocket>> sockets;
};

#endif // BATCHEDSOCKETREADER_H
