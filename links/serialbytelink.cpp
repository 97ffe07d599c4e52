#include "serialbytelink.h"

namespace {
constexpr int kReadErrorsOfAHangUp = 3;
} // namespace

SerialByteLink::SerialByteLink(const QString &path, qint32 baud, QSerialPort::Parity parity, QObject *parent)
    : ByteLink(parent)
    , path(path)
{
    port.setPortName(path);
    port.setBaudRate(baud);
    port.setParity(parity);
    port.setDataBits(QSerialPort::Data8);
    port.setStopBits(QSerialPort::OneStop);
    port.setFlowControl(QSerialPort::NoFlowControl);
    connect(&port, &QSerialPort::readyRead, this, [this] {
        readErrorsInARow = 0;
        emit bytesReceived(port.readAll());
    });
    connect(&port, &QSerialPort::bytesWritten, this, &SerialByteLink::bytesWritten);
    connect(&port, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError error) {
        // A hung-up line reports end of file as a read error on every pass of
        // the event loop, where a single read error may be a wake-up without
        // data: several in a row without bytes between them are a hang-up.
        if (error == QSerialPort::ReadError && ++readErrorsInARow < kReadErrorsOfAHangUp)
            return;
        if ((error == QSerialPort::ResourceError || error == QSerialPort::ReadError) && port.isOpen()) {
            port.close();
            emit failed(QStringLiteral("the serial port %1 was lost").arg(this->path));
        }
    });
}

void SerialByteLink::open()
{
    if (!port.open(QIODevice::ReadWrite)) {
        emit failed(QStringLiteral("cannot open %1: %2").arg(path, port.errorString()));
        return;
    }
    emit opened();
}

void SerialByteLink::sendBytes(const QByteArray &bytes)
{
    if (port.isOpen())
        port.write(bytes);
}

void SerialByteLink::switchToRate(qint32 baud)
{
    // What was queued at the old rate goes out first.
    port.flush();
    port.setBaudRate(baud);
}
