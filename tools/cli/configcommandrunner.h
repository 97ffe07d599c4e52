#ifndef CONFIGCOMMANDRUNNER_H
#define CONFIGCOMMANDRUNNER_H

#include "commandrunner.h"
#include "configjson.h"
#include "radarconfigcontroller.h"

#include <QHash>

#include <memory>
#include <optional>

class FirmwareUpdate;
class FirmwareUpdateRunner;
class ScriptedPoll;

// The commands for a 24G or 77G radar, on RadarConfigController (the 77G radar
// on Radar77gController, whose visible update is the 1000M one). A group is
// complete when every reply that carries it has come: on CAN the ports come
// as two replies and the advanced values as two halves, and each half of a
// write is acknowledged on its own.
class ConfigCommandRunner : public CommandRunner
{
    Q_OBJECT

public:
    ConfigCommandRunner(CliSession &session, RadarFamily family, QObject *parent = nullptr);
    ~ConfigCommandRunner() override;

protected:
    GroupReplies replies(const QString &group) const override;
    void forgetReplies(const QString &group) override;
    void sendRead(const QString &group) override;
    bool hasArrived(const QString &group) const override;
    QJsonObject radarJson(const QString &group) const override;
    QJsonObject wantedJson(const QString &group) const override;
    QString takeValues(const QString &group, const QJsonObject &values) override;
    void sendWrite(const QString &group) override;
    void forgetAcknowledgements() override { acknowledgements = 0; }
    bool writeAcknowledged(const QString &group) const override;
    std::optional<qint32> linkRateAfterWrite(const QString &group) const override;
    void runStream() override;
    void runUpdate() override;

private:
    enum class Part { Device, Description, PortConfig, CanId, Detection, Advance, AdvanceFirstHalf, AdvanceSecondHalf };

    bool overCan() const { return link.kind() == LinkKind::Can; }
    // The replies that carry a group on this link.
    QList<Part> partsOf(const QString &group) const;
    void arrive(Part part);
    void handleOutcome(RadarConfigController::Outcome outcome, const QString &argument);
    void takeHeight(double height, int channel);

    std::unique_ptr<RadarConfigController> radar;
    ScriptedPoll *poll = nullptr;
    FirmwareUpdate *visibleUpdate = nullptr;
    ConfigJson json;

    // The radar's values as last received, which replies came since they were
    // last forgotten, and the values each group's write sends.
    RadarPayloads::DeviceInfo deviceInfo;
    ConfigJson::Settings received;
    unsigned arrivedParts = 0; // bits of Part
    QHash<QString, ConfigJson::Settings> wanted;
    int acknowledgements = 0;

    std::optional<quint8> pendingValidity;
    std::unique_ptr<FirmwareUpdateRunner> updateRunner;
};

#endif // CONFIGCOMMANDRUNNER_H
