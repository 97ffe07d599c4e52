#ifndef RADARFINDER_H
#define RADARFINDER_H

#include "bytelink.h"
#include "radaridentity.h"

#include <QObject>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>
#include <vector>

// Searches serial ports for radars: each port at each rate of a list, in
// order, until a radar answers the identification requests (RadarIdentifier).
// All ports are searched at once, each through a link of its own that stays
// open while its rate changes. Every rate has a bounded wait, so a search
// always ends: with one result per port, then finished().
//
// An answer counts once a second request at the same rate is answered too: a
// late answer to the request at the previous rate must not name the wrong one.
//
// The finder owns no serial code: the link factory opens the ports (the
// command-line tool and the serial page each bring their own).
class RadarFinder : public QObject
{
    Q_OBJECT

public:
    // An unopened link to port at baud; the finder opens it, changes its rate
    // and deletes it once done with the port.
    using LinkFactory = std::function<std::unique_ptr<ByteLink>(const QString &port, qint32 baud)>;

    struct Result
    {
        enum class Outcome { Found, NotFound, Failed, Cancelled };

        QString port;
        Outcome outcome = Outcome::NotFound;
        qint32 baud = 0;        // Found: the rate the radar answered at
        RadarIdentity identity; // Found
        QString error;          // Failed: why the port could not be used
    };

    // A rate's wait is answerWaitMs plus the time the requests and the longest
    // answer take on the line at that rate.
    static constexpr int DefaultAnswerWaitMs = 300;
    static int waitAtRate(qint32 baud, int answerWaitMs);

    explicit RadarFinder(LinkFactory factory, QObject *parent = nullptr);
    ~RadarFinder() override;

    // Starts a search of the ports at the rates (see RadarFamilies::searchRates);
    // a search still running is cancelled first.
    void start(const QStringList &ports, const QVector<qint32> &rates, int answerWaitMs = DefaultAnswerWaitMs);
    // Ends the search at once: each port not done yet gets a Cancelled result,
    // then finished() comes once. A handler of portFinished may call it (the
    // first radar found ends the search).
    void cancel();
    bool isRunning() const { return running; }

signals:
    void probing(const QString &port, qint32 baud);
    // Rates tried so far of all planned (ports times rates); a port that is done
    // early counts its remaining rates as tried.
    void progress(int done, int total);
    void portFinished(const RadarFinder::Result &result);
    void finished();

private:
    struct Probe;

    void sendRequests(Probe *probe);
    void takeBytes(Probe *probe, const QByteArray &bytes);
    void nextRate(Probe *probe);
    void finishPort(Probe *probe, Result result);

    LinkFactory factory;
    QVector<qint32> rates;
    int answerWaitMs = DefaultAnswerWaitMs;
    std::vector<std::unique_ptr<Probe>> probes;
    int ratesDone = 0;
    int ratesPlanned = 0;
    bool running = false;
};

#endif // RADARFINDER_H
