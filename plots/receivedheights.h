#ifndef RECEIVEDHEIGHTS_H
#define RECEIVEDHEIGHTS_H

#include <QtGlobal>

#include <optional>
#include <vector>

// Every height a window received, oldest first, as it came: not the 50 ms
// samples the curves are drawn from. Heights older than the retention (the
// window's storage time) leave as new ones come, and at most MaxHeights are
// kept, so a fast radar or many radars on the TCP server cannot grow it
// without bound. The heights sit in a ring that grows by doubling up to
// its bound and never shrinks, so adding a height allocates nothing once the
// ring holds what the retention keeps.
class ReceivedHeights
{
public:
    // 2000 s, the longest storage time, of ten radars at 100 heights/s each
    // would be 2,000,000; 200,000 (under 5 MB) keeps 2000 s of 100 heights/s.
    static constexpr int MaxHeights = 200000;

    struct Height
    {
        qint64 atMs = 0; // on the window's monotonic clock
        double metres = 0.0;
        qint16 validity = -1; // -1: the protocol has none
        qint8 channel = 1;    // 1: the radar on the link, 2: another TCP server radar
        qint8 device = -1;    // the radar's digit on the TCP server, -1: none
    };

    void add(const Height &height, qint64 retentionMs);

    int size() const { return m_count; }
    const Height &at(int index) const { return m_ring[wrap(m_head + index)]; } // 0 is the oldest

private:
    size_t wrap(int index) const;
    void grow();

    std::vector<Height> m_ring;
    int m_head = 0;
    int m_count = 0;
};

#endif // RECEIVEDHEIGHTS_H
