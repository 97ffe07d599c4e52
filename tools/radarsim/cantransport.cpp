/*
 * Connects the simulator to a CAN bus through a Qt plug-in. start creates the device, makes it a
 * child of the transport, sets the bit rate, wires its signals and connects it. ready is emitted
 * once, on the first connected state. failed is emitted when the device cannot be made or
 * connected, or when it drops after ready. readFrames passes data frames on, and sendFrame writes
 * only while the device is connected.
 */
#include "cantransport.h"

#include <QCanBus>
#include <QCanBusDevice>
#include <QCanBusFrame>
#include <QVariant>

CanTransport::CanTransport(const QString &plugin, const QString &interfaceName, int bitRate, QObject *parent)
    : Transport(parent)
    , plugin(plugin)
    , interfaceName(interfaceName)
    , bitRate(bitRate)
{
}

void CanTransport::start()
{
    QString error;
    device = QCanBus::instance()->createDevice(plugin, interfaceName, &error);
    if (!device) {
        emit failed(QStringLiteral("cannot create CAN device %1 %2: %3").arg(plugin, interfaceName, error));
        return;
    }
    device->setParent(this);
    // A bit rate of zero or less leaves the plug-in's own setting.
    if (bitRate > 0)
        device->setConfigurationParameter(QCanBusDevice::BitRateKey, bitRate);
    connect(device, &QCanBusDevice::framesReceived, this, &CanTransport::readFrames);
    connect(device, &QCanBusDevice::stateChanged, this, [this](QCanBusDevice::CanBusDeviceState state) {
        onStateChanged(int(state));
    });
    connect(device, &QCanBusDevice::errorOccurred, this, [this] { emit note(device->errorString()); });
    // Connecting may finish later; ready comes from the state change, not from this call.
    if (!device->connectDevice())
        emit failed(QStringLiteral("cannot connect CAN device %1 %2: %3").arg(plugin, interfaceName, device->errorString()));
}

void CanTransport::onStateChanged(int state)
{
    // announced makes ready fire once; dropping to unconnected before that is not reported as a
    // failure.
    if (state == QCanBusDevice::ConnectedState && !announced) {
        announced = true;
        emit ready(QStringLiteral("can %1 %2").arg(plugin, interfaceName));
    } else if (state == QCanBusDevice::UnconnectedState && announced) {
        emit failed(QStringLiteral("CAN device %1 %2 disconnected").arg(plugin, interfaceName));
    }
}

void CanTransport::readFrames()
{
    while (device->framesAvailable() > 0) {
        const QCanBusFrame frame = device->readFrame();
        // Error and remote frames, and invalid ones, are skipped.
        if (frame.isValid() && frame.frameType() == QCanBusFrame::DataFrame)
            emit frameReceived(frame.frameId(), frame.payload());
    }
}

void CanTransport::sendFrame(const RadarOutput &frame)
{
    // Frames sent before start or while not connected are dropped without a note.
    if (!device || device->state() != QCanBusDevice::ConnectedState)
        return;
    QCanBusFrame out(frame.canId, frame.bytes);
    // 0x7FF goes out as a standard frame and 0x800 as an extended one.
    out.setExtendedFrameFormat(frame.canId > 0x7FF);
    if (!device->writeFrame(out))
        emit note(QStringLiteral("CAN write failed: ") + device->errorString());
}
