/*
 * Watches one plug-in device at a time and emits lost at most once per watch. watch records
 * whether the device is already connected and connects to its state and error signals. For
 * SocketCAN it also records the interface index and starts a poll that compares the current index
 * with it. declareLost releases the watch before emitting, so later signals from that device find
 * nothing to report.
 */
#include "canlinkwatch.h"

#include "caninterfaceprobe.h"

#include <QDebug>

CanLinkWatch::CanLinkWatch(QObject *parent)
    : QObject(parent)
    , probe(&CanInterfaceProbe::system())
{
    presencePoll.setInterval(PresencePollMs);
    connect(&presencePoll, &QTimer::timeout, this, &CanLinkWatch::checkInterface);
}

void CanLinkWatch::setProbe(const CanInterfaceProbe *newProbe)
{
    probe = newProbe;
}

void CanLinkWatch::watch(QCanBusDevice *watched, const QString &plugin, const QString &name)
{
    release();
    device = watched;
    interfaceName = name;
    // A device still connecting counts only once it reaches ConnectedState, so a failed open is
    // not reported as a lost link.
    wasConnected = watched->state() == QCanBusDevice::ConnectedState;
    connect(watched, &QCanBusDevice::stateChanged, this, &CanLinkWatch::onStateChanged);
    connect(watched, &QCanBusDevice::errorOccurred, this, &CanLinkWatch::onError);
    if (plugin == CanInterfaceProbe::SocketCanPlugin) {
        interfaceIndex = probe->interfaceIndex(name);
        presencePoll.start();
    }
}

void CanLinkWatch::release()
{
    presencePoll.stop();
    interfaceIndex = 0;
    // Drops only this watch's connections to the device.
    if (device)
        device->disconnect(this);
    device = nullptr;
}

void CanLinkWatch::onStateChanged(QCanBusDevice::CanBusDeviceState state)
{
    if (state == QCanBusDevice::ConnectedState)
        wasConnected = true;
    else if (wasConnected && state == QCanBusDevice::UnconnectedState)
        declareLost();
}

void CanLinkWatch::onError(QCanBusDevice::CanBusError error)
{
    if (error == QCanBusDevice::ConnectionError && wasConnected)
        declareLost();
    else
        checkInterface();
}

void CanLinkWatch::checkInterface()
{
    // An interface that was not there at the open is the plug-in's to report.
    if (!device || interfaceIndex == 0)
        return;
    if (probe->interfaceIndex(interfaceName) != interfaceIndex)
        declareLost();
}

void CanLinkWatch::declareLost()
{
    if (!device)
        return;
    qDebug() << "CAN link lost:" << interfaceName;
    release();
    emit lost();
}
