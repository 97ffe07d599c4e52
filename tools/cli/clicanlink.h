#ifndef CLICANLINK_H
#define CLICANLINK_H

#include "clilink.h"

#include <QCanBusDevice>

#include <memory>

// A CAN interface reached through a Qt CAN bus plug-in (socketcan, peakcan,
// virtualcan ...), with the bit rate the interface already has.
class CliCanLink : public CliLink
{
    Q_OBJECT

public:
    CliCanLink(const QString &plugin, const QString &interfaceName, QObject *parent = nullptr);
    ~CliCanLink() override;

    LinkKind kind() const override { return LinkKind::Can; }
    QString name() const override { return plugin + QLatin1Char(':') + interfaceName; }
    void open() override;
    void sendCanFrame(const QCanBusFrame &frame) override;

protected:
    qint64 queuedWrites() const override { return device ? device->framesToWrite() : 0; }

private:
    QString plugin;
    QString interfaceName;
    std::unique_ptr<QCanBusDevice> device;
    bool wasConnected = false;
};

#endif // CLICANLINK_H
