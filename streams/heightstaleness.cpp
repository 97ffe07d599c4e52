/*
 * Records the time of each height and keeps the gaps between heights in an eight-slot ring,
 * overwriting the oldest first. The median of the kept gaps and the stale age are worked out only
 * when asked for.
 */
#include "heightstaleness.h"

#include <QElapsedTimer>

#include <algorithm>

qint64 HeightStaleness::clockMs()
{
    QElapsedTimer clock;
    clock.start();
    return clock.msecsSinceReference();
}

void HeightStaleness::heightArrived(qint64 atMs)
{
    if (received) {
        // A gap exists only from the second height on. A clock that went back counts as a zero
        // gap, not a negative one.
        intervals[size_t(nextInterval)] = std::max<qint64>(0, atMs - lastAt);
        nextInterval = (nextInterval + 1) % kKeptIntervals;
        intervalCount = std::min(intervalCount + 1, kKeptIntervals);
    }
    lastAt = atMs;
    received = true;
}

void HeightStaleness::forget()
{
    *this = HeightStaleness();
}

qint64 HeightStaleness::staleAgeMs() const
{
    if (intervalCount == 0)
        return MinimumAgeMs;
    std::array<qint64, kKeptIntervals> sorted = intervals;
    const auto end = sorted.begin() + intervalCount;
    // With an even count this picks the upper of the two middle gaps. For gaps 100 and 300 it
    // picks 300, and 5 × 300 = 1500 stays under the 2000 minimum.
    const auto middle = sorted.begin() + intervalCount / 2;
    std::nth_element(sorted.begin(), middle, end);
    return std::max(MinimumAgeMs, UsualIntervals * *middle);
}

bool HeightStaleness::isStale(qint64 nowMs) const
{
    return received && nowMs - lastAt > staleAgeMs();
}
