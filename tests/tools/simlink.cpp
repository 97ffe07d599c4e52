/*
 * Starts a radar simulator with the arguments its byte-stream transport needs, connects a
 * StreamPeer to it, and builds the request frames tests send. SimLink::open keeps a fixed order:
 * for tcp-connect the peer's server listens before the simulator starts, and for pty and tcp the
 * peer links only after start reports where to reach it. The frame builders close each frame with
 * sumOfAllButLast.
 */
#include "simlink.h"

#include <QTcpServer>

namespace {
// Binds port 0 so the system picks a free port, then releases it when the probe is destroyed on
// return. If listen fails, serverPort() gives 0.
quint16 freeLocalPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}
} // namespace

bool SimLink::open(const QString &transport, const QStringList &arguments)
{
    QStringList all = arguments;
    if (transport == QLatin1String("pty")) {
        all << QStringLiteral("--pty");
    } else if (transport == QLatin1String("tcp")) {
        all << QStringLiteral("--listen") << QStringLiteral("127.0.0.1:0");
    } else if (transport == QLatin1String("tcp-connect")) {
        // The server must listen first, because its port goes into the simulator's --connect
        // argument.
        if (!peer.listen()) {
            error = QStringLiteral("the test's server cannot listen");
            return false;
        }
        localPort = freeLocalPort();
        all << QStringLiteral("--connect") << QStringLiteral("127.0.0.1:%1").arg(peer.serverPort())
            << QStringLiteral("--local-port") << QString::number(localPort);
    }
    sim = std::make_unique<RadarSimProcess>(all);
    if (!sim->start()) {
        error = sim->errorString();
        return false;
    }
    // Any other transport string adds no arguments above and ends in acceptClient.
    bool linked = false;
    if (transport == QLatin1String("pty"))
        linked = peer.openPty(sim->ptyPath());
    else if (transport == QLatin1String("tcp"))
        linked = peer.connectTcp(sim->port());
    else
        linked = peer.acceptClient();
    if (!linked)
        error = QStringLiteral("cannot reach the simulator over %1: %2").arg(transport, peer.errorString());
    return linked;
}

quint8 sumOfAllButLast(const QByteArray &frame)
{
    quint8 sum = 0;
    // The condition i + 1 < size skips the last byte, which is the slot the check value goes in,
    // so frames of zero or one byte sum to 0. The quint8 casts wrap the sum modulo 256.
    for (int i = 0; i + 1 < frame.size(); ++i)
        sum = quint8(sum + quint8(frame.at(i)));
    return sum;
}

QByteArray klRequest(quint8 command, const QByteArray &payload, bool write)
{
    // The 16-bit length counts the whole frame: 8 header bytes, the payload and the sum.
    // klRequest(0x0B) has length 9 and gives 4B 4C 0B 09 00 00 00 00 AB, since 0x4B+0x4C+0x0B+0x09
    // = 0xAB.
    const int length = 9 + payload.size();
    QByteArray frame("\x4B\x4C", 2);
    frame.append(char(command)).append(char(length & 0xFF)).append(char(length >> 8));
    frame.append('\0').append('\0').append(char(write ? 1 : 0)).append(payload).append('\0');
    // A zero is appended first as a placeholder, so sumOfAllButLast sums exactly the bytes before
    // it.
    frame[frame.size() - 1] = char(sumOfAllButLast(frame));
    return frame;
}

QByteArray qvRequest(quint8 command, const QByteArray &payload, bool write)
{
    QByteArray frame("\x51\x56", 2);
    // The single length byte counts 5 header bytes, the payload and the sum. The flag is the
    // reverse of klRequest's: 1 for reads. qvRequest(0x70) gives 51 56 70 06 01 1E.
    frame.append(char(command)).append(char(6 + payload.size())).append(char(write ? 0 : 1));
    frame.append(payload).append('\0');
    frame[frame.size() - 1] = char(sumOfAllButLast(frame));
    return frame;
}

QByteArray testWriteGuard()
{
    // These are the same eight bytes that the exchange tests write literally after a write header.
    return QByteArray::fromHex("1122334455667788");
}
