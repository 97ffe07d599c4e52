/*
 * Tracks whether the radar answers and drives the two periodic jobs. Three two-second
 * single-purpose timers clear the online and replied flags. A one-second timer polls, and a
 * half-second timer runs the settings read once a reply has arrived while a read is pending. Every
 * change of radar goes through startNewRadar, which drops link state, marks every family group
 * unread and lets the family drop its own state.
 */
#include "radarcontroller.h"

namespace {
constexpr int kOnlineTimeoutMs = 2000;
constexpr int kReplyTimeoutMs = 2000;
constexpr int kPollIntervalMs = 1000;
constexpr int kAutoReadIntervalMs = 500;
} // namespace

RadarController::RadarController(QObject *parent)
    : QObject(parent)
{
    connect(&onlineTimer, &QTimer::timeout, this, [this] { online = false; });
    connect(&canReplyTimer, &QTimer::timeout, this, [this] {
        canReplied = false;
        if (linkType == LinkKind::Can)
            autoReadPending = true;
    });
    connect(&comReplyTimer, &QTimer::timeout, this, [this] {
        comReplied = false;
        if (isSerialLink(linkType))
            autoReadPending = true;
    });
    connect(&pollTimer, &QTimer::timeout, this, &RadarController::poll);
    connect(&autoReadTimer, &QTimer::timeout, this, &RadarController::autoRead);
    // These timers fire only from the event loop, after a derived class is fully built, so the
    // family's overrides of pollRadar and readAllSettings are the ones called.
    pollTimer.start(kPollIntervalMs);
    autoReadTimer.start(kAutoReadIntervalMs);
}

void RadarController::setPollCondition(std::function<bool()> condition)
{
    pollCondition = std::move(condition);
}

void RadarController::receiveBytes(const QByteArray &bytes)
{
    Q_UNUSED(bytes)
    markOnline();
}

void RadarController::receiveCanFrame(const QCanBusFrame &frame)
{
    Q_UNUSED(frame)
    markOnline();
}

void RadarController::markOnline()
{
    online = true;
    onlineTimer.start(kOnlineTimeoutMs);
}

void RadarController::showVersion(const QString &text, bool fromBootLoader)
{
    deviceText = text;
    emit versionReported(text, fromBootLoader);
}

void RadarController::markComReplied()
{
    comReplied = true;
    comReplyTimer.start(kReplyTimeoutMs);
}

void RadarController::markCanReplied()
{
    canReplied = true;
    canReplyTimer.start(kReplyTimeoutMs);
}

void RadarController::linkLost()
{
    online = false;
    comReplied = false;
    canReplied = false;
    onlineTimer.stop();
    comReplyTimer.stop();
    canReplyTimer.stop();
    // What a reply silence would do two seconds later: a radar that comes
    // back over serial or CAN has its settings read again.
    if (isSerialLink(linkType) || linkType == LinkKind::Can)
        autoReadPending = true;
    emit linkDropped();
}

void RadarController::switchServerClient(int device)
{
    if (device == serverClient)
        return;
    const int previous = serverClient;
    serverClient = device;
    // serverClient already names the new device here, so an override that swaps buffers sees both
    // digits and the current one settled.
    handOverBuffers(previous, device);
    startNewRadar();
}

void RadarController::serverClientLeft()
{
    dataBuffer.clear();
    startNewRadar();
}

void RadarController::handOverBuffers(int previous, int device)
{
    Q_UNUSED(previous)
    Q_UNUSED(device)
    dataBuffer.clear();
}

void RadarController::startNewRadar()
{
    // linkLost re-arms the read only on serial or CAN; the line after it re-arms it for every
    // link, network ones included.
    linkLost();
    deviceText.clear();
    autoReadPending = true;
    // Before the first radar change unreadGroups is 0, so nothing is refused; from here on, each
    // group stays unread until markRead clears its bit.
    unreadGroups = settingsGroups();
    forgetRadar();
    emit radarChanged();
}

bool RadarController::refusesUnreadWrite(quint32 groups)
{
    if (hasRead(groups))
        return false;
    emit writeNeedsRead();
    return true;
}

void RadarController::poll()
{
    // With no condition set, every tick polls.
    if (pollCondition && !pollCondition())
        return;
    pollRadar();
}

void RadarController::autoRead()
{
    // Example: comReplied true and autoReadPending true runs one read and clears the flag; later
    // ticks return until a reply timeout, linkLost or a radar change sets it again.
    if (!(comReplied || canReplied) || !autoReadPending)
        return;
    readAllSettings();
    autoReadPending = false;
}
