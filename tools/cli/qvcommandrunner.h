#ifndef QVCOMMANDRUNNER_H
#define QVCOMMANDRUNNER_H

#include "commandrunner.h"
#include "radar1000mcontroller.h"

#include <memory>
#include <optional>

class FirmwareUpdateRunner;
class HeightStreamWriter;
class ScriptedPoll;

// The commands for a 1000M radar, on Radar1000mController. The radar answers
// a detection write with a status and a port write with the settings it took.
class QvCommandRunner : public CommandRunner
{
    Q_OBJECT

public:
    QvCommandRunner(const CliArguments &arguments, CliLink &link, QObject *parent = nullptr);
    ~QvCommandRunner() override;

    QString checkArguments() const override;

protected:
    void run() override;

private:
    enum class Group { Info, Detection, Ports };

    static Group groupNamed(const QString &name);
    QJsonObject groupJson(Group group) const;
    void read(Group group, std::function<void()> then);
    void readAll(QList<Group> groups, std::function<void()> then);
    void runSet(Group group);
    void runStream();
    void runUpdate();
    void handleOutcome(Radar1000mController::Outcome outcome, const QString &argument);
    void addHeight(double height, std::optional<int> validity);

    std::unique_ptr<Radar1000mController> radar;
    ScriptedPoll *poll = nullptr;

    std::optional<QvPayloads::RadarInfo> radarInfo;
    std::optional<QvPayloads::DetectionSettings> detection;
    std::optional<QvPayloads::PortSettings> ports;
    std::optional<bool> detectionWritten;
    // A KLV height waits here for its validity.
    std::optional<double> pendingHeight;

    std::unique_ptr<HeightStreamWriter> heights;
    std::unique_ptr<FirmwareUpdateRunner> updateRunner;
};

#endif // QVCOMMANDRUNNER_H
