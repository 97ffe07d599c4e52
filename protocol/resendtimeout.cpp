#include "resendtimeout.h"

#include <cmath>

void ResendTimeout::reset()
{
    measured = false;
    smoothed = 0.0;
    deviation = 0.0;
    sentAt = 0;
    resendCount = 0;
}

void ResendTimeout::frameSent(qint64 nowMs)
{
    sentAt = nowMs;
    resendCount = 0;
}

void ResendTimeout::frameResent(qint64 nowMs)
{
    sentAt = nowMs;
    ++resendCount;
}

void ResendTimeout::answered(qint64 nowMs)
{
    if (resendCount == 0)
        addReplyTime(nowMs - sentAt);
}

void ResendTimeout::addReplyTime(qint64 milliseconds)
{
    const double sample = double(qMax<qint64>(0, milliseconds));
    // RFC 6298: the first sample sets the mean and half of it as the deviation;
    // later ones move the deviation by a quarter and the mean by an eighth.
    if (!measured) {
        smoothed = sample;
        deviation = sample / 2.0;
        measured = true;
        return;
    }
    deviation = 0.75 * deviation + 0.25 * std::abs(smoothed - sample);
    smoothed = 0.875 * smoothed + 0.125 * sample;
}

int ResendTimeout::estimateMs() const
{
    if (!measured)
        return InitialMs;
    const double estimate = std::ceil(smoothed + 4.0 * deviation);
    return int(qBound(double(MinimumMs), estimate, double(MaximumMs)));
}

int ResendTimeout::timeoutMs() const
{
    qint64 wait = estimateMs();
    for (int doubling = 0; doubling < resendCount && wait < MaximumMs; ++doubling)
        wait *= 2;
    return int(qMin<qint64>(wait, MaximumMs));
}
