#ifndef WAITINGFRAME_H
#define WAITINGFRAME_H

#include <QByteArray>

// The bytes of a configuration frame whose header is in the buffer but whose
// end has not arrived yet. A receive loop takes them off the end of the buffer
// before the height decoders run, so that none of them reads a height out of
// the frame, and puts them back when the receive call ends. A caller that
// cleared or replaced the buffer in between meant to drop them; one that only
// removed bytes in place keeps them.
class WaitingFrame
{
public:
    // Moves the bytes from header to the end of buffer out of it.
    void hold(QByteArray &buffer, int header);
    // Call whenever the buffer goes back to the caller.
    void handedBack(const QByteArray &buffer) { leftData = buffer.constData(); }
    // Call whenever the buffer comes back from the caller.
    void forgetIfReplaced(const QByteArray &buffer);
    // Appends the held bytes, if any, to buffer.
    void putBack(QByteArray &buffer);

private:
    QByteArray bytes;
    bool holding = false;
    // The storage the buffer had when the caller got it back.
    const char *leftData = nullptr;
};

#endif // WAITINGFRAME_H
