#ifndef COMMANDRUNNER_H
#define COMMANDRUNNER_H

#include "cliarguments.h"
#include "cliexit.h"
#include "clilink.h"
#include "replywait.h"

#include <QJsonObject>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

class CliSession;
class HeightStreamWriter;

// The commands of a run for one radar family, once the link is open and the
// radar has said what it is. info, get, set, apply and verify are the same for
// every family on the hooks below: a family reads and writes its groups, keeps
// what the radar answered ("radar" is its identity) and what is to be written.
//
// A write counts once the radar acknowledges it, or once a read shows that the
// radar holds the written values (an acknowledgement can be lost as any reply
// can); a read that shows other values means the write was lost, and it goes
// out again. A port write that changes the rate of the radar port a serial
// link reaches is followed to the new rate.
class CommandRunner : public QObject
{
    Q_OBJECT

public:
    CommandRunner(CliSession &session, RadarFamily family, QObject *parent = nullptr);
    ~CommandRunner() override;

    // Checks the arguments against the radar's family (the group and the
    // values of a set, a profile's family); empty when all is well, else the
    // reason for exit status 2.
    QString checkArguments() const;
    void run();
    // The run is ending, however: a stream stops and prints its summary.
    void ending();

protected:
    // The names of a group's replies, for the time-out message, and how its
    // read behaves: extra time for a long read, and whether it may be sent
    // again (a block read would start over).
    struct GroupReplies
    {
        QString read;
        QString write;
        int readExtraMs = 0;
        bool readRepeatable = true;
    };

    // ---- The family's part ----
    virtual GroupReplies replies(const QString &group) const = 0;
    // Forgets the group's replies so far; sends its read; whether every reply
    // that carries it came since it was forgotten.
    virtual void forgetReplies(const QString &group) = 0;
    virtual void sendRead(const QString &group) = 0;
    virtual bool hasArrived(const QString &group) const = 0;
    // The group as last read ("radar": the identity) and as it is to be written.
    virtual QJsonObject radarJson(const QString &group) const = 0;
    virtual QJsonObject wantedJson(const QString &group) const = 0;
    // Lays values over the group as last read: the values to write. The first
    // problem, or empty.
    virtual QString takeValues(const QString &group, const QJsonObject &values) = 0;
    virtual void sendWrite(const QString &group) = 0;
    // Whether the radar acknowledged every part of the group's write since the
    // acknowledgements were last forgotten.
    virtual void forgetAcknowledgements() = 0;
    virtual bool writeAcknowledged(const QString &group) const = 0;
    // The rate the radar port this link reaches takes with the group's wanted
    // values, when they change it.
    virtual std::optional<qint32> linkRateAfterWrite(const QString &group) const = 0;
    virtual void runStream() = 0;
    virtual void runUpdate() = 0;

    // ---- For the family ----
    void read(const QString &group, std::function<void()> then);
    void finish(int exitCode, const QString &message = QString());
    static void printError(const QString &line);
    // Starts the height output of `stream`; addHeight() then writes each height.
    void startHeights();
    void addHeight(double height, std::optional<int> validity, int channel);
    void countChecksumError();
    // A read went out since the write was sent, so a reply that carries the
    // group may be the read's rather than the write's.
    bool confirmingWrite() const { return confirmReads > 0; }
    // The radar port among ports (by their rates) that this serial link reaches:
    // the first at the link's rate; -1 when none is or the link has no rate.
    int linkPort(const QVector<qint32> &rates) const;

    CliSession &session;
    const CliArguments &arguments;
    CliLink &link;
    ReplyWait &wait;
    const RadarFamily family;

private:
    QStringList groups() const;
    void readAll(QStringList names, std::function<void()> then);
    void write(const QString &group, std::function<void()> then);
    void writeAll(QStringList names, std::function<void()> then);
    void confirmWrite(const QString &group);
    void runInfo();
    void runSet();
    void runApply();
    void printDifferences(const QStringList &written);
    QJsonObject differences();

    std::unique_ptr<HeightStreamWriter> heights;
    // The write under way: the link's rates before and after it (when it
    // changes the radar port's rate), where the link is now, the reads sent.
    std::optional<qint32> oldRate;
    std::optional<qint32> newRate;
    bool atNewRate = false;
    int confirmReads = 0;
};

#endif // COMMANDRUNNER_H
