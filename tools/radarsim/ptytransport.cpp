/*
 * Serves the radar's serial line over a pseudo-terminal. start opens the pair, makes the slave raw
 * at the configured baud and watches the non-blocking master. readMaster drains whatever the peer
 * wrote and, with strictBaud, drops it when the slave's speed differs from the radar's. writeNow
 * pushes output into the master until the pty buffer fills.
 */
#include "ptytransport.h"

#include <QSocketNotifier>

#include <cerrno>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace {

struct SpeedCode {
    int baud;
    speed_t code;
};

// Only these standard rates have termios codes. Any other baud gives B0 from codeForBaud and 0
// from baudForCode, and the speed check treats either as unknown.
const SpeedCode speedCodes[] = {
    {1200, B1200}, {2400, B2400}, {4800, B4800}, {9600, B9600}, {19200, B19200},
    {38400, B38400}, {57600, B57600}, {115200, B115200}, {230400, B230400},
    {460800, B460800}, {921600, B921600}, {3000000, B3000000},
};

speed_t codeForBaud(int baud)
{
    for (const SpeedCode &entry : speedCodes) {
        if (entry.baud == baud)
            return entry.code;
    }
    return B0;
}

int baudForCode(speed_t code)
{
    for (const SpeedCode &entry : speedCodes) {
        if (entry.code == code)
            return entry.baud;
    }
    return 0;
}

} // namespace

PtyTransport::PtyTransport(int baud, bool strictBaud, QObject *parent)
    : StreamTransport(parent)
    , baud(baud)
    , strictBaud(strictBaud)
{
}

PtyTransport::~PtyTransport()
{
    if (masterFd >= 0)
        ::close(masterFd);
    if (slaveFd >= 0)
        ::close(slaveFd);
}

void PtyTransport::start()
{
    char name[256] = {};
    if (::openpty(&masterFd, &slaveFd, name, nullptr, nullptr) != 0) {
        emit failed(QStringLiteral("openpty: %1").arg(QString::fromLocal8Bit(strerror(errno))));
        return;
    }
    termios settings {};
    ::tcgetattr(slaveFd, &settings);
    ::cfmakeraw(&settings);
    const speed_t code = codeForBaud(baud);
    // A baud with no code, 250000 for instance, leaves the slave at the speed tcgetattr reported.
    if (code != B0)
        ::cfsetspeed(&settings, code);
    ::tcsetattr(slaveFd, TCSANOW, &settings);
    ::fcntl(masterFd, F_SETFL, ::fcntl(masterFd, F_GETFL) | O_NONBLOCK);
    notifier = new QSocketNotifier(masterFd, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &PtyTransport::readMaster);
    emit ready(QStringLiteral("pty ") + QString::fromLocal8Bit(name));
}

void PtyTransport::setLineSpeed(int newBaud)
{
    // The slave's settings belong to the peer now; the radar only changes what it expects.
    baud = newBaud;
}

int PtyTransport::peerSpeed() const
{
    termios settings {};
    if (::tcgetattr(slaveFd, &settings) != 0)
        return 0;
    return baudForCode(::cfgetospeed(&settings));
}

void PtyTransport::readMaster()
{
    QByteArray bytes;
    char chunk[4096];
    for (;;) {
        const ssize_t n = ::read(masterFd, chunk, sizeof chunk);
        if (n > 0) {
            bytes.append(chunk, int(n));
            continue;
        }
        // A hard read error disables the notifier, so the loop is not woken again for a descriptor
        // that keeps failing.
        if (n < 0 && errno != EAGAIN && errno != EINTR) {
            emit note(QStringLiteral("pty read failed: %1").arg(QString::fromLocal8Bit(strerror(errno))));
            notifier->setEnabled(false);
        }
        break;
    }
    if (bytes.isEmpty())
        return;
    // The bytes are dropped only when strictBaud is set and both speeds are known. A peer at 9600
    // against a radar at 115200 loses the bytes, while a peer speed outside the table reads as 0
    // and passes.
    const int peer = strictBaud ? peerSpeed() : 0;
    if (peer != 0 && codeForBaud(baud) != B0 && peer != baud) {
        emit note(QStringLiteral("%1 bytes at %2 baud ignored: the radar listens at %3 baud")
                      .arg(bytes.size()).arg(peer).arg(baud));
        return;
    }
    emit bytesReceived(bytes);
}

void PtyTransport::writeNow(const QByteArray &bytes)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(masterFd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // The pty's buffer is full: nobody reads the port, as a line with nothing attached.
        if (!writeDropReported)
            emit note(QStringLiteral("nobody reads the pty: output dropped"));
        // The note is reported once per run of failed writes, and a complete write clears the flag
        // so the next stall is reported again. The unwritten rest of the bytes is discarded.
        writeDropReported = true;
        return;
    }
    writeDropReported = false;
}
