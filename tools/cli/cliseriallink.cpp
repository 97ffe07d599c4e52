/*
 * Wraps a SerialByteLink and forwards its open, failure and data signals. Each bytesWritten from
 * the port counts as write progress for whenWritten().
 */
#include "cliseriallink.h"

CliSerialLink::CliSerialLink(const QString &path, qint32 baud, QSerialPort::Parity parity, QObject *parent)
    : CliLink(parent)
    , port(path, baud, parity)
    , path(path)
    , userBaud(baud)
{
    connect(&port, &ByteLink::opened, this, &ByteLink::opened);
    connect(&port, &ByteLink::failed, this, &ByteLink::failed);
    connect(&port, &ByteLink::bytesReceived, this, &ByteLink::bytesReceived);
    connect(&port, &SerialByteLink::bytesWritten, this, [this] { writeProgressed(); });
}

void CliSerialLink::open()
{
    port.open();
}

void CliSerialLink::sendBytes(const QByteArray &bytes)
{
    port.sendBytes(bytes);
}

void CliSerialLink::switchToRate(qint32 baud)
{
    port.switchToRate(baud);
}

void CliSerialLink::restoreRate()
{
    // Goes back to the baud rate given at construction, whatever rate a port write or an update
    // moved the port to.
    port.switchToRate(userBaud);
}
