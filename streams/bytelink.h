#ifndef BYTELINK_H
#define BYTELINK_H

#include <QByteArray>
#include <QObject>
#include <QString>

// A link that carries a byte stream at a line rate it can change (a serial
// port), as the radar search probes through it. Nothing here blocks: open()
// reports through opened() or failed(), and failed() also tells a link lost
// later (a port that vanished). Deleting the link closes it.
class ByteLink : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual void open() = 0;
    // Bytes for the other end; an unopened or lost link drops them.
    virtual void sendBytes(const QByteArray &bytes) = 0;
    // Later bytes go out, and arriving bytes are read, at this rate.
    virtual void switchToRate(qint32 baud) = 0;

signals:
    void opened();
    void failed(const QString &reason);
    void bytesReceived(const QByteArray &bytes);
};

#endif // BYTELINK_H
