#ifndef CANTHREAD_H
#define CANTHREAD_H

#include "canadapter.h"
#include "canadapterrecords.h"

#include <QByteArray>
#include <QThread>
#include <QVector>

#include <atomic>
#include <condition_variable>
#include <mutex>

// Drives the "chuangxin" adapter for the CAN page. Every operation except the
// poll loop runs on the GUI thread. The poll loop reads both channels about
// every 30 ms and hands each batch to the GUI thread as a copy of its own, so
// the next read never overwrites records the page has not handled yet. The
// poll thread shares nothing with the GUI thread but the stop flag (and the
// adapter's receive call, which is thread-safe).
class CANThread : public QThread
{
    Q_OBJECT

public:
    static constexpr quint32 ReceiveCapacity = 2500;
    static constexpr int MaxPayload = int(sizeof(VCI_CAN_OBJ::data));

    explicit CANThread(QObject *parent = nullptr);
    // Stops and joins the poll loop before the adapter goes.
    ~CANThread() override;

    // Stores the adapter's identity for every later call and opens it.
    bool openDevice(quint32 type, quint32 index, quint32 kbps);
    // Initialises both channels for the stored bit rate and reads the board
    // record (emitted as boardInfo); false when channel 1 or the board record fails.
    bool initChannels();
    bool startChannels();
    // False without calling the adapter before the first openDevice.
    bool resetChannels();
    bool closeDevice();
    // The last openDevice failed because an interface behind the adapter is open in this process.
    bool interfaceInUse() const { return adapter.interfaceInUse(); }
    // The rate channel 0's bus runs at once started; none without a bus there.
    std::optional<CanBusRate> busRate() const { return adapter.busRate(devType, devIndex, 0); }
    // Sends one standard or extended, data or remote frame of at most MaxPayload bytes.
    bool transmit(quint32 channel, quint32 id, bool remote, bool extended, const QByteArray &data);

    // Runs the poll loop at time-critical priority.
    void startPolling();
    // Asks the poll loop to end; it ends within one cycle.
    void requestStop();
    // Ends the poll loop and waits for it, so the adapter is no longer read.
    void stopPolling();
    bool isPolling() const { return !stopFlag; }

    // The records of one receive call: none when the adapter stored nothing,
    // or when its result is above the capacity (then it is not a count).
    static QVector<VCI_CAN_OBJ> receivedBatch(const VCI_CAN_OBJ *buffer, quint32 result, quint32 capacity);

signals:
    void getProtocolData(QVector<VCI_CAN_OBJ> records, uint channel);
    void boardInfo(VCI_BOARD_INFO vbi);
    // A started channel's bus went away (GUI thread).
    void busLost();

protected:
    void run() override;

private:
    bool forBothChannels(quint32 (CanAdapter::*call)(quint32, quint32, quint32), const char *action);

    CanAdapter adapter;
    bool hasIdentity = false;
    quint32 devType = 0;
    quint32 devIndex = 0;
    quint32 baudKbps = 0;

    // True while no poll loop runs; cleared before the loop starts, so a stop
    // asked right after the start is never lost.
    std::atomic<bool> stopFlag{ true };
    // Wakes the loop's pause when a stop is asked.
    std::mutex pauseMutex;
    std::condition_variable pauseWake;
};

#endif // CANTHREAD_H
