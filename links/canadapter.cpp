/*
 * Maps the adapter library's call set onto Qt CAN bus plug-in devices, with one device for each
 * channel that has an interface behind it. openDevice reads the plug-in and the interface patterns
 * from the settings, then claims and creates each device and marks the adapter open. initChannel
 * turns the two timing bytes into a bit rate through kTimings, startChannel connects the device
 * and starts its link watch, and resetChannel and closeDevice undo these steps. Frames arrive
 * through framesReceived on the object's thread, become records and go into the channel's bounded
 * queue, which receive() drains under the mutex. The calls must come in the order open, init,
 * start, and transmit needs a connected device.
 */
#include "canadapter.h"

#include <QCanBus>
#include <QCanBusDevice>
#include <QCanBusFrame>
#include <QDebug>
#include <QMutexLocker>
#include <QSettings>

#include "appsettings.h"
#include "caninterfaceprobe.h"

#include <algorithm>
#include <cstring>
#include <vector>

const QString CanAdapter::PluginKey = QStringLiteral("CanAdapter/Plugin");
const QString CanAdapter::Channel0Key = QStringLiteral("CanAdapter/Channel0");
const QString CanAdapter::Channel1Key = QStringLiteral("CanAdapter/Channel1");

namespace {

// The most data a record carries, taken from the size of its data array, so the bound follows the
// record layout.
constexpr std::size_t kMaxDataLen = sizeof(VCI_CAN_OBJ::data);
// The acceptance mask whose every bit is "don't care": all frames pass.
constexpr quint32 kAcceptAllMask = 0xFFFFFFFF;
// The only mode initChannel accepts; any other value makes it return 0.
constexpr quint8 kNormalMode = 0;

// Pairs a rate in kbit/s with its two timing bytes; bitTiming and kbpsForTiming scan the same
// table, so each one undoes the other.
struct TimingEntry
{
    quint32 kbps;
    CanAdapter::BitTiming timing;
};

// The adapter's bus-timing register values (timing 0, timing 1) per bit rate.
constexpr TimingEntry kTimings[] = {
    { 10, { 0x31, 0x1C } },   { 20, { 0x18, 0x1C } },  { 33, { 0x09, 0x6F } },  { 40, { 0x87, 0xFF } },
    { 50, { 0x09, 0x1C } },   { 66, { 0x04, 0x6F } },  { 80, { 0x83, 0xFF } },  { 83, { 0x03, 0x6F } },
    { 100, { 0x04, 0x1C } },  { 125, { 0x03, 0x1C } }, { 200, { 0x81, 0xFA } }, { 250, { 0x01, 0x1C } },
    { 400, { 0x80, 0xFA } },  { 500, { 0x00, 0x1C } }, { 666, { 0x80, 0xB6 } }, { 800, { 0x00, 0x16 } },
    { 1000, { 0x00, 0x14 } },
};

// Connected or on the way there; a device closing or closed cannot be disconnected.
bool isOnBus(const QCanBusDevice *device)
{
    return device->state() == QCanBusDevice::ConnectingState || device->state() == QCanBusDevice::ConnectedState;
}

// The first rate whose two bytes both match; a pair that is not in the table gives none, and
// initChannel then refuses the record.
std::optional<quint32> kbpsForTiming(quint8 timing0, quint8 timing1)
{
    for (const TimingEntry &entry : kTimings) {
        if (entry.timing.timing0 == timing0 && entry.timing.timing1 == timing1)
            return entry.kbps;
    }
    return std::nullopt;
}

// A record to send as the plug-in's frame; none when the record cannot be one.
std::optional<QCanBusFrame> frameFromRecord(const VCI_CAN_OBJ &record)
{
    // A length above the data array would read past it, so such a record is refused before any
    // field is used, and transmit stops at it.
    if (record.dataLen > kMaxDataLen)
        return std::nullopt;
    QCanBusFrame frame;
    frame.setFrameId(record.id);
    frame.setExtendedFrameFormat(record.extendedFlag != 0);
    if (record.remoteFlag != 0) {
        // A remote frame carries no data; its length is the length it asks for.
        frame.setFrameType(QCanBusFrame::RemoteRequestFrame);
        // Zero bytes give the payload the asked length: a remote record of length 3 becomes a
        // remote frame with a three-byte payload of zeros.
        frame.setPayload(QByteArray(record.dataLen, '\0'));
    } else {
        frame.setPayload(QByteArray(reinterpret_cast<const char *>(record.data), record.dataLen));
    }
    // Qt's validity check covers the identifier against the chosen format and the frame type, so a
    // standard frame with an identifier wider than 11 bits is refused here.
    if (!frame.isValid())
        return std::nullopt;
    return frame;
}

// A frame from the plug-in as the adapter stores it; error frames and frames
// longer than a record holds are not records.
std::optional<VCI_CAN_OBJ> recordFromFrame(const QCanBusFrame &frame)
{
    const bool remote = frame.frameType() == QCanBusFrame::RemoteRequestFrame;
    // Only data and remote frames pass; invalid frames, error frames and any other type give none,
    // and takeFrames skips them.
    if (!frame.isValid() || (!remote && frame.frameType() != QCanBusFrame::DataFrame))
        return std::nullopt;
    const QByteArray payload = frame.payload();
    // A frame with more than eight bytes cannot fit a record, so it is dropped whole rather than
    // cut.
    if (std::size_t(payload.size()) > kMaxDataLen)
        return std::nullopt;
    // Value-initialised, so the time stamp, time flag and reserved bytes are zero; a remote record
    // keeps its data zeroed and only sets the length.
    VCI_CAN_OBJ record{};
    record.id = frame.frameId();
    record.remoteFlag = remote ? 1 : 0;
    record.extendedFlag = frame.hasExtendedFrameFormat() ? 1 : 0;
    record.dataLen = quint8(payload.size());
    if (!remote)
        std::memcpy(record.data, payload.constData(), std::size_t(payload.size()));
    return record;
}

} // namespace

// A linear scan of the table: 500 finds the 500 entry, and a rate the table does not list, such as
// 300, gives none.
std::optional<CanAdapter::BitTiming> CanAdapter::bitTiming(quint32 kbps)
{
    for (const TimingEntry &entry : kTimings) {
        if (entry.kbps == kbps)
            return entry.timing;
    }
    return std::nullopt;
}

CanAdapter::CanAdapter(QObject *parent)
    : QObject(parent)
{
    // Every channel's watch reports through the one busLost signal, so a listener is not told
    // which channel went away.
    for (Channel &channel : channels)
        connect(&channel.watch, &CanLinkWatch::lost, this, &CanAdapter::busLost);
}

CanAdapter::~CanAdapter()
{
    // Takes any device still on the bus off it and drops the interface claims before the object
    // goes.
    releaseDevices();
}

bool CanAdapter::isOpenAs(quint32 deviceType, quint32 deviceIndex) const
{
    // True only after a successful open, and only for the type and index that opened.
    return open && deviceType == DeviceType && deviceIndex == openIndex;
}

bool CanAdapter::isUsableChannel(quint32 deviceType, quint32 deviceIndex, quint32 channel) const
{
    // A channel without a bus still counts as usable; channel 2 or higher fails even on an open
    // adapter.
    return isOpenAs(deviceType, deviceIndex) && channel < ChannelCount;
}

// Succeeds only from the closed state: a second open, even with the same index, returns 0 and
// leaves the first open as it is.
quint32 CanAdapter::openDevice(quint32 deviceType, quint32 deviceIndex, quint32 reserved)
{
    Q_UNUSED(reserved)
    lastOpenInUse = false;
    // Device indices run from 0 to DeviceCount - 1, so index 4 fails.
    if (open || deviceType != DeviceType || deviceIndex >= DeviceCount)
        return 0;

    const QSettings settings(AppSettings::organisation(), AppSettings::application());
    plugin = settings.value(PluginKey, CanInterfaceProbe::SocketCanPlugin).toString();
    // Channel 1 has no default pattern, so by default the loop below skips it and it gets no
    // device.
    const QString patterns[ChannelCount] = { settings.value(Channel0Key, QStringLiteral("can%1")).toString(),
                                             settings.value(Channel1Key).toString() };

    // The adapter is there when the plug-in lists the interfaces behind it
    // (plug-ins create devices for interfaces that do not exist).
    QString errorString;
    QStringList listed;
    // The list is fetched once for both channels; if the query fails the list is empty, and every
    // named interface then fails the open.
    for (const QCanBusDeviceInfo &info : QCanBus::instance()->availableDevices(plugin, &errorString))
        listed << info.name();
    bool anyBus = false;
    for (quint32 channel = 0; channel < ChannelCount; ++channel) {
        if (patterns[channel].isEmpty())
            continue;
        QString interfaceName = patterns[channel];
        // Example: the pattern "can%1" with device index 2 names the interface can2; a pattern
        // without %1 names the same interface for every index.
        interfaceName.replace(QLatin1String("%1"), QString::number(deviceIndex));
        std::unique_ptr<CanInterfaceClaim> claim = CanInterfaceClaim::take(plugin, interfaceName);
        // Each failure releases the devices and claims already made for earlier channels, so no
        // half-open adapter is left behind.
        if (!claim) {
            qDebug() << "CAN adapter: interface" << interfaceName << "on" << plugin << "is already open";
            lastOpenInUse = true;
            releaseDevices();
            return 0;
        }
        QCanBusDevice *device = listed.contains(interfaceName)
            ? QCanBus::instance()->createDevice(plugin, interfaceName, &errorString)
            : nullptr;
        if (!device) {
            qDebug() << "CAN adapter: no interface" << interfaceName << "on" << plugin << errorString;
            releaseDevices();
            return 0;
        }
        // Parented to the adapter so it goes with it; the lambda captures the channel number, so
        // each device's frames reach its own queue.
        device->setParent(this);
        connect(device, &QCanBusDevice::framesReceived, this, [this, channel] { takeFrames(channel); });
        connect(device, &QCanBusDevice::errorOccurred, this, [device, channel] {
            qDebug() << "CAN adapter channel" << channel << device->errorString();
        });
        channels[channel].device = device;
        channels[channel].interfaceName = interfaceName;
        channels[channel].claim = std::move(claim);
        anyBus = true;
    }
    // With both patterns empty no device exists and the open fails; there is nothing to release.
    if (!anyBus)
        return 0;
    // open is set last and under the lock, because receive() checks it from the poll thread under
    // the same lock.
    QMutexLocker locker(&lock);
    open = true;
    openIndex = deviceIndex;
    return 1;
}

quint32 CanAdapter::closeDevice(quint32 deviceType, quint32 deviceIndex)
{
    if (!isOpenAs(deviceType, deviceIndex))
        return 0;
    {
        // open is cleared under the lock before the devices go, so a receive() running at the same
        // time fails instead of reading queues that are being cleared.
        QMutexLocker locker(&lock);
        open = false;
    }
    releaseDevices();
    return 1;
}

void CanAdapter::releaseDevices()
{
    // Order per channel: the watch is released first so that taking the device off the bus does
    // not raise busLost, then the claim goes, the device's signals are cut, and the device is
    // disconnected and deleted later. Clearing initialised means the next open needs initChannel
    // again. Each failed open runs this too, when some channels may have no device.
    for (quint32 channel = 0; channel < ChannelCount; ++channel) {
        Channel &entry = channels[channel];
        entry.watch.release();
        entry.claim.reset();
        if (entry.device) {
            // Cutting the signals first keeps a late framesReceived from running takeFrames on a
            // channel whose device pointer is about to be null.
            entry.device->disconnect(this);
            if (isOnBus(entry.device))
                entry.device->disconnectDevice();
            entry.device->deleteLater();
            entry.device = nullptr;
        }
        entry.initialised = false;
        clearQueue(channel);
    }
}

quint32 CanAdapter::prepareChannel(quint32 deviceType, quint32 deviceIndex, quint32 channel)
{
    if (!isUsableChannel(deviceType, deviceIndex, channel))
        return 0;
    // Only the queue is emptied; the bit rate and the bus state stay as they are.
    clearQueue(channel);
    return 1;
}

quint32 CanAdapter::initChannel(quint32 deviceType, quint32 deviceIndex, quint32 channel,
                                const VCI_INIT_RECORD *record)
{
    // All checks come before any change: an unknown timing pair, a mask other than accept-all or a
    // mode other than normal leaves the channel untouched. accCode and filter are not read.
    if (!record || !isUsableChannel(deviceType, deviceIndex, channel))
        return 0;
    const std::optional<quint32> kbps = kbpsForTiming(record->timing0, record->timing1);
    if (!kbps || record->accMask != kAcceptAllMask || record->mode != kNormalMode)
        return 0;
    Channel &entry = channels[channel];
    // The bit rate can only change while the channel is off the bus.
    if (entry.device && isOnBus(entry.device))
        return 0;
    // Example: the timing bytes of the 500 entry give kbps 500 and bitRate 500000, in the bit/s
    // unit that BitRateKey takes.
    entry.bitRate = *kbps * 1000;
    // A channel without a bus still records the rate and counts as initialised, so it can start.
    if (entry.device)
        entry.device->setConfigurationParameter(QCanBusDevice::BitRateKey, quint64(entry.bitRate));
    entry.initialised = true;
    return 1;
}

quint32 CanAdapter::readBoardInfo(quint32 deviceType, quint32 deviceIndex, VCI_BOARD_INFO *info)
{
    if (!info || !isOpenAs(deviceType, deviceIndex))
        return 0;
    // A plug-in tells nothing about the hardware behind it: versions and
    // interrupt stay 0.
    *info = VCI_BOARD_INFO{};
    // Only can_Num is filled, with ChannelCount, so the count includes a channel that has no bus.
    info->can_Num = ChannelCount;
    return 1;
}

quint32 CanAdapter::startChannel(quint32 deviceType, quint32 deviceIndex, quint32 channel)
{
    if (!isUsableChannel(deviceType, deviceIndex, channel))
        return 0;
    // initialised outlives resetChannel, so a reset channel starts again without a new
    // initChannel.
    if (!channels[channel].initialised)
        return 0;
    Channel &entry = channels[channel];
    // A channel without a bus, or one already connecting or connected, returns 1 without doing
    // anything, so a second start also reports success.
    if (!entry.device || isOnBus(entry.device))
        return 1;
    if (!entry.device->connectDevice())
        return 0;
    // The watch starts only after connectDevice succeeded, so a start that fails does not arm
    // busLost.
    entry.watch.watch(entry.device, plugin, entry.interfaceName);
    return 1;
}

quint32 CanAdapter::resetChannel(quint32 deviceType, quint32 deviceIndex, quint32 channel)
{
    if (!isUsableChannel(deviceType, deviceIndex, channel))
        return 0;
    Channel &entry = channels[channel];
    // The watch is released before the disconnect, so this requested stop does not emit busLost;
    // the queue is emptied afterwards so no frame from the earlier session stays.
    entry.watch.release();
    if (entry.device && isOnBus(entry.device))
        entry.device->disconnectDevice();
    clearQueue(channel);
    return 1;
}

std::optional<CanBusRate> CanAdapter::busRate(quint32 deviceType, quint32 deviceIndex, quint32 channel) const
{
    if (!isUsableChannel(deviceType, deviceIndex, channel))
        return std::nullopt;
    const Channel &entry = channels[channel];
    if (!entry.device || !isOnBus(entry.device))
        return std::nullopt;
    // For SocketCAN afterOpen asks the system for the rate; for other plug-ins it compares the
    // BitRateKey the device kept with the rate initChannel chose.
    return CanBusRate::afterOpen(plugin, entry.interfaceName,
                                 entry.device->configurationParameter(QCanBusDevice::BitRateKey), entry.bitRate,
                                 CanInterfaceProbe::system());
}

quint32 CanAdapter::transmit(quint32 deviceType, quint32 deviceIndex, quint32 channel, const VCI_CAN_OBJ *records,
                             quint32 count)
{
    if (!records || !isUsableChannel(deviceType, deviceIndex, channel))
        return 0;
    QCanBusDevice *device = channels[channel].device;
    // Only a fully connected device sends; a channel without a bus or one still connecting returns
    // 0.
    if (!device || device->state() != QCanBusDevice::ConnectedState)
        return 0;
    quint32 sent = 0;
    // Stops at the first record that cannot become a frame or that the device refuses, and the
    // records after it are not tried. Example: five records where the third claims nine bytes of
    // data returns 2.
    for (; sent < count; ++sent) {
        const std::optional<QCanBusFrame> frame = frameFromRecord(records[sent]);
        if (!frame || !device->writeFrame(*frame))
            break;
    }
    return sent;
}

quint32 CanAdapter::receive(quint32 deviceType, quint32 deviceIndex, quint32 channel, VCI_CAN_OBJ *buffer,
                            quint32 capacity, qint32 waitMs)
{
    Q_UNUSED(waitMs)
    QMutexLocker locker(&lock);
    if (!buffer || !isUsableChannel(deviceType, deviceIndex, channel))
        return 0;
    std::deque<VCI_CAN_OBJ> &queue = channels[channel].received;
    // Example: with capacity 100 and 30 waiting, all 30 are copied and the queue is empty; with
    // 250 waiting, the 100 oldest are copied and 150 stay.
    const std::size_t taken = std::min<std::size_t>(capacity, queue.size());
    std::copy_n(queue.begin(), taken, buffer);
    queue.erase(queue.begin(), queue.begin() + std::ptrdiff_t(taken));
    return quint32(taken);
}

void CanAdapter::takeFrames(quint32 channel)
{
    QCanBusDevice *device = channels[channel].device;
    if (!device)
        return;
    // Frames are read and converted outside the lock, which is held only for the append so that
    // receive() waits as little as possible. Every available frame is read even when the queue is
    // full, so the device's own buffer is emptied; frames that give no record are skipped.
    std::vector<VCI_CAN_OBJ> records;
    while (device->framesAvailable() > 0) {
        if (const std::optional<VCI_CAN_OBJ> record = recordFromFrame(device->readFrame()))
            records.push_back(*record);
    }
    QMutexLocker locker(&lock);
    Channel &entry = channels[channel];
    // Example: with 2498 queued and five new records, room is 2, the first two are kept and three
    // are dropped.
    const std::size_t room = QueueLimit - std::min(QueueLimit, entry.received.size());
    const std::size_t kept = std::min(room, records.size());
    entry.received.insert(entry.received.end(), records.begin(), records.begin() + std::ptrdiff_t(kept));
    // Logged only at the first drop of a run: overflowing stays true while batches keep losing
    // frames and turns false once a batch fits.
    if (kept < records.size() && !entry.overflowing)
        qDebug() << "CAN adapter channel" << channel << "receive queue full, frames dropped";
    entry.overflowing = kept < records.size();
}

void CanAdapter::clearQueue(quint32 channel)
{
    QMutexLocker locker(&lock);
    channels[channel].received.clear();
    // Resetting overflowing lets the next drop be logged again.
    channels[channel].overflowing = false;
}
