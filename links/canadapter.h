#ifndef CANADAPTER_H
#define CANADAPTER_H

#include "canadapterrecords.h"
#include "canbusrate.h"
#include "caninterfaceclaim.h"
#include "canlinkwatch.h"

#include <QMutex>
#include <QObject>
#include <QString>

#include <array>
#include <deque>
#include <memory>
#include <optional>

class QCanBusDevice;

// The "chuangxin" USB-CAN adapter, carried over a Qt CAN bus plug-in. It
// answers the nine calls of the adapter library with their arguments, records
// and results (1 = success, 0 = failure; send and receive return counts), so
// the CAN page drives any CAN interface Qt reaches as it would drive the
// vendor's adapter.
//
// Wiring: device index N, channel 0 is the interface "canN" of the "socketcan"
// plug-in; channel 1 has no bus behind it. The settings (organisation "KLV",
// application "Velmoro") choose another plug-in and other interface names,
// where "%1" stands for the device index; they are read on every open, and
// the open fails unless the plug-in lists every interface named. A
// channel without a bus initialises, starts and resets like a channel with
// no cable plugged in: it never receives and cannot send. An interface that
// this process has open already (see CanInterfaceClaim) is not opened again:
// the open fails and interfaceInUse() tells why. A started channel whose
// interface goes away emits busLost.
//
// Threads: the object lives in the GUI thread, where its plug-in devices
// deliver frames into a bounded queue per channel. receive() takes records
// out of that queue under a lock and never waits, so a poll thread may call
// it while the GUI thread sends. Every other call belongs to the GUI thread.
// Calls naming another device type or index than the open adapter, and any
// call on a closed adapter, return failure without touching anything.
class CanAdapter : public QObject
{
    Q_OBJECT

public:
    static constexpr quint32 DeviceType = 4;
    static constexpr quint32 DeviceCount = 4;
    static constexpr quint32 ChannelCount = 2;
    // Records waiting per channel; frames beyond are dropped until receive() makes room.
    static constexpr std::size_t QueueLimit = 2500;

    // Settings that wire the adapter to a plug-in.
    static const QString PluginKey;         // default "socketcan"
    static const QString Channel0Key;       // default "can%1"
    static const QString Channel1Key;       // default empty: no bus

    struct BitTiming
    {
        quint8 timing0;
        quint8 timing1;
    };
    // The adapter's two timing bytes for a bit rate in kbit/s; none for a rate it does not know.
    static std::optional<BitTiming> bitTiming(quint32 kbps);

    explicit CanAdapter(QObject *parent = nullptr);
    ~CanAdapter() override;

    // The last openDevice failed because an interface behind the adapter is open in this process.
    bool interfaceInUse() const { return lastOpenInUse; }
    // The rate the bus of a started channel runs at; none for a channel
    // without a bus or one not started.
    std::optional<CanBusRate> busRate(quint32 deviceType, quint32 deviceIndex, quint32 channel) const;

    quint32 openDevice(quint32 deviceType, quint32 deviceIndex, quint32 reserved);
    quint32 closeDevice(quint32 deviceType, quint32 deviceIndex);
    // Empties the channel's receive queue; called before initialisation.
    quint32 prepareChannel(quint32 deviceType, quint32 deviceIndex, quint32 channel);
    // Sets the plug-in's bit rate from the timing bytes. The adapter filters nothing and
    // knows only the normal mode, so it refuses other masks and modes.
    quint32 initChannel(quint32 deviceType, quint32 deviceIndex, quint32 channel, const VCI_INIT_RECORD *record);
    quint32 readBoardInfo(quint32 deviceType, quint32 deviceIndex, VCI_BOARD_INFO *info);
    // Puts an initialised channel on the bus; a channel without a bit rate cannot start.
    quint32 startChannel(quint32 deviceType, quint32 deviceIndex, quint32 channel);
    // Takes the channel off the bus and empties its queue; start it again to go on.
    quint32 resetChannel(quint32 deviceType, quint32 deviceIndex, quint32 channel);
    // Sends the records in order; returns how many went out.
    quint32 transmit(quint32 deviceType, quint32 deviceIndex, quint32 channel, const VCI_CAN_OBJ *records,
                     quint32 count);
    // Moves up to capacity waiting records into buffer; returns their number.
    // It never waits, whatever waitMs says: frames arrive on the GUI thread.
    quint32 receive(quint32 deviceType, quint32 deviceIndex, quint32 channel, VCI_CAN_OBJ *buffer,
                    quint32 capacity, qint32 waitMs);

signals:
    // A started channel's interface went away, or its plug-in ended the device.
    void busLost();

private:
    struct Channel
    {
        QCanBusDevice *device = nullptr; // null: no bus behind the channel
        QString interfaceName;
        std::unique_ptr<CanInterfaceClaim> claim;
        CanLinkWatch watch;
        bool initialised = false;        // has a bit rate; kept until the adapter closes
        quint32 bitRate = 0;             // the rate initialisation chose
        std::deque<VCI_CAN_OBJ> received; // guarded by lock
        bool overflowing = false;         // guarded by lock
    };

    bool isOpenAs(quint32 deviceType, quint32 deviceIndex) const;
    bool isUsableChannel(quint32 deviceType, quint32 deviceIndex, quint32 channel) const;
    void takeFrames(quint32 channel);
    void clearQueue(quint32 channel);
    void releaseDevices();

    QString plugin;
    bool lastOpenInUse = false;
    // Written only by the GUI thread; read under the lock by receive().
    bool open = false;
    quint32 openIndex = 0;
    std::array<Channel, ChannelCount> channels;
    mutable QMutex lock;
};

#endif // CANADAPTER_H
