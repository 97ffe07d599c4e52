#ifndef SERVERROSTER_H
#define SERVERROSTER_H

#include "heightstaleness.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <optional>
#include <vector>

// The radars connected to one TCP server link, one entry per device digit, in
// order of arrival. The link page tells it who arrives and leaves, which digit
// is the current device and when bytes come; the device form tells it what it
// decodes from each radar (heights with their validity, checksum errors). A
// radar that left stays listed as left until another radar takes its digit
// or the list is cleared; so at most ten entries exist.
//
// What changes with every height only updates the entry; refreshed() tells
// the viewers at most every 200 ms, when the heights per second and the
// states are worked out anew.
class ServerRoster : public QObject
{
    Q_OBJECT

public:
    static constexpr int RefreshIntervalMs = 200;
    // A connected radar that sent nothing for this long has no data.
    static constexpr int SilentAfterMs = 2000;
    // The heights per second are counted over windows of this length.
    static constexpr int RateWindowMs = 1000;

    enum class State { Online, NoData, Left };

    struct Radar
    {
        int device = 0;
        QString address; // "address:port"
        State state = State::NoData;
        std::optional<double> height; // the newest, none before the first
        std::optional<int> validity;  // of the newest height, where its protocol has one
        HeightStaleness freshness;
        double heightsPerSecond = 0.0;
        quint64 heights = 0;
        quint64 checksumErrors = 0;
        qint64 seenAtMs = -1; // bytes last came, on HeightStaleness's clock

        qint64 rateWindowStartMs = 0;
        quint64 heightsBeforeWindow = 0;
    };

    explicit ServerRoster(QObject *parent = nullptr);

    // A radar connected under device; it takes over the entry of a radar that
    // left with the same digit.
    void arrive(int device, const QString &address);
    void leave(int device);
    void clear();

    // -1: no device chosen.
    void setCurrentDevice(int device);
    int currentDevice() const { return current; }

    void noteBytes(int device);
    void recordHeight(int device, double height, std::optional<int> validity);
    void recordChecksumError(int device);

    const std::vector<Radar> &radars() const { return list; }
    // The connected or departed radar listed under device, nullptr if none.
    const Radar *find(int device) const;

signals:
    // Rows are about to be added, removed or re-marked (the current device);
    // listChanged() follows once they are.
    void listAboutToChange();
    void listChanged();
    // The entries' values, states and rates were brought up to date.
    void refreshed();
    void currentDeviceChanged(int previous, int current);
    void radarLeft(int device);

private:
    Radar *connectedRadar(int device);
    void refresh();
    void updateTimer();

    std::vector<Radar> list;
    int current = -1;
    QTimer refreshTimer;
};

#endif // SERVERROSTER_H
