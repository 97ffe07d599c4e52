#include "qvcommandrunner.h"

#include "firmwareupdaterunner.h"
#include "heightstreamwriter.h"
#include "qvjson.h"
#include "qvstreamreceiver.h"
#include "scriptedcontroller.h"

#include <cstdio>

using namespace QvPayloads;
using Outcome = Radar1000mController::Outcome;

QvCommandRunner::QvCommandRunner(const CliArguments &arguments, CliLink &link, QObject *parent)
    : CommandRunner(arguments, link, parent)
{
    auto *controller = new ScriptedController<Radar1000mController>;
    poll = controller;
    radar.reset(controller);
    radar->linkType = link.kind();

    connect(radar.get(), &RadarController::sendBytes, &link, &CliLink::sendBytes);
    connect(&link, &CliLink::bytesReceived, radar.get(), &Radar1000mController::receiveBytes);

    connect(radar.get(), &Radar1000mController::radarInfoReceived, this, [this](const RadarInfo &info) {
        radarInfo = info;
        wait.check();
    });
    connect(radar.get(), &Radar1000mController::detectionSettingsReceived, this,
            [this](const DetectionSettings &settings) {
                detection = settings;
                wait.check();
            });
    connect(radar.get(), &Radar1000mController::portSettingsReceived, this, [this](const PortSettings &settings) {
        ports = settings;
        wait.check();
    });
    connect(radar.get(), &Radar1000mController::outcome, this, &QvCommandRunner::handleOutcome);
    connect(radar.get(), &Radar1000mController::heightReceived, this, [this](double height) {
        // A KLV height is written with its validity, which follows it.
        if (heightProtocolForNumber(radar->protocolNumber()) != HeightProtocol::Klv)
            addHeight(height, std::nullopt);
        else
            pendingHeight = height;
    });
    connect(radar.get(), &Radar1000mController::heightValidityReceived, this, [this](quint8 validity) {
        if (const std::optional<double> height = std::exchange(pendingHeight, std::nullopt))
            addHeight(*height, validity);
    });
}

QvCommandRunner::~QvCommandRunner() = default;

QvCommandRunner::Group QvCommandRunner::groupNamed(const QString &name)
{
    return name == QLatin1String("ports") ? Group::Ports : Group::Detection;
}

QString QvCommandRunner::checkArguments() const
{
    if (arguments.command != CliArguments::Command::Set)
        return QString();
    // Laid over defaults only to find bad values before the radar is reached.
    DetectionSettings someDetection;
    PortSettings somePorts;
    return groupNamed(arguments.group) == Group::Ports ? QvJson::applyPorts(arguments.values, somePorts)
                                                       : QvJson::applyDetection(arguments.values, someDetection);
}

void QvCommandRunner::run()
{
    switch (arguments.command) {
    case CliArguments::Command::Info:
        readAll({Group::Info, Group::Detection, Group::Ports}, [this] {
            printJson({{QStringLiteral("family"), QStringLiteral("1000M")},
                       {QStringLiteral("radar"), groupJson(Group::Info)},
                       {QStringLiteral("detection"), groupJson(Group::Detection)},
                       {QStringLiteral("ports"), groupJson(Group::Ports)}});
            finish(ExitOk);
        });
        break;
    case CliArguments::Command::Get: {
        const Group group = groupNamed(arguments.group);
        read(group, [this, group] {
            printJson(groupJson(group));
            finish(ExitOk);
        });
        break;
    }
    case CliArguments::Command::Set:
        runSet(groupNamed(arguments.group));
        break;
    case CliArguments::Command::Stream:
        runStream();
        break;
    case CliArguments::Command::Update:
        runUpdate();
        break;
    }
}

QJsonObject QvCommandRunner::groupJson(Group group) const
{
    switch (group) {
    case Group::Info:
        return QvJson::radarInfo(*radarInfo);
    case Group::Detection:
        return QvJson::detection(*detection);
    case Group::Ports:
        return QvJson::ports(*ports);
    }
    return QJsonObject();
}

void QvCommandRunner::read(Group group, std::function<void()> then)
{
    switch (group) {
    case Group::Info:
        radarInfo.reset();
        radar->readRadarInfo();
        wait.start(QStringLiteral("answer to the radar information read (0x70)"), [this] { return bool(radarInfo); },
                   std::move(then), 0, [this] { radar->readRadarInfo(); });
        break;
    case Group::Detection:
        detection.reset();
        radar->readDetection();
        wait.start(QStringLiteral("answer to the detection read (0x20)"), [this] { return bool(detection); },
                   std::move(then), 0, [this] { radar->readDetection(); });
        break;
    case Group::Ports:
        ports.reset();
        radar->readPortSettings();
        wait.start(QStringLiteral("answer to the port settings read (0x24)"), [this] { return bool(ports); },
                   std::move(then), 0, [this] { radar->readPortSettings(); });
        break;
    }
}

void QvCommandRunner::readAll(QList<Group> groups, std::function<void()> then)
{
    if (groups.isEmpty()) {
        then();
        return;
    }
    const Group group = groups.takeFirst();
    read(group, [this, groups, then] { readAll(groups, then); });
}

void QvCommandRunner::runSet(Group group)
{
    read(group, [this, group] {
        if (group == Group::Detection) {
            DetectionSettings wanted = *detection;
            const QString problem = QvJson::applyDetection(arguments.values, wanted);
            if (!problem.isEmpty()) {
                finish(ExitBadArguments, problem);
                return;
            }
            detectionWritten.reset();
            radar->writeDetection(wanted.protocolNumber, wanted.detectPeriod);
            wait.start(QStringLiteral("answer to the detection write (0x20)"), [this] { return bool(detectionWritten); },
                       [this] { finish(ExitOk); });
            return;
        }
        PortSettings wanted = *ports;
        const QString problem = QvJson::applyPorts(arguments.values, wanted);
        if (!problem.isEmpty()) {
            finish(ExitBadArguments, problem);
            return;
        }
        ports.reset();
        radar->writePortSettings(wanted.baudIndex, wanted.deviceNumber);
        wait.start(QStringLiteral("answer to the port settings write (0x24)"), [this] { return bool(ports); },
                   [this, wanted] {
                       // The radar answers with the settings it now has.
                       if (ports->baudIndex != wanted.baudIndex || ports->deviceNumber != wanted.deviceNumber)
                           finish(ExitRefused, QStringLiteral("The radar kept baudIndex %1 and deviceNumber %2.")
                                                   .arg(ports->baudIndex)
                                                   .arg(ports->deviceNumber));
                       else
                           finish(ExitOk);
                   });
    });
}

void QvCommandRunner::handleOutcome(Outcome outcome, const QString &argument)
{
    switch (outcome) {
    case Outcome::DetectionWritten:
        detectionWritten = true;
        wait.check();
        break;
    case Outcome::DetectionWriteRefused:
        finish(ExitRefused, QStringLiteral("The radar refused the write with status %1.").arg(argument));
        break;
    case Outcome::ChecksumError:
        printError(QStringLiteral("checksum error (%1)").arg(argument));
        break;
    case Outcome::DetectionReadFinished:
        break;
    }
}

void QvCommandRunner::runStream()
{
    // The detection settings name the output protocol; the controller takes it
    // from the reply.
    read(Group::Detection, [this] {
        // Waiting for heights that are never decoded would look like a silent radar.
        if (heightProtocolForNumber(detection->protocolNumber) == HeightProtocol::None) {
            finish(ExitFailure, QStringLiteral("The radar sends its heights in protocol %1, which is not decoded.")
                                    .arg(detection->protocolNumber));
            return;
        }
        heights = std::make_unique<HeightStreamWriter>(output, arguments.count, arguments.durationMs);
        connect(heights.get(), &HeightStreamWriter::finished, this, [this] { finish(ExitOk); });
        heights->start();
    });
}

void QvCommandRunner::addHeight(double height, std::optional<int> validity)
{
    if (heights)
        heights->addHeight(height, validity, 1);
}

void QvCommandRunner::runUpdate()
{
    // A radar that does not answer is not sent into its update mode.
    read(Group::Info, [this] {
        std::fprintf(stderr, "radar version %s\n", qPrintable(radarInfo->versionText()));
        poll->pollWanted = true;
        updateRunner = std::make_unique<FirmwareUpdateRunner>(radar->update, link, arguments.file);
        connect(updateRunner.get(), &FirmwareUpdateRunner::finished, this,
                [this](int exitCode, const QString &message) { finish(exitCode, message); });
        updateRunner->start();
    });
}
