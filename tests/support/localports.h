#ifndef LOCALPORTS_H
#define LOCALPORTS_H

#include <QtGlobal>

class QAbstractSocket;

// The TCP server page names a radar by the last digit of its port, so tests
// place their radars on chosen digits. Ports come from below the ephemeral
// range, so the kernel does not hand them to anyone else meanwhile; the start
// is random, so tests running side by side rarely meet.

// Binds the socket to 127.0.0.1 on a free port ending in digit; false if none was free.
bool bindLocalPortEndingIn(QAbstractSocket &socket, int digit);

// A port ending in digit that was free a moment ago (for a radar simulator to
// bind); 0 if none was found.
quint16 freeLocalPortEndingIn(int digit);

#endif // LOCALPORTS_H
