#ifndef CLILINK_H
#define CLILINK_H

#include "linkkind.h"

#include <QByteArray>
#include <QCanBusFrame>
#include <QObject>
#include <QTimer>

#include <functional>

// The one link of a velmoro-cli run: it carries a controller's requests to the
// radar and hands back what arrives. A link carries either byte streams
// (serial, TCP) or CAN frames and drops requests of the other kind, as the
// device forms' closed link pages do. Nothing here blocks: open() reports
// through opened() or failed(), and lostLink() after a drop.
class CliLink : public QObject
{
    Q_OBJECT

public:
    explicit CliLink(QObject *parent = nullptr);

    virtual LinkKind kind() const = 0;
    // What the link reaches, for messages: the port path, HOST:PORT, PLUGIN:INTERFACE.
    virtual QString name() const = 0;
    virtual void open() = 0;

    virtual void sendBytes(const QByteArray &bytes);
    virtual void sendCanFrame(const QCanBusFrame &frame);
    // The serial link follows a firmware update's boot loader to its rate and
    // back; the other links have no rate.
    virtual void switchToRate(qint32 baud);
    virtual void restoreRate();

    // Calls done once every queued request has left, or after at most a second
    // (a peer that takes nothing must not keep the program).
    void whenWritten(std::function<void()> done);

signals:
    void opened();
    void failed(const QString &reason);
    void bytesReceived(const QByteArray &bytes);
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
