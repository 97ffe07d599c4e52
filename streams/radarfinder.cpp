#include "radarfinder.h"

#include "radaridentifier.h"

#include <QTimer>

namespace {
// The two requests and the longest answer (the 15-byte 0x0B reply), at ten bits a byte.
constexpr int kLineBitsPerProbe = (15 + 15) * 10;
} // namespace

// One port's search. The link lives as long as the port is searched.
struct RadarFinder::Probe
{
    QString port;
    std::unique_ptr<ByteLink> link;
    RadarIdentifier identifier;
    int rateIndex = 0;
    bool confirming = false;
    bool done = false;
    QTimer window;
    QTimer resend;
};

int RadarFinder::waitAtRate(qint32 baud, int answerWaitMs)
{
    return answerWaitMs + int((qint64(kLineBitsPerProbe) * 1000 + baud - 1) / baud);
}

RadarFinder::RadarFinder(LinkFactory factory, QObject *parent)
    : QObject(parent)
    , factory(std::move(factory))
{
}

RadarFinder::~RadarFinder() = default;

void RadarFinder::start(const QStringList &ports, const QVector<qint32> &searchRates, int waitMs)
{
    cancel();
    probes.clear();
    rates = searchRates;
    answerWaitMs = waitMs;
    ratesDone = 0;
    ratesPlanned = int(ports.size() * rates.size());
    running = true;
    if (ports.isEmpty() || rates.isEmpty()) {
        running = false;
        emit finished();
        return;
    }
    for (const QString &port : ports) {
        auto probe = std::make_unique<Probe>();
        Probe *p = probe.get();
        p->port = port;
        p->link = factory(port, rates.first());
        p->window.setSingleShot(true);
        p->resend.setSingleShot(true);
        connect(p->link.get(), &ByteLink::opened, this, [this, p] {
            emit probing(p->port, rates.at(p->rateIndex));
            sendRequests(p);
        });
        connect(p->link.get(), &ByteLink::failed, this, [this, p](const QString &reason) {
            Result result;
            result.outcome = Result::Outcome::Failed;
            result.error = reason;
            finishPort(p, result);
        });
        connect(p->link.get(), &ByteLink::bytesReceived, this, [this, p](const QByteArray &bytes) { takeBytes(p, bytes); });
        connect(&p->window, &QTimer::timeout, this, [this, p] { nextRate(p); });
        // A request or its answer lost on the line gets one more chance at each rate.
        connect(&p->resend, &QTimer::timeout, this, [p] { p->link->sendBytes(RadarIdentifier::byteRequests()); });
        probes.push_back(std::move(probe));
    }
    // Opened only once every port has its probe: a port that fails at once must
    // not end the search before the others began.
    for (const std::unique_ptr<Probe> &probe : probes) {
        if (!probe->done)
            probe->link->open();
    }
}

void RadarFinder::cancel()
{
    for (const std::unique_ptr<Probe> &probe : probes) {
        Result result;
        result.outcome = Result::Outcome::Cancelled;
        finishPort(probe.get(), result);
    }
}

void RadarFinder::sendRequests(Probe *probe)
{
    // Bytes of the last rate or request would only disturb the next answer.
    probe->identifier.clear();
    probe->link->sendBytes(RadarIdentifier::byteRequests());
    const int waitMs = waitAtRate(rates.at(probe->rateIndex), answerWaitMs);
    probe->window.start(waitMs);
    probe->resend.start(waitMs / 2);
}

void RadarFinder::takeBytes(Probe *probe, const QByteArray &bytes)
{
    if (probe->done)
        return;
    const std::optional<RadarIdentity> identity = probe->identifier.takeBytes(bytes);
    if (!identity)
        return;
    if (!probe->confirming) {
        probe->confirming = true;
        sendRequests(probe);
        return;
    }
    Result result;
    result.outcome = Result::Outcome::Found;
    result.baud = rates.at(probe->rateIndex);
    result.identity = *identity;
    finishPort(probe, result);
}

void RadarFinder::nextRate(Probe *probe)
{
    probe->confirming = false;
    ++probe->rateIndex;
    ++ratesDone;
    emit progress(ratesDone, ratesPlanned);
    if (probe->rateIndex == rates.size()) {
        finishPort(probe, Result());
        return;
    }
    probe->link->switchToRate(rates.at(probe->rateIndex));
    emit probing(probe->port, rates.at(probe->rateIndex));
    sendRequests(probe);
}

void RadarFinder::finishPort(Probe *probe, Result result)
{
    if (probe->done)
        return;
    probe->done = true;
    probe->window.stop();
    probe->resend.stop();
    // The link may be the one reporting; it is closed once its signal is over,
    // and nothing it still sends reaches this probe.
    probe->link->disconnect(this);
    probe->link.release()->deleteLater();
    ratesDone += int(rates.size()) - probe->rateIndex;
    emit progress(ratesDone, ratesPlanned);
    result.port = probe->port;
    emit portFinished(result);
    for (const std::unique_ptr<Probe> &other : probes) {
        if (!other->done)
            return;
    }
    // A handler of portFinished may have cancelled the rest, which ended the search.
    if (!running)
        return;
    running = false;
    emit finished();
}
