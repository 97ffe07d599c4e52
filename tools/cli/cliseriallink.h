#ifndef CLISERIALLINK_H
#define CLISERIALLINK_H

#include "clilink.h"

#include <QSerialPort>

// A serial port with 8 data bits, one stop bit and no flow control, as the
// serial link page opens it.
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
    qint32 rate() const override { return port.baudRate(); }

protected:
    qint64 queuedWrites() const override { return port.bytesToWrite(); }

private:
    QSerialPort port;
    QString path; // as given: the port keeps only its name
    qint32 userBaud;
    int readErrorsInARow = 0;
};

#endif // CLISERIALLINK_H
