#include "bytesearch.h"

#include <cstring>

int indexOfBytes(const QByteArray &buffer, const char *pattern, int count, int from)
{
    const char *begin = buffer.constData();
    const char *end = begin + buffer.size();
    const char *at = begin + qMax(from, 0);
    while (end - at >= count) {
        at = static_cast<const char *>(std::memchr(at, pattern[0], size_t(end - at - count + 1)));
        if (!at)
            return -1;
        if (std::memcmp(at + 1, pattern + 1, size_t(count - 1)) == 0)
            return int(at - begin);
        ++at;
    }
    return -1;
}
