/*
 * Searches for a byte pattern by using memchr to jump to each candidate first byte, then memcmp to
 * compare the remaining count - 1 bytes.
 */
#include "bytesearch.h"

#include <cstring>

int indexOfBytes(const QByteArray &buffer, const char *pattern, int count, int from, int to)
{
    // Starts are looked for in [from, stop); a match may reach past to.
    int stop = buffer.size() - count + 1;
    // With a buffer of 10 bytes and count 3, stop is 8, so the last start tried is 7 and its
    // comparison reads bytes 8 and 9, staying inside the buffer.
    if (to >= 0 && to < stop)
        stop = to;
    from = qMax(from, 0);
    if (from >= stop)
        return -1;
    const char *begin = buffer.constData();
    const char *at = begin + from;
    const char *last = begin + stop;
    while (at < last) {
        at = static_cast<const char *>(std::memchr(at, pattern[0], size_t(last - at)));
        if (!at)
            return -1;
        if (std::memcmp(at + 1, pattern + 1, size_t(count - 1)) == 0)
            return int(at - begin);
        ++at;
    }
    return -1;
}
