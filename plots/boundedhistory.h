#ifndef BOUNDEDHISTORY_H
#define BOUNDEDHISTORY_H

#include <qcustomplot.h>

#include <vector>

// Scrolling history of plotted samples, oldest first, bounded by a limit that
// the user may change at any time. Each put runs three checks in this order,
// each on the length at that moment:
//   fewer than limit values  -> append;
//   exactly limit values     -> drop the oldest, append;
//   more than limit values   -> drop the two oldest, append.
// So the put that first fills the history stores its value twice, and after
// the limit was lowered the history shrinks by one value per put.
// A limit of 0 keeps nothing: the put empties the history.
//
// The values sit in a ring, so a put never moves or allocates memory once the
// ring holds the largest limit in use.
class BoundedHistory
{
public:
    // capacity: the largest limit expected; a larger limit grows the ring once.
    explicit BoundedHistory(int capacity);

    void put(double value, int limit);

    int size() const { return m_count; }
    bool isEmpty() const { return m_count == 0; }
    double at(int index) const { return m_ring[static_cast<size_t>(wrap(m_head + index))]; } // 0 is the oldest
    double last() const { return at(m_count - 1); }
    double max() const; // largest value that is a number; 0 when there is none

    // Makes the container hold the points (i, at(i)) for i = 0 .. size() - 1.
    // The keys never change place, so the container is trimmed or extended at
    // its end and its values are overwritten in place.
    void writeTo(QCPGraphDataContainer &data) const;

private:
    int wrap(int index) const;
    void append(double value);
    void dropOldest(int count);
    void grow();

    std::vector<double> m_ring;
    int m_head = 0;
    int m_count = 0;
};

#endif // BOUNDEDHISTORY_H
