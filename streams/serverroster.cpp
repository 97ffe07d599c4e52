/*
 * Keeps one Radar entry per device digit and a refresh timer. arrive() inserts or replaces an
 * entry, leave() marks it Left and clears its rate and freshness; the note/record calls change
 * only entries of connected radars, and refresh() turns their counts and times into states and
 * heights per second on each tick. updateTimer() runs the timer only while some entry is not Left.
 * Changes to the rows are wrapped in listAboutToChange() and listChanged().
 */
#include "serverroster.h"

#include <algorithm>

ServerRoster::ServerRoster(QObject *parent)
    : QObject(parent)
    , refreshTimer(this)
{
    refreshTimer.setInterval(RefreshIntervalMs);
    connect(&refreshTimer, &QTimer::timeout, this, &ServerRoster::refresh);
}

void ServerRoster::arrive(int device, const QString &address)
{
    Radar radar;
    radar.device = device;
    radar.address = address;
    // The first rate window starts at arrival, so the first rate appears at the first refresh at
    // least RateWindowMs later.
    radar.rateWindowStartMs = HeightStaleness::clockMs();
    emit listAboutToChange();
    const auto listed = std::find_if(list.begin(), list.end(), [device](const Radar &r) { return r.device == device; });
    if (listed != list.end())
        *listed = radar; // nothing of the radar that left carries over
    else
        list.push_back(radar);
    updateTimer();
    emit listChanged();
}

void ServerRoster::leave(int device)
{
    Radar *radar = connectedRadar(device);
    if (!radar)
        return;
    radar->state = State::Left;
    radar->heightsPerSecond = 0.0;
    radar->freshness.forget();
    updateTimer();
    emit radarLeft(device);
    // A departure is shown at once, not at the next refresh.
    emit refreshed();
}

void ServerRoster::clear()
{
    emit listAboutToChange();
    list.clear();
    updateTimer();
    emit listChanged();
}

void ServerRoster::setCurrentDevice(int device)
{
    // Choosing the same device again sends no signals.
    if (device == current)
        return;
    const int previous = current;
    emit listAboutToChange();
    current = device;
    emit listChanged();
    emit currentDeviceChanged(previous, current);
}

const ServerRoster::Radar *ServerRoster::find(int device) const
{
    const auto listed = std::find_if(list.cbegin(), list.cend(), [device](const Radar &r) { return r.device == device; });
    return listed != list.cend() ? &*listed : nullptr;
}

ServerRoster::Radar *ServerRoster::connectedRadar(int device)
{
    const auto listed = std::find_if(list.begin(), list.end(), [device](const Radar &r) {
        // Skipping Left entries means bytes and heights for a departed digit are ignored until
        // arrive() runs again.
        return r.device == device && r.state != State::Left;
    });
    return listed != list.end() ? &*listed : nullptr;
}

void ServerRoster::noteBytes(int device)
{
    if (Radar *radar = connectedRadar(device))
        radar->seenAtMs = HeightStaleness::clockMs();
}

void ServerRoster::recordHeight(int device, double height, std::optional<int> validity)
{
    Radar *radar = connectedRadar(device);
    if (!radar)
        return;
    radar->height = height;
    radar->validity = validity;
    radar->freshness.heightArrived(HeightStaleness::clockMs());
    ++radar->heights;
}

void ServerRoster::recordChecksumError(int device)
{
    if (Radar *radar = connectedRadar(device))
        ++radar->checksumErrors;
}

void ServerRoster::refresh()
{
    const qint64 now = HeightStaleness::clockMs();
    for (Radar &radar : list) {
        if (radar.state == State::Left)
            continue;
        // Online needs bytes within SilentAfterMs: seen at 1000 with now at 3500 gives 2500 >
        // 2000, so NoData; seenAtMs -1 means no bytes yet.
        radar.state = radar.seenAtMs >= 0 && now - radar.seenAtMs <= SilentAfterMs ? State::Online : State::NoData;
        const qint64 window = now - radar.rateWindowStartMs;
        if (window >= RateWindowMs) {
            // 23 heights over a 1150 ms window give 23 × 1000 / 1150 ≈ 20.0 per second; the window
            // then restarts at now.
            radar.heightsPerSecond = double(radar.heights - radar.heightsBeforeWindow) * 1000.0 / double(window);
            radar.rateWindowStartMs = now;
            radar.heightsBeforeWindow = radar.heights;
        }
    }
    emit refreshed();
}

// Only connected radars have values that change.
void ServerRoster::updateTimer()
{
    const bool anyConnected = std::any_of(list.cbegin(), list.cend(), [](const Radar &r) { return r.state != State::Left; });
    if (!anyConnected)
        refreshTimer.stop();
    else if (!refreshTimer.isActive())
        refreshTimer.start();
}
