#ifndef CLISERIALLINK_H
#define CLISERIALLINK_H

#include "clilink.h"
#include "serialbytelink.h"

// The run's serial port (SerialByteLink), which a port write or a firmware
// update moves to another rate for a while.
class CliSerialLink : public CliLink
{
    Q_OBJECT

public:
    CliSerialLink(const QString &path, qint32 baud, QSerialPort::Parity parity, QObject *parent = nullptr);

    LinkKind kind() const override { return LinkKind::Uart; }
    QString name() const override { return path; }
    void open() override;
    void sendBytes(const QByteArray &bytes) override;
    void switchToRate(qint32 baud) override;
    void restoreRate() override;
    qint32 rate() const override { return port.rate(); }

protected:
    qint64 queuedWrites() const override { return port.bytesToWrite(); }

private:
    SerialByteLink port;
    QString path;
    qint32 userBaud;
};

#endif // CLISERIALLINK_H
