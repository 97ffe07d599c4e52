#ifndef PTYTRANSPORT_H
#define PTYTRANSPORT_H

#include "streamtransport.h"

class QSocketNotifier;

// A pseudo-terminal: the radar keeps the master side, the peer opens the slave
// path (printed in the ENDPOINT line) as its serial port. The slave starts raw
// at the radar's baud rate; the simulator keeps it open too, so the peer may
// close and reopen it. A pty carries bytes at any speed; with strictBaud the
// radar ignores bytes sent while the peer's line speed differs from its own,
// as a real receiver would see garbage (non-standard speeds cannot be read
// back from a pty and are not checked).
class PtyTransport : public StreamTransport
{
    Q_OBJECT
public:
    PtyTransport(int baud, bool strictBaud, QObject *parent = nullptr);
    ~PtyTransport() override;

    void start() override;
    void setLineSpeed(int baud) override;
    // The radar keeps the slave side open: the line holds what it sends until
    // the peer opens the port.
    bool hasPeer() const override { return true; }

protected:
    void writeNow(const QByteArray &bytes) override;

private:
    void readMaster();
    int peerSpeed() const;

    int baud;
    bool strictBaud;
    int masterFd = -1;
    int slaveFd = -1;
    QSocketNotifier *notifier = nullptr;
    bool writeDropReported = false;
};

#endif // PTYTRANSPORT_H
