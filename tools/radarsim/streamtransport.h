#ifndef STREAMTRANSPORT_H
#define STREAMTRANSPORT_H

#include "transport.h"

#include <QList>
#include <QTimer>

// A byte-stream transport (pseudo-terminal or TCP). Chunks are written in order;
// when paced, one chunk per millisecond, so the peer receives them apart as from
// a slow line. At most 1 MiB waits; beyond that new output is dropped.
class StreamTransport : public Transport
{
    Q_OBJECT
public:
    explicit StreamTransport(QObject *parent = nullptr);

    void setPaced(bool on) { paced = on; }
    void send(const QList<QByteArray> &chunks);
    // Paced chunks still wait to be written.
    bool hasQueuedOutput() const { return !queue.isEmpty(); }
    // Whether written bytes reach a peer now; what is sent without one is lost.
    virtual bool hasPeer() const = 0;
    // The radar's serial line speed; only a pseudo-terminal can make use of it.
    virtual void setLineSpeed(int baud);

signals:
    void bytesReceived(const QByteArray &bytes);

protected:
    virtual void writeNow(const QByteArray &bytes) = 0;

private:
    void writeNextChunk();

    QList<QByteArray> queue;
    qint64 queuedBytes = 0;
    QTimer pacer;
    bool paced = false;
    bool overflowReported = false;
};

#endif // STREAMTRANSPORT_H
