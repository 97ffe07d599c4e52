#ifndef SERIALBYTELINK_H
#define SERIALBYTELINK_H

#include "bytelink.h"

#include <QSerialPort>

// A serial port as a byte link, opened as the serial link page opens its port
// (8 data bits, one stop bit, no flow control). A port that vanishes (an
// unplugged adapter, a hung-up pty) is closed and reported through failed().
// Widget-free: the radar search of the serial page and velmoro-cli both use it.
class SerialByteLink : public ByteLink
{
    Q_OBJECT

public:
    SerialByteLink(const QString &path, qint32 baud, QSerialPort::Parity parity, QObject *parent = nullptr);

    void open() override;
    void sendBytes(const QByteArray &bytes) override;
    void switchToRate(qint32 baud) override;
    qint32 rate() const { return port.baudRate(); }
    qint64 bytesToWrite() const { return port.bytesToWrite(); }

signals:
    // Some of the queued bytes left.
    void bytesWritten();

private:
    QSerialPort port;
    QString path; // as given: the port keeps only its name
    int readErrorsInARow = 0;
};

#endif // SERIALBYTELINK_H
