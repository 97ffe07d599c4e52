/*
 * Picks localhost ports that end in a given decimal digit, from 20000 up to just below the
 * ephemeral range. A shared helper walks the slots in order from a random start and asks a
 * callback whether each port binds. One caller keeps the bound socket; the other binds a throwaway
 * probe and returns the port number.
 */
#include "localports.h"

#include <QHostAddress>
#include <QRandomGenerator>
#include <QTcpSocket>

namespace {
constexpr int kFirstPort = 20000;
constexpr int kEphemeralStart = 32768;

template <class TryPort>
quint16 firstPortEndingIn(int digit, TryPort tryPort)
{
    // (32768 − 20000) / 10 = 1276 slots. The highest, 20000 + 1275·10 + 9 = 32759, stays below the
    // ephemeral start.
    const int portCount = (kEphemeralStart - kFirstPort) / 10;
    const int start = QRandomGenerator::global()->bounded(portCount);
    for (int step = 0; step < portCount; ++step) {
        // The slots wrap around from the random start. For example, start 5 with digit 3 tries
        // 20053 first, then 20063, and so on.
        const quint16 port = quint16(kFirstPort + ((start + step) % portCount) * 10 + digit);
        if (tryPort(port))
            return port;
    }
    // Every candidate is at least 20000, so 0 can only mean that no port was free.
    return 0;
}
}

bool bindLocalPortEndingIn(QAbstractSocket &socket, int digit)
{
    return firstPortEndingIn(digit, [&socket](quint16 port) {
               return socket.bind(QHostAddress::LocalHost, port, QAbstractSocket::DontShareAddress);
           }) != 0;
}

quint16 freeLocalPortEndingIn(int digit)
{
    return firstPortEndingIn(digit, [](quint16 port) {
        QTcpSocket probe;
        // The probe is released at the end of the lambda, so the port is free again but no longer
        // reserved.
        return probe.bind(QHostAddress::LocalHost, port, QAbstractSocket::DontShareAddress);
    });
}
