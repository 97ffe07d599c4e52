#ifndef CLILINK_H
#define CLILINK_H

#include "bytelink.h"
#include "linkkind.h"

#include <QByteArray>
#include <QCanBusFrame>
#include <QTimer>

#include <functional>

// The one link of a velmoro-cli run: it carries a controller's requests to the
// radar and hands back what arrives. A link carries either byte streams
// (serial, TCP) or CAN frames and drops requests of the other kind, as the
// device forms' closed link pages do. Nothing here blocks: open() reports
// through opened() or failed(), and failed() also tells a link lost later, at
// once (a port that vanished, a peer that closed, a bus that went away).
class CliLink : public ByteLink
{
    Q_OBJECT

public:
    explicit CliLink(QObject *parent = nullptr);

    virtual LinkKind kind() const = 0;
    // What the link reaches, for messages: the port path, HOST:PORT, PLUGIN:INTERFACE.
    virtual QString name() const = 0;

    void sendBytes(const QByteArray &bytes) override;
    virtual void sendCanFrame(const QCanBusFrame &frame);
    // The serial link follows a firmware update's boot loader and a port write
    // to their rates; the other links have no rate (0).
    void switchToRate(qint32 baud) override;
    virtual void restoreRate();
    virtual qint32 rate() const { return 0; }

    // Calls done once every queued request has left, or after at most a second
    // (a peer that takes nothing must not keep the program).
    void whenWritten(std::function<void()> done);

signals:
    void canFrameReceived(const QCanBusFrame &frame);

protected:
    virtual qint64 queuedWrites() const = 0;
    // Subclasses call this whenever something left the queue.
    void writeProgressed();

private:
    std::function<void()> drained;
    QTimer drainLimit;
};

#endif // CLILINK_H
