#ifndef BYTESEARCH_H
#define BYTESEARCH_H

#include <QByteArray>

// Index of the first occurrence of the count bytes of pattern in buffer at or after
// from, or -1. The receive paths look for two- and three-byte frame starts in
// buffers of up to 4 KiB many times per chunk, so this scans with memchr for the
// first byte instead of QByteArray's general search.
int indexOfBytes(const QByteArray &buffer, const char *pattern, int count, int from = 0);

#endif // BYTESEARCH_H
