/*
 * Stores the history in a ring: m_head is the slot of the oldest value and m_count how many follow
 * it. The ring only grows, by doubling, so trims and drops never free memory.
 */
#include "boundedhistory.h"

#include <cmath>
#include <limits>

#include <algorithm>

// A capacity of at least 1 lets grow() double the ring.
BoundedHistory::BoundedHistory(int capacity)
    : m_ring(static_cast<size_t>(std::max(capacity, 1)))
{
}

void BoundedHistory::put(double value, int limit)
{
    // The ring keeps its memory, and only the indices reset.
    if (limit <= 0) {
        m_head = 0;
        m_count = 0;
        return;
    }
    if (m_count < limit)
        append(value);
    if (m_count == limit) {
        dropOldest(1);
        append(value);
    }
    if (m_count > limit) {
        dropOldest(2);
        append(value);
    }
}

// Gaps (NaN) are skipped: a plain max_element would order them arbitrarily.
double BoundedHistory::max() const
{
    // A NaN compares false with anything, so gaps never replace the running largest. If it stays
    // at minus infinity there was no number at all.
    double largest = -std::numeric_limits<double>::infinity();
    for (int i = 0; i < m_count; ++i) {
        const double value = at(i);
        if (value > largest)
            largest = value;
    }
    return std::isinf(largest) && largest < 0 ? 0.0 : largest;
}

void BoundedHistory::writeTo(QCPGraphDataContainer &data) const
{
    // Trimming must not hand memory back: the history grows again next tick.
    data.setAutoSqueeze(false);
    // Keys are whole numbers, so removing keys above m_count - 0.5 keeps exactly 0 .. m_count - 1.
    if (data.size() > m_count)
        data.removeAfter(m_count - 0.5);
    for (int key = data.size(); key < m_count; ++key)
        data.add(QCPGraphData(key, 0.0));

    const int capacity = static_cast<int>(m_ring.size());
    // The values are read in two runs: from the head to the ring's end, then from slot 0. With
    // capacity 4, head 3 and count 3, that is slot 3, then slots 0 and 1.
    const int firstRun = std::min(m_count, capacity - m_head);
    auto point = data.begin();
    for (int i = 0; i < firstRun; ++i, ++point)
        point->value = m_ring[static_cast<size_t>(m_head + i)];
    for (int i = 0; i < m_count - firstRun; ++i, ++point)
        point->value = m_ring[static_cast<size_t>(i)];
}

int BoundedHistory::wrap(int index) const
{
    const int capacity = static_cast<int>(m_ring.size());
    // One subtraction is enough because the head is below capacity and the count is at most the
    // capacity.
    return index >= capacity ? index - capacity : index;
}

void BoundedHistory::append(double value)
{
    if (m_count == static_cast<int>(m_ring.size()))
        grow();
    m_ring[static_cast<size_t>(wrap(m_head + m_count))] = value;
    ++m_count;
}

void BoundedHistory::dropOldest(int count)
{
    count = std::min(count, m_count);
    m_head = wrap(m_head + count);
    m_count -= count;
}

void BoundedHistory::grow()
{
    // Unrolls into a ring twice the size, oldest at slot 0.
    std::vector<double> larger(m_ring.size() * 2);
    for (int i = 0; i < m_count; ++i)
        larger[static_cast<size_t>(i)] = at(i);
    m_ring.swap(larger);
    m_head = 0;
}
