/*
 * Wraps the "chuangxin" adapter's calls for the CAN page and runs its poll loop. openDevice stores
 * the type, index and bit rate that every later call passes to the adapter. The poll thread reads
 * each channel into a buffer it owns and copies each non-empty batch out through getProtocolData.
 * Between reads it pauses on a condition variable that requestStop wakes early. stopPolling joins
 * the thread, which the destructor relies on before the adapter member is destroyed.
 */
#include "canthread.h"

#include <QDebug>

#include <chrono>
#include <cstring>
#include <vector>

namespace {
constexpr std::chrono::milliseconds kPollPause(30);
// Frames from the radar pass whatever their identifier: acceptance code and
// an all-"don't care" mask, one filter, normal mode.
constexpr quint32 kAcceptanceCode = 0x80000008;
constexpr quint32 kAcceptanceMask = 0xFFFFFFFF;
constexpr quint8 kFilter = 1;
constexpr quint8 kNormalMode = 0;
}

CANThread::CANThread(QObject *parent)
    : QThread(parent)
{
    qRegisterMetaType<QVector<VCI_CAN_OBJ>>();
    connect(&adapter, &CanAdapter::busLost, this, &CANThread::busLost);
}

CANThread::~CANThread()
{
    stopPolling();
}

bool CANThread::openDevice(quint32 type, quint32 index, quint32 kbps)
{
    // These are stored before the open is tried, so resetChannels and closeDevice act on this
    // identity even when the open fails.
    hasIdentity = true;
    devType = type;
    devIndex = index;
    baudKbps = kbps;
    if (adapter.openDevice(devType, devIndex, 0) != 1)
        return false;
    qDebug() << "open success";
    return true;
}

bool CANThread::initChannels()
{
    adapter.prepareChannel(devType, devIndex, 0);
    adapter.prepareChannel(devType, devIndex, 1);
    // An unsupported rate fails here, after both channels were prepared but before either is
    // initialised.
    const std::optional<CanAdapter::BitTiming> timing = CanAdapter::bitTiming(baudKbps);
    if (!timing)
        return false;
    VCI_INIT_RECORD record{};
    record.accCode = kAcceptanceCode;
    record.accMask = kAcceptanceMask;
    record.filter = kFilter;
    record.mode = kNormalMode;
    record.timing0 = timing->timing0;
    record.timing1 = timing->timing1;
    // Only channel 1's result decides here; a channel 0 that cannot work
    // shows when the channels are started.
    adapter.initChannel(devType, devIndex, 0, &record);
    if (adapter.initChannel(devType, devIndex, 1, &record) != 1)
        return false;
    qDebug() << "init success";
    VCI_BOARD_INFO info{};
    if (adapter.readBoardInfo(devType, devIndex, &info) != 1)
        return false;
    emit boardInfo(info);
    return true;
}

bool CANThread::forBothChannels(quint32 (CanAdapter::*call)(quint32, quint32, quint32), const char *action)
{
    for (uint channel = 0; channel < CanAdapter::ChannelCount; ++channel) {
        // Stops at the first channel whose call does not return 1; channels already done stay as
        // they are.
        if ((adapter.*call)(devType, devIndex, channel) != 1) {
            qDebug() << action << channel << "fail.";
            return false;
        }
        qDebug() << action << channel << "success.";
    }
    return true;
}

bool CANThread::startChannels()
{
    return forBothChannels(&CanAdapter::startChannel, "start");
}

bool CANThread::resetChannels()
{
    if (!hasIdentity)
        return false;
    return forBothChannels(&CanAdapter::resetChannel, "reset");
}

bool CANThread::closeDevice()
{
    return adapter.closeDevice(devType, devIndex) == 1;
}

bool CANThread::transmit(quint32 channel, quint32 id, bool remote, bool extended, const QByteArray &data)
{
    // Longer payloads are refused rather than truncated; shorter ones leave the rest of data
    // zeroed.
    if (data.size() > MaxPayload)
        return false;
    VCI_CAN_OBJ record{};
    record.id = id;
    record.remoteFlag = remote ? 1 : 0;
    record.extendedFlag = extended ? 1 : 0;
    record.dataLen = quint8(data.size());
    std::memcpy(record.data, data.constData(), std::size_t(data.size()));
    // Any nonzero result counts as sent.
    return adapter.transmit(devType, devIndex, channel, &record, 1) != 0;
}

void CANThread::startPolling()
{
    stopFlag = false;
    start(QThread::TimeCriticalPriority);
}

void CANThread::requestStop()
{
    {
        std::lock_guard<std::mutex> guard(pauseMutex);
        // Set under the mutex so the waiting loop cannot miss it between checking the predicate
        // and going to sleep.
        stopFlag = true;
    }
    pauseWake.notify_all();
}

void CANThread::stopPolling()
{
    requestStop();
    wait();
}

QVector<VCI_CAN_OBJ> CANThread::receivedBatch(const VCI_CAN_OBJ *buffer, quint32 result, quint32 capacity)
{
    // For example, a result of 3 copies buffer[0] to buffer[2]; 0, or anything above 2500, gives
    // an empty batch.
    if (result == 0 || result > capacity)
        return {};
    return QVector<VCI_CAN_OBJ>(buffer, buffer + result);
}

void CANThread::run()
{
    // Allocated once per run and reused by every receive call.
    std::vector<VCI_CAN_OBJ> buffer(ReceiveCapacity);
    while (!stopFlag) {
        for (uint channel = 0; channel < CanAdapter::ChannelCount; ++channel) {
            const quint32 result = adapter.receive(devType, devIndex, channel, buffer.data(), ReceiveCapacity, 0);
            const QVector<VCI_CAN_OBJ> batch = receivedBatch(buffer.data(), result, ReceiveCapacity);
            if (!batch.isEmpty())
                emit getProtocolData(batch, channel);
        }
        std::unique_lock<std::mutex> pause(pauseMutex);
        // Sleeps up to 30 ms, returning at once when stopFlag is set.
        pauseWake.wait_for(pause, kPollPause, [this] { return stopFlag.load(); });
    }
}
