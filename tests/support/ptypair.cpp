/*
 * Opens a pseudo-terminal pair with openpty, puts the slave side into raw mode and makes the
 * master non-blocking, so the test can act as the device on the master side. read() keeps the Qt
 * event loop running while it polls the master, then drains whatever is available. write() waits
 * for room with poll whenever the master refuses more bytes. Both descriptors stay open until
 * hangUp() or destruction.
 */
#include "ptypair.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

PtyPair::PtyPair()
{
    char name[256] = {};
    if (::openpty(&masterFd, &slaveFd, name, nullptr, nullptr) != 0) {
        // A failed open leaves both descriptors at -1, which isValid() reports.
        masterFd = slaveFd = -1;
        return;
    }
    slaveName = QString::fromLocal8Bit(name);
    termios raw {};
    ::tcgetattr(slaveFd, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(slaveFd, TCSANOW, &raw);
    ::fcntl(masterFd, F_SETFL, ::fcntl(masterFd, F_GETFL) | O_NONBLOCK);
}

PtyPair::~PtyPair()
{
    if (masterFd >= 0)
        ::close(masterFd);
    if (slaveFd >= 0)
        ::close(slaveFd);
}

void PtyPair::hangUp()
{
    if (masterFd >= 0)
        ::close(masterFd);
    if (slaveFd >= 0)
        ::close(slaveFd);
    // Resetting to -1 keeps the destructor from closing the same descriptors a second time.
    masterFd = slaveFd = -1;
}

bool PtyPair::write(const QByteArray &bytes)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(masterFd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0) {
            pollfd pfd { masterFd, POLLOUT, 0 };
            // Waits up to 1 s for the master to accept more bytes; a timeout or a poll error ends
            // the write with false.
            if (::poll(&pfd, 1, 1000) <= 0)
                return false;
            continue;
        }
        done += n;
    }
    return true;
}

QByteArray PtyPair::read(int timeoutMs)
{
    // The application writes from the event loop, so keep it running while
    // waiting for its bytes.
    QByteArray result;
    QElapsedTimer clock;
    clock.start();
    pollfd pfd { masterFd, POLLIN, 0 };
    for (;;) {
        // Lets the application's queued serial writes run between 5 ms polls.
        QCoreApplication::processEvents();
        if (::poll(&pfd, 1, 5) > 0)
            break;
        if (clock.elapsed() >= timeoutMs)
            return result;
    }
    char chunk[4096];
    for (;;) {
        const ssize_t n = ::read(masterFd, chunk, sizeof chunk);
        // A return of zero or less, including "would block" once the master is empty, ends the
        // drain.
        if (n <= 0)
            break;
        result.append(chunk, int(n));
    }
    return result;
}

QByteArray PtyPair::readAtLeast(int count, int timeoutMs)
{
    QByteArray result;
    QElapsedTimer clock;
    clock.start();
    while (result.size() < count && clock.elapsed() < timeoutMs)
        result += read(int(qMax<qint64>(1, timeoutMs - clock.elapsed())));
    return result;
}

int PtyPair::baudRate() const
{
    termios settings {};
    ::tcgetattr(slaveFd, &settings);
    // The output speed set on the slave; speeds not listed give 0.
    switch (::cfgetospeed(&settings)) {
    case B1200: return 1200;
    case B2400: return 2400;
    case B4800: return 4800;
    case B9600: return 9600;
    case B19200: return 19200;
    case B38400: return 38400;
    case B57600: return 57600;
    case B115200: return 115200;
    case B230400: return 230400;
    case B460800: return 460800;
    case B921600: return 921600;
    case B3000000: return 3000000;
    default: return 0;
    }
}
