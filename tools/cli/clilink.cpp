/*
 * Base link behaviour: the senders and rate switches do nothing unless a subclass overrides them,
 * and whenWritten() calls its callback once, either when the write queue is empty or when a
 * one-second timer ends.
 */
#include "clilink.h"

#include <utility>

namespace {
constexpr int kDrainLimitMs = 1000;
} // namespace

CliLink::CliLink(QObject *parent)
    : ByteLink(parent)
{
    drainLimit.setSingleShot(true);
    connect(&drainLimit, &QTimer::timeout, this, [this] {
        if (auto done = std::exchange(drained, nullptr))
            done();
    });
}

void CliLink::sendBytes(const QByteArray &bytes)
{
    Q_UNUSED(bytes)
}

void CliLink::sendCanFrame(const QCanBusFrame &frame)
{
    Q_UNUSED(frame)
}

void CliLink::switchToRate(qint32 baud)
{
    Q_UNUSED(baud)
}

void CliLink::restoreRate()
{
}

void CliLink::whenWritten(std::function<void()> done)
{
    // A second whenWritten() replaces a callback still pending. Checking at once covers a queue
    // that is already empty.
    drained = std::move(done);
    drainLimit.start(kDrainLimitMs);
    writeProgressed();
}

void CliLink::writeProgressed()
{
    if (!drained || queuedWrites() > 0)
        return;
    drainLimit.stop();
    std::exchange(drained, nullptr)();
}
