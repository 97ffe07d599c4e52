#include "radarsimulator.h"
#include "simoptions.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int signalSockets[2] = {-1, -1};

void onSignal(int number)
{
    const char byte = char(number);
    [[maybe_unused]] const ssize_t written = ::write(signalSockets[0], &byte, 1);
}

// SIGTERM and SIGINT end the event loop, so the CAN device and the sockets
// close in order; SIGUSR1 ends the height stream and has its count printed.
// The handler only writes the signal's number to a socket the loop watches.
void handleSignals(QCoreApplication *application, RadarSimulator *simulator)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalSockets) != 0)
        return;
    auto *notifier = new QSocketNotifier(signalSockets[1], QSocketNotifier::Read, application);
    QObject::connect(notifier, &QSocketNotifier::activated, simulator, [application, simulator] {
        char number = 0;
        if (::read(signalSockets[1], &number, 1) != 1)
            return;
        if (number == SIGUSR1)
            simulator->finishHeights();
        else
            application->quit();
    });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    for (int number : {SIGTERM, SIGINT, SIGUSR1})
        ::sigaction(number, &action, nullptr);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("velmoro-radarsim"));
    // The virtual CAN plug-in reports every client at info level; stderr is for the radar's notes.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.canbus.plugins.virtualcan.info=false"));

    SimOptions options;
    QString error;
    if (!parseSimOptions(QCoreApplication::arguments(), &options, &error)) {
        printNote(error);
        return 2;
    }
    RadarSimulator simulator(options);
    handleSignals(&application, &simulator);
    if (!simulator.start(&error)) {
        printNote(error);
        return 1;
    }
    return application.exec();
}
