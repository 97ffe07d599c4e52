/*
 * Turns SIGINT and SIGTERM into a Qt signal through a socket pair. The handler writes one byte to
 * one end; a socket notifier on the other end reads it in the event loop and emits interrupted().
 * The sockets are file-level state that start() creates and the destructor closes.
 */
#include "interruptwatch.h"

#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int signalSockets[2] = {-1, -1};

void onSignal(int number)
{
    // The handler only calls write(), one of the calls allowed inside a signal handler. The byte
    // is the signal number, and the reader only checks that a byte arrived.
    const char byte = char(number);
    [[maybe_unused]] const ssize_t written = ::write(signalSockets[0], &byte, 1);
}

void setHandler(void (*handler)(int))
{
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    for (int number : {SIGINT, SIGTERM})
        ::sigaction(number, &action, nullptr);
}

} // namespace

InterruptWatch::InterruptWatch(QObject *parent)
    : QObject(parent)
{
}

InterruptWatch::~InterruptWatch()
{
    if (!notifier)
        return;
    // Default handling comes back before the sockets close, so a later signal ends the program
    // instead of writing to a closed descriptor.
    setHandler(SIG_DFL);
    delete notifier;
    ::close(signalSockets[0]);
    ::close(signalSockets[1]);
    signalSockets[0] = signalSockets[1] = -1;
}

bool InterruptWatch::start()
{
    // A second start() keeps the existing sockets and handler and reports success.
    if (notifier)
        return true;
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalSockets) != 0)
        return false;
    notifier = new QSocketNotifier(signalSockets[1], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this] {
        char number = 0;
        if (::read(signalSockets[1], &number, 1) == 1)
            emit interrupted();
    });
    setHandler(onSignal);
    return true;
}
