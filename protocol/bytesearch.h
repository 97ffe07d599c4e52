#ifndef BYTESEARCH_H
#define BYTESEARCH_H

#include <QByteArray>

// Index of the first occurrence of the count bytes of pattern in buffer that starts
// at or after from and, unless to is -1, before to; -1 if there is none. The
// receive paths look for two- and three-byte frame starts in buffers of up to
// 4 KiB many times per chunk, so this scans with memchr for the first byte
// instead of QByteArray's general search.
int indexOfBytes(const QByteArray &buffer, const char *pattern, int count, int from = 0, int to = -1);

#endif // BYTESEARCH_H
