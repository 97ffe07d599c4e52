#ifndef HEIGHTSTALENESS_H
#define HEIGHTSTALENESS_H

#include <QtGlobal>

#include <array>

// Whether the newest height of a radar is still live. It goes stale once it is
// older than 2 s or than five of the radar's usual intervals between heights,
// whichever is longer, so a radar set to report every 3 s is not called stale
// between two reports. The usual interval is the median of the last eight
// intervals: one outage does not stretch it, and a radar whose period was
// changed is followed within a few heights.
//
// Times are milliseconds of the monotonic clock (clockMs()). Taking a height
// neither allocates nor sorts; the median is worked out when asked for.
class HeightStaleness
{
public:
    static constexpr qint64 MinimumAgeMs = 2000;
    static constexpr int UsualIntervals = 5;

    // Now on the monotonic clock every user of this class reads.
    static qint64 clockMs();

    void heightArrived(qint64 atMs);
    // No height any more (the link or the radar is gone).
    void forget();

    bool hasHeight() const { return received; }
    qint64 lastHeightAtMs() const { return lastAt; }
    // The age from which the newest height is stale.
    qint64 staleAgeMs() const;
    // False without a height: nothing is shown that could be stale.
    bool isStale(qint64 nowMs) const;

private:
    static constexpr int kKeptIntervals = 8;

    std::array<qint64, kKeptIntervals> intervals{};
    int intervalCount = 0;
    int nextInterval = 0;
    qint64 lastAt = 0;
    bool received = false;
};

#endif // HEIGHTSTALENESS_H
