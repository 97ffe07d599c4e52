/*
 * Writes outgoing chunks either at once or, when paced, through a queue that a 1 ms precise timer
 * drains one chunk per tick. Subclasses do the actual writing in writeNow.
 */
#include "streamtransport.h"

namespace {
constexpr qint64 maxQueuedBytes = 1 << 20;
constexpr int paceMs = 1;
} // namespace

StreamTransport::StreamTransport(QObject *parent)
    : Transport(parent)
{
    pacer.setInterval(paceMs);
    pacer.setTimerType(Qt::PreciseTimer);
    connect(&pacer, &QTimer::timeout, this, &StreamTransport::writeNextChunk);
}

// Does nothing in this base class; a subclass that can use the line speed overrides it.
void StreamTransport::setLineSpeed(int)
{
}

void StreamTransport::send(const QList<QByteArray> &chunks)
{
    if (!paced) {
        for (const QByteArray &chunk : chunks)
            writeNow(chunk);
        return;
    }
    qint64 size = 0;
    for (const QByteArray &chunk : chunks)
        size += chunk.size();
    // The size of the whole call is counted, so all chunks of one call are queued or dropped
    // together.
    if (queuedBytes + size > maxQueuedBytes) {
        // A frame goes whole or not at all.
        if (!overflowReported)
            emit note(QStringLiteral("paced output queue full: output dropped"));
        overflowReported = true;
        return;
    }
    queue.append(chunks);
    queuedBytes += size;
    if (!pacer.isActive() && !queue.isEmpty())
        pacer.start();
}

void StreamTransport::writeNextChunk()
{
    // The timer stops only once the queue is empty, and the overflow note is allowed again only
    // then.
    if (queue.isEmpty()) {
        pacer.stop();
        overflowReported = false;
        return;
    }
    const QByteArray chunk = queue.takeFirst();
    queuedBytes -= chunk.size();
    writeNow(chunk);
}
