#ifndef QVCOMMANDRUNNER_H
#define QVCOMMANDRUNNER_H

#include "commandrunner.h"
#include "qvjson.h"
#include "radar1000mcontroller.h"

#include <QHash>
#include <QSet>

#include <memory>
#include <optional>

class FirmwareUpdateRunner;
class ScriptedPoll;

// The commands for a 1000M radar, on Radar1000mController. The radar answers
// a detection write with a status and a port write with the settings it took:
// other settings than the written ones in that answer are a refusal.
class QvCommandRunner : public CommandRunner
{
    Q_OBJECT

public:
    explicit QvCommandRunner(CliSession &session, QObject *parent = nullptr);
    ~QvCommandRunner() override;

protected:
    GroupReplies replies(const QString &group) const override;
    void forgetReplies(const QString &group) override;
    void sendRead(const QString &group) override;
    bool hasArrived(const QString &group) const override;
    QJsonObject radarJson(const QString &group) const override;
    QJsonObject wantedJson(const QString &group) const override;
    QString takeValues(const QString &group, const QJsonObject &values) override;
    void sendWrite(const QString &group) override;
    void forgetAcknowledgements() override;
    bool writeAcknowledged(const QString &group) const override;
    std::optional<qint32> linkRateAfterWrite(const QString &group) const override;
    void runStream() override;
    void runUpdate() override;

private:
    void handleOutcome(Radar1000mController::Outcome outcome, const QString &argument);
    void takePortSettings(const QvPayloads::PortSettings &settings);
    qint32 rateOf(const QvJson::Settings &settings) const;

    std::unique_ptr<Radar1000mController> radar;
    ScriptedPoll *poll = nullptr;

    // The radar's answers as last received, which came since they were last
    // forgotten, and the values each group's write sends.
    QvPayloads::RadarInfo radarInfo;
    QvJson::Settings received;
    QSet<QString> arrived;
    QHash<QString, QvJson::Settings> wanted;
    bool detectionWritten = false;
    // A port write was sent and its answer is still to come.
    bool portWriteAnswerDue = false;
    // The validity of the KLV height that comes next.
    std::optional<quint8> pendingValidity;

    std::unique_ptr<FirmwareUpdateRunner> updateRunner;
};

#endif // QVCOMMANDRUNNER_H
