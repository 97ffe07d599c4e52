/*
 * Keeps every received height in a ring buffer. add first drops heights that are more than the
 * retention older than the new one, then grows the ring or, once it holds MaxHeights, drops the
 * oldest height. It then writes the new height one slot past the newest.
 */
#include "receivedheights.h"

#include <algorithm>

void ReceivedHeights::add(const Height &height, qint64 retentionMs)
{
    // Age is measured against the incoming height's time, not the newest stored one, so heights
    // arriving out of order are kept until a later one ages them out.
    while (m_count > 0 && height.atMs - at(0).atMs > retentionMs) {
        m_head = int(wrap(m_head + 1));
        --m_count;
    }
    if (m_count == int(m_ring.size()))
        grow();
    // grow returns without change once the ring already holds MaxHeights, so the count is still
    // equal to the size here and the oldest height must go.
    if (m_count == int(m_ring.size())) { // at the bound: the oldest makes room
        m_head = int(wrap(m_head + 1));
        --m_count;
    }
    m_ring[wrap(m_head + m_count)] = height;
    ++m_count;
}

size_t ReceivedHeights::wrap(int index) const
{
    const int capacity = int(m_ring.size());
    // One subtraction is enough because callers pass m_head + index, with m_head below the
    // capacity and index at most m_count, so the sum stays under twice the capacity.
    return size_t(index >= capacity ? index - capacity : index);
}

void ReceivedHeights::grow()
{
    // Growth starts at 1024 and doubles, e.g. 131072 becomes 200000 at the bound; after that,
    // capacity equals size.
    const size_t capacity = std::min<size_t>(std::max<size_t>(m_ring.size() * 2, 1024), MaxHeights);
    if (capacity == m_ring.size())
        return;
    std::vector<Height> larger(capacity);
    // The copy unrolls the ring oldest first, which is why m_head returns to 0.
    for (int i = 0; i < m_count; ++i)
        larger[size_t(i)] = at(i);
    m_ring.swap(larger);
    m_head = 0;
}
