#include "clicanlink.h"

#include <QCanBus>

CliCanLink::CliCanLink(const QString &plugin, const QString &interfaceName, QObject *parent)
    : CliLink(parent)
    , plugin(plugin)
    , interfaceName(interfaceName)
{
}

CliCanLink::~CliCanLink()
{
    if (device)
        device->disconnectDevice();
}

void CliCanLink::open()
{
    QString error;
    device.reset(QCanBus::instance()->createDevice(plugin, interfaceName, &error));
    if (!device) {
        emit failed(QStringLiteral("no CAN device %1:%2: %3").arg(plugin, interfaceName, error));
        return;
    }
    connect(device.get(), &QCanBusDevice::framesReceived, this, [this] {
        while (device->framesAvailable() > 0)
            emit canFrameReceived(device->readFrame());
    });
    connect(device.get(), &QCanBusDevice::framesWritten, this, [this] { writeProgressed(); });
    connect(device.get(), &QCanBusDevice::stateChanged, this, [this](QCanBusDevice::CanBusDeviceState state) {
        if (state == QCanBusDevice::ConnectedState)
            emit opened();
    });
    connect(device.get(), &QCanBusDevice::errorOccurred, this, [this](QCanBusDevice::CanBusError error) {
        // Write and read errors of single frames do not end the link.
        if (error == QCanBusDevice::ConnectionError)
            emit failed(QStringLiteral("CAN %1:%2: %3").arg(plugin, interfaceName, device->errorString()));
    });
    if (!device->connectDevice())
        emit failed(QStringLiteral("cannot open CAN %1:%2: %3").arg(plugin, interfaceName, device->errorString()));
}

void CliCanLink::sendCanFrame(const QCanBusFrame &frame)
{
    if (device && device->state() == QCanBusDevice::ConnectedState)
        device->writeFrame(frame);
}
