#ifndef SIMLINK_H
#define SIMLINK_H

#include "radarsimprocess.h"
#include "streampeer.h"

#include <memory>

// A running radar simulator with a byte-stream peer connected to it.
// transport: "pty", "tcp" (the simulator listens) or "tcp-connect" (it connects
// to the peer's server from a free local port).
struct SimLink
{
    bool open(const QString &transport, const QStringList &arguments);

    std::unique_ptr<RadarSimProcess> sim;
    StreamPeer peer;
    quint16 localPort = 0; // tcp-connect: the local port the simulator was given
    QString error;
};

// Test-side frame builders: the request frames a test sends (never the replies
// it expects, which tests write out literally).
QByteArray klRequest(quint8 command, const QByteArray &payload = {}, bool write = false);
QByteArray qvRequest(quint8 command, const QByteArray &payload = {}, bool write = false);
// The 8-byte write guard the tests send; the radar accepts any.
QByteArray testWriteGuard();
// Sum of all bytes but the last, computed here rather than by the code under test.
quint8 sumOfAllButLast(const QByteArray &frame);

#endif // SIMLINK_H
