/*
 * Holds the buffer's tail from a frame header onward and appends it back later, unless the
 * buffer's storage changed since handedBack(), which marks it cleared or replaced.
 */
#include "waitingframe.h"

#include <cstring>

void WaitingFrame::hold(QByteArray &buffer, int header)
{
    const int size = buffer.size() - header;
    bytes.resize(size);
    std::memcpy(bytes.data(), buffer.constData() + header, size_t(size));
    buffer.truncate(header);
    holding = true;
}

void WaitingFrame::forgetIfReplaced(const QByteArray &buffer)
{
    if (holding && buffer.constData() != leftData)
        holding = false;
}

void WaitingFrame::putBack(QByteArray &buffer)
{
    if (holding)
        buffer.append(bytes);
    holding = false;
}
