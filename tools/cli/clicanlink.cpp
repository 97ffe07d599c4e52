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
    if (device && device->state() != QCanBusDevice::UnconnectedState) {
        wasConnected = false;
        device->disconnectDevice();
    }
}

void CliCanLink::open()
{
    QString error;
    // A plug-in that lists its interfaces knows a wrong name at once; without
    // this the link would open and nothing would ever answer.
    QStringList names;
    for (const QCanBusDeviceInfo &info : QCanBus::instance()->availableDevices(plugin, &error))
        names.append(info.name());
    if (!names.isEmpty() && !names.contains(interfaceName)) {
        emit failed(QStringLiteral("no CAN interface %1 on %2; it has %3").arg(interfaceName, plugin, names.join(QStringLiteral(", "))));
        return;
    }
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
        if (state == QCanBusDevice::ConnectedState) {
            wasConnected = true;
            emit opened();
        } else if (state == QCanBusDevice::UnconnectedState && wasConnected) {
            // The bus went away under the link (an adapter unplugged, a virtual
            // bus whose server ended): nothing more can come.
            wasConnected = false;
            emit failed(QStringLiteral("CAN %1:%2: the bus connection was lost").arg(plugin, interfaceName));
        }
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
