#include "configcommandrunner.h"

#include "firmwareupdaterunner.h"
#include "heightstreamwriter.h"
#include "radar77gcontroller.h"
#include "scriptedcontroller.h"
#include "valuelists.h"

#include <QMetaEnum>

#include <cstdio>

using namespace RadarPayloads;
using Outcome = RadarConfigController::Outcome;

namespace {

const char *groupReply(int group)
{
    static const char *const replies[] = {
        "answer to the device information request (0x0B)",
        "answer to the description read (0x01)",
        "answer to the port configuration read (0x06)",
        "answer to the detection parameter read (0x3C)",
        "answer to the advanced parameter read (0x3D)",
    };
    return replies[group];
}

const char *groupWriteReply(int group)
{
    static const char *const replies[] = {
        "",
        "acknowledgement of the description write (0x01)",
        "acknowledgement of the port configuration write (0x06)",
        "acknowledgement of the detection parameter write (0x3C)",
        "acknowledgement of the advanced parameter write (0x3D)",
    };
    return replies[group];
}

RadarConfigController::CanHeightProtocol canHeightProtocolFor(quint8 canProtocol)
{
    return RadarConfigController::canHeightProtocolForText(ValueLists::canProtocols().value(canProtocol));
}

} // namespace

ConfigCommandRunner::ConfigCommandRunner(const CliArguments &arguments, CliLink &link, QObject *parent)
    : CommandRunner(arguments, link, parent)
    , json(arguments.family == CliArguments::Family::Radar77g)
{
    if (arguments.family == CliArguments::Family::Radar77g) {
        auto *radar77g = new ScriptedController<Radar77gController>;
        poll = radar77g;
        visibleUpdate = &radar77g->qvUpdate;
        radar.reset(radar77g);
    } else {
        auto *radar24g = new ScriptedController<RadarConfigController>;
        poll = radar24g;
        visibleUpdate = &radar24g->update;
        radar.reset(radar24g);
    }
    radar->linkType = link.kind();

    connect(radar.get(), &RadarController::sendBytes, &link, &CliLink::sendBytes);
    connect(radar.get(), &RadarController::sendCanFrame, &link, &CliLink::sendCanFrame);
    connect(&link, &CliLink::bytesReceived, radar.get(), &RadarConfigController::receiveBytes);
    connect(&link, &CliLink::canFrameReceived, radar.get(), &RadarConfigController::receiveCanFrame);

    connect(radar.get(), &RadarConfigController::deviceInfoReceived, this, [this](const DeviceInfo &info) {
        deviceInfo = info;
        arrive(Part::Device);
    });
    connect(radar.get(), &RadarConfigController::basicInfoReceived, this, [this](const BasicInfo &info) {
        description = info.description;
        location = info.location;
        arrive(Part::Description);
    });
    connect(radar.get(), &RadarConfigController::descriptionsReceived, this,
            [this](const QString &readDescription, const QString &readLocation) {
                description = readDescription;
                location = readLocation;
                arrive(Part::Description);
            });
    connect(radar.get(), &RadarConfigController::portConfigReceived, this, [this](const PortConfig &config) {
        ports = config;
        arrive(Part::PortConfig);
    });
    connect(radar.get(), &RadarConfigController::canIdReceived, this, [this](quint32 id) {
        canId = id;
        arrive(Part::CanId);
    });
    connect(radar.get(), &RadarConfigController::detectionParamsReceived, this, [this](const DetectionParams &params) {
        detection = params;
        arrive(Part::Detection);
    });
    connect(radar.get(), &RadarConfigController::advanceParamsReceived, this,
            [this](const ADVANCE_PARAM_t &param, RadarConfigController::AdvancePart part) {
                switch (part) {
                case RadarConfigController::AdvancePart::All:
                    advanced = param;
                    arrive(Part::Advance);
                    break;
                case RadarConfigController::AdvancePart::FirstHalf:
                    advanced.detectGate = param.detectGate;
                    advanced.breakGate = param.breakGate;
                    advanced.pulseWidth = param.pulseWidth;
                    arrive(Part::AdvanceFirstHalf);
                    break;
                case RadarConfigController::AdvancePart::SecondHalf:
                    advanced.adjust = param.adjust;
                    advanced.speedMin = param.speedMin;
                    advanced.speedMax = param.speedMax;
                    arrive(Part::AdvanceSecondHalf);
                    break;
                }
            });
    connect(radar.get(), &RadarConfigController::outcome, this, &ConfigCommandRunner::handleOutcome);
    connect(radar.get(), &RadarConfigController::heightValidityReceived, this,
            [this](quint8 validity, int) { pendingValidity = validity; });
    connect(radar.get(), &RadarConfigController::heightReceived, this, &ConfigCommandRunner::addHeight);
}

ConfigCommandRunner::~ConfigCommandRunner() = default;

std::optional<ConfigCommandRunner::Group> ConfigCommandRunner::groupNamed(const QString &name)
{
    if (name == QLatin1String("description"))
        return Group::Description;
    if (name == QLatin1String("ports"))
        return Group::Ports;
    if (name == QLatin1String("detection"))
        return Group::Detection;
    if (name == QLatin1String("advanced"))
        return Group::Advanced;
    return std::nullopt;
}

QString ConfigCommandRunner::checkArguments() const
{
    if (arguments.command != CliArguments::Command::Set)
        return QString();
    // The values are laid over defaults here only to find bad ones before the
    // radar is reached; the write lays them over the radar's own.
    QString text;
    PortConfig config;
    quint32 id = 0;
    DetectionParams params;
    ADVANCE_PARAM_t param;
    switch (*groupNamed(arguments.group)) {
    case Group::Description:
        return ConfigJson::applyDescription(arguments.values, text, text);
    case Group::Ports:
        return json.applyPorts(arguments.values, config, id);
    case Group::Detection:
        return ConfigJson::applyDetection(arguments.values, params);
    case Group::Advanced:
        return ConfigJson::applyAdvanced(arguments.values, param);
    case Group::Device:
        break;
    }
    return QString();
}

void ConfigCommandRunner::run()
{
    switch (arguments.command) {
    case CliArguments::Command::Info:
        runInfo();
        break;
    case CliArguments::Command::Get: {
        const Group group = *groupNamed(arguments.group);
        read(group, [this, group] {
            printJson(groupJson(group));
            finish(ExitOk);
        });
        break;
    }
    case CliArguments::Command::Set: {
        const Group group = *groupNamed(arguments.group);
        read(group, [this, group] {
            const QString problem = applyValues(group);
            if (!problem.isEmpty()) {
                finish(ExitBadArguments, problem);
                return;
            }
            write(group, [this] { finish(ExitOk); });
        });
        break;
    }
    case CliArguments::Command::Stream:
        runStream();
        break;
    case CliArguments::Command::Update:
        runUpdate();
        break;
    }
}

QJsonObject ConfigCommandRunner::groupJson(Group group) const
{
    switch (group) {
    case Group::Device:
        return ConfigJson::deviceInfo(deviceInfo);
    case Group::Description:
        return ConfigJson::description(description, location);
    case Group::Ports:
        return json.ports(ports, canId);
    case Group::Detection:
        return ConfigJson::detection(detection);
    case Group::Advanced:
        return ConfigJson::advanced(advanced);
    }
    return QJsonObject();
}

QString ConfigCommandRunner::applyValues(Group group)
{
    switch (group) {
    case Group::Description:
        return ConfigJson::applyDescription(arguments.values, description, location);
    case Group::Ports:
        return json.applyPorts(arguments.values, ports, canId);
    case Group::Detection:
        return ConfigJson::applyDetection(arguments.values, detection);
    case Group::Advanced:
        return ConfigJson::applyAdvanced(arguments.values, advanced);
    case Group::Device:
        break;
    }
    return QString();
}

// ---- Reads and writes -----------------------------------------------------

bool ConfigCommandRunner::hasArrived(Group group) const
{
    switch (group) {
    case Group::Device:
        return has(Part::Device);
    case Group::Description:
        return has(Part::Description);
    case Group::Ports:
        return has(Part::PortConfig) && has(Part::CanId);
    case Group::Detection:
        return has(Part::Detection);
    case Group::Advanced:
        return overCan() ? has(Part::AdvanceFirstHalf) && has(Part::AdvanceSecondHalf) : has(Part::Advance);
    }
    return false;
}

void ConfigCommandRunner::read(Group group, std::function<void()> then)
{
    arrivedParts = 0;
    // The CAN description read comes in thirteen blocks and may start over a few
    // times by itself; sending it again would start it over.
    const bool blockRead = group == Group::Description && overCan();
    const int extraMs = blockRead ? RadarConfigController::MaxBasicInfoRestarts * arguments.timeoutMs : 0;
    const auto send = [this, group] { sendRead(group); };
    send();
    wait.start(QLatin1String(groupReply(int(group))), [this, group] { return hasArrived(group); }, std::move(then), extraMs,
               blockRead ? std::function<void()>() : send);
}

void ConfigCommandRunner::sendRead(Group group)
{
    switch (group) {
    case Group::Device:
        poll->pollNow();
        break;
    case Group::Description:
        radar->readBasicInfo();
        break;
    case Group::Ports:
        radar->readPortConfig();
        break;
    case Group::Detection:
        radar->readDetection();
        break;
    case Group::Advanced:
        if (overCan()) {
            radar->readAdvanceFirstHalf();
            radar->readAdvanceSecondHalf();
        } else {
            radar->readAdvance();
        }
        break;
    }
}

void ConfigCommandRunner::write(Group group, std::function<void()> then)
{
    acknowledgements = 0;
    // On CAN the ports go as the record and the identifier, the advanced values
    // as two halves: each is acknowledged on its own.
    const int needed = overCan() && (group == Group::Ports || group == Group::Advanced) ? 2 : 1;
    switch (group) {
    case Group::Description:
        radar->writeBasicInfo(description, location);
        break;
    case Group::Ports:
        radar->writePortConfig(ports, canId);
        break;
    case Group::Detection:
        radar->writeDetection(detection);
        break;
    case Group::Advanced:
        if (overCan()) {
            radar->writeAdvanceFirstHalf(advanced);
            radar->writeAdvanceSecondHalf(advanced);
        } else {
            radar->writeAdvance(advanced);
        }
        break;
    case Group::Device:
        break;
    }
    wait.start(QLatin1String(groupWriteReply(int(group))), [this, needed] { return acknowledgements >= needed; },
               std::move(then));
}

void ConfigCommandRunner::readAll(QList<Group> groups, std::function<void()> then)
{
    if (groups.isEmpty()) {
        then();
        return;
    }
    const Group group = groups.takeFirst();
    read(group, [this, groups, then] { readAll(groups, then); });
}

void ConfigCommandRunner::arrive(Part part)
{
    arrivedParts |= 1u << int(part);
    wait.check();
}

void ConfigCommandRunner::handleOutcome(Outcome outcome, const QString &argument)
{
    switch (outcome) {
    case Outcome::WriteAcknowledged:
    case Outcome::CanBasicInfoWriteDone:
    case Outcome::CanPortWriteDone:
    case Outcome::CanDetectionWriteDone:
    case Outcome::CanAdvanceWriteDone:
        ++acknowledgements;
        wait.check();
        break;
    case Outcome::WriteRefused:
        finish(ExitRefused, QStringLiteral("The radar refused the write with status %1.").arg(argument));
        break;
    case Outcome::CanBasicInfoWriteFailed:
    case Outcome::CanPortWriteFailed:
    case Outcome::CanDetectionWriteFailed:
    case Outcome::CanAdvanceWriteFailed:
        // The CAN answers carry a failure flag, not a status value.
        finish(ExitRefused, QStringLiteral("The radar refused the write (CAN answer %1).")
                                .arg(QLatin1String(QMetaEnum::fromType<Outcome>().valueToKey(int(outcome)))));
        break;
    case Outcome::CanBasicInfoReadFailed:
    case Outcome::CanPortReadFailed:
    case Outcome::CanDetectionReadFailed:
        if (wait.isWaiting())
            finish(ExitRefused, QStringLiteral("The radar refused the read (CAN answer %1).")
                                    .arg(QLatin1String(QMetaEnum::fromType<Outcome>().valueToKey(int(outcome)))));
        break;
    case Outcome::ChecksumError:
        printError(QStringLiteral("checksum error (%1)").arg(argument));
        break;
    case Outcome::ReadFinished:
    case Outcome::CanBasicInfoReading:
    case Outcome::CanBasicInfoReadDone:
    case Outcome::CanBasicInfoWriting:
    case Outcome::CanPortReadDone:
    case Outcome::CanDetectionReadDone:
        break;
    }
}

// ---- info, stream, update ---------------------------------------------------

void ConfigCommandRunner::runInfo()
{
    readAll({Group::Device, Group::Description, Group::Ports, Group::Detection, Group::Advanced}, [this] {
        printJson({{QStringLiteral("family"), arguments.family == CliArguments::Family::Radar77g
                                                  ? QStringLiteral("77G") : QStringLiteral("24G")},
                   {QStringLiteral("radar"), groupJson(Group::Device)},
                   {QStringLiteral("description"), groupJson(Group::Description)},
                   {QStringLiteral("ports"), groupJson(Group::Ports)},
                   {QStringLiteral("detection"), groupJson(Group::Detection)},
                   {QStringLiteral("advanced"), groupJson(Group::Advanced)}});
        finish(ExitOk);
    });
}

void ConfigCommandRunner::runStream()
{
    // The heights are read in the output protocol the radar says it uses.
    read(Group::Detection, [this] {
        const QString comProtocol = ValueLists::comProtocols().value(detection.comProtocol);
        const QString canProtocol = ValueLists::canProtocols().value(detection.canProtocol);
        radar->setHeightProtocol(heightProtocolForComText(comProtocol));
        radar->setCanHeightProtocol(canHeightProtocolFor(detection.canProtocol));
        // Waiting for heights that are never decoded would look like a silent radar.
        if (overCan() ? canHeightProtocolFor(detection.canProtocol) == RadarConfigController::CanHeightProtocol::None
                      : radar->heightProtocol() == HeightProtocol::None) {
            finish(ExitFailure, QStringLiteral("The radar sends its heights as %1 (index %2), which is not decoded.")
                                    .arg(overCan() ? canProtocol : comProtocol)
                                    .arg(overCan() ? detection.canProtocol : detection.comProtocol));
            return;
        }
        heights = std::make_unique<HeightStreamWriter>(output, arguments.count, arguments.durationMs);
        connect(heights.get(), &HeightStreamWriter::finished, this, [this] { finish(ExitOk); });
        heights->start();
    });
}

void ConfigCommandRunner::addHeight(double height, int channel)
{
    // The KLV frames give their validity just before their height.
    const std::optional<quint8> validity = std::exchange(pendingValidity, std::nullopt);
    if (heights)
        heights->addHeight(height, validity ? std::optional<int>(*validity) : std::nullopt, channel);
}

void ConfigCommandRunner::runUpdate()
{
    // A radar that does not answer is not sent into its boot loader.
    read(Group::Device, [this] {
        std::fprintf(stderr, "radar version %s\n", qPrintable(deviceInfo.versionText()));
        poll->pollWanted = true;
        updateRunner = std::make_unique<FirmwareUpdateRunner>(*visibleUpdate, link, arguments.file);
        connect(updateRunner.get(), &FirmwareUpdateRunner::finished, this,
                [this](int exitCode, const QString &message) { finish(exitCode, message); });
        updateRunner->start();
    });
}
