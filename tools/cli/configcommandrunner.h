#ifndef CONFIGCOMMANDRUNNER_H
#define CONFIGCOMMANDRUNNER_H

#include "commandrunner.h"
#include "configjson.h"
#include "radarconfigcontroller.h"

#include <memory>
#include <optional>

class FirmwareUpdate;
class FirmwareUpdateRunner;
class HeightStreamWriter;
class ScriptedPoll;

// The commands for a 24G or 77G radar, on RadarConfigController (the 77G radar
// on Radar77gController, whose visible update is the 1000M one). A group is
// complete when every reply that carries it has come: on CAN the ports come
// as two replies and the advanced values as two halves.
class ConfigCommandRunner : public CommandRunner
{
    Q_OBJECT

public:
    ConfigCommandRunner(const CliArguments &arguments, CliLink &link, QObject *parent = nullptr);
    ~ConfigCommandRunner() override;

    QString checkArguments() const override;

protected:
    void run() override;

private:
    enum class Group { Device, Description, Ports, Detection, Advanced };
    enum class Part { Device, Description, PortConfig, CanId, Detection, Advance, AdvanceFirstHalf, AdvanceSecondHalf };

    bool overCan() const { return link.kind() == LinkKind::Can; }
    static std::optional<Group> groupNamed(const QString &name);
    QJsonObject groupJson(Group group) const;
    QString applyValues(Group group);

    void read(Group group, std::function<void()> then);
    void sendRead(Group group);
    bool hasArrived(Group group) const;
    void write(Group group, std::function<void()> then);
    void readAll(QList<Group> groups, std::function<void()> then);

    void runInfo();
    void runStream();
    void runUpdate();

    void arrive(Part part);
    bool has(Part part) const { return arrivedParts & (1u << int(part)); }
    void handleOutcome(RadarConfigController::Outcome outcome, const QString &argument);
    void addHeight(double height, int channel);

    std::unique_ptr<RadarConfigController> radar;
    ScriptedPoll *poll = nullptr;
    FirmwareUpdate *visibleUpdate = nullptr;
    ConfigJson json;

    // The radar's values as last received, and which replies came since the
    // last request.
    RadarPayloads::DeviceInfo deviceInfo;
    QString description;
    QString location;
    RadarPayloads::PortConfig ports;
    quint32 canId = 0;
    RadarPayloads::DetectionParams detection;
    ADVANCE_PARAM_t advanced;
    unsigned arrivedParts = 0; // bits of Part
    int acknowledgements = 0;

    std::optional<quint8> pendingValidity;
    std::unique_ptr<HeightStreamWriter> heights;
    std::unique_ptr<FirmwareUpdateRunner> updateRunner;
};

#endif // CONFIGCOMMANDRUNNER_H
