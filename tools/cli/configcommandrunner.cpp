/*
 * Runs the shared commands of CommandRunner for a 24G or 77G radar through a
 * RadarConfigController. The constructor picks the scripted controller for the family and wires
 * its byte and CAN traffic to the link. It turns each decoded reply into a store in `received` (or
 * `deviceInfo`) plus a bit in `arrivedParts`, and arrive() then calls wait.check() so the base
 * class can see whether a group is complete. A group maps to one or two Parts depending on whether
 * the link is CAN, and forgetReplies() clears just those bits before a read. Writes send the
 * `wanted` values that takeValues() built on top of the last read, and handleOutcome() counts
 * acknowledgements or ends the run on a refusal.
 */
#include "configcommandrunner.h"

#include "clisession.h"
#include "firmwareupdaterunner.h"
#include "radar77gcontroller.h"
#include "scriptedcontroller.h"
#include "valuelists.h"

#include <QMetaEnum>

#include <cstdio>

using namespace RadarPayloads;
using Outcome = RadarConfigController::Outcome;

namespace {

const QString kRadar = QStringLiteral("radar");
const QString kDescription = QStringLiteral("description");
const QString kPorts = QStringLiteral("ports");
const QString kDetection = QStringLiteral("detection");
const QString kAdvanced = QStringLiteral("advanced");

// Maps the radar's CAN protocol index to its list text and from that text to the height protocol
// the controller can decode.
RadarConfigController::CanHeightProtocol canHeightProtocolFor(quint8 canProtocol)
{
    return RadarConfigController::canHeightProtocolForText(ValueLists::canProtocols().value(canProtocol));
}

// Gives an outcome's enumerator name for error messages, taken from Qt's meta-object data;
// QMetaEnum::fromType needs Outcome to be registered with Q_ENUM.
QString outcomeName(Outcome outcome)
{
    return QLatin1String(QMetaEnum::fromType<Outcome>().valueToKey(int(outcome)));
}

} // namespace

// The ConfigJson takes the 1000M UART baud list only for the 77G family.
ConfigCommandRunner::ConfigCommandRunner(CliSession &session, RadarFamily family, QObject *parent)
    : CommandRunner(session, family, parent)
    , json(family == RadarFamily::Radar77g)
{
    // The 77G radar runs on Radar77gController, whose qvUpdate serves the update command; the
    // other family uses the plain controller's update. `poll` and `visibleUpdate` point into the
    // object that `radar` owns, so they stay valid exactly as long as `radar` does.
    if (family == RadarFamily::Radar77g) {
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

    // Outgoing bytes and CAN frames go straight to the link, and whatever the link receives goes
    // back into the controller for decoding; the controller's signals below then report each
    // decoded reply.
    connect(radar.get(), &RadarController::sendBytes, &link, &CliLink::sendBytes);
    connect(radar.get(), &RadarController::sendCanFrame, &link, &CliLink::sendCanFrame);
    connect(&link, &CliLink::bytesReceived, radar.get(), &RadarConfigController::receiveBytes);
    connect(&link, &CliLink::canFrameReceived, radar.get(), &RadarConfigController::receiveCanFrame);

    // Each handler stores the values before arrive() marks the part, so when wait.check() runs, a
    // waiter that reads the group already sees the new values.
    connect(radar.get(), &RadarConfigController::deviceInfoReceived, this, [this](const DeviceInfo &info) {
        deviceInfo = info;
        arrive(Part::Device);
    });
    connect(radar.get(), &RadarConfigController::basicInfoReceived, this, [this](const BasicInfo &info) {
        received.description = info.description;
        received.location = info.location;
        arrive(Part::Description);
    });
    // The description can come as a basic-info record or as two texts; both land in the same
    // fields and mark the same part.
    connect(radar.get(), &RadarConfigController::descriptionsReceived, this,
            [this](const QString &readDescription, const QString &readLocation) {
                received.description = readDescription;
                received.location = readLocation;
                arrive(Part::Description);
            });
    connect(radar.get(), &RadarConfigController::portConfigReceived, this, [this](const PortConfig &config) {
        received.ports = config;
        arrive(Part::PortConfig);
    });
    // The ports group waits for this part as well as PortConfig, on every link, because partsOf()
    // lists both.
    connect(radar.get(), &RadarConfigController::canIdReceived, this, [this](quint32 id) {
        received.canId = id;
        arrive(Part::CanId);
    });
    connect(radar.get(), &RadarConfigController::detectionParamsReceived, this, [this](const DetectionParams &params) {
        received.detection = params;
        arrive(Part::Detection);
    });
    // Over serial the advanced values come whole; on CAN they come in two halves. A half
    // overwrites only its own three fields, so the other half keeps whatever the last reply gave
    // it.
    connect(radar.get(), &RadarConfigController::advanceParamsReceived, this,
            [this](const ADVANCE_PARAM_t &param, RadarConfigController::AdvancePart part) {
                ADVANCE_PARAM_t &advanced = received.advanced;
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
    // The validity is held until the next height, and takeHeight() pairs it with that height; the
    // second argument is ignored.
    connect(radar.get(), &RadarConfigController::heightValidityReceived, this,
            [this](quint8 validity, int) { pendingValidity = validity; });
    connect(radar.get(), &RadarConfigController::heightReceived, this, &ConfigCommandRunner::takeHeight);
}

ConfigCommandRunner::~ConfigCommandRunner() = default;

// ---- Groups -------------------------------------------------------------------

CommandRunner::GroupReplies ConfigCommandRunner::replies(const QString &group) const
{
    // readExtraMs and readRepeatable keep their defaults for every group except the description
    // over CAN.
    GroupReplies names;
    if (group == kRadar) {
        names.read = QStringLiteral("answer to the device information request (0x0B)");
    } else if (group == kDescription) {
        names.read = QStringLiteral("answer to the description read (0x01)");
        names.write = QStringLiteral("acknowledgement of the description write (0x01)");
        // The CAN description read comes in thirteen blocks and may start over a
        // few times by itself; sending it again would start it over.
        if (overCan()) {
            // The extra time is one full time-out for each restart the controller allows: N
            // restarts at a 1000 ms time-out add N × 1000 ms to the wait.
            names.readExtraMs = RadarConfigController::MaxBasicInfoRestarts * arguments.timeoutMs;
            names.readRepeatable = false;
        }
    } else if (group == kPorts) {
        names.read = QStringLiteral("answer to the port configuration read (0x06)");
        names.write = QStringLiteral("acknowledgement of the port configuration write (0x06)");
    } else if (group == kDetection) {
        names.read = QStringLiteral("answer to the detection parameter read (0x3C)");
        names.write = QStringLiteral("acknowledgement of the detection parameter write (0x3C)");
    } else {
        // Any name not matched above is treated as the advanced group, here and in partsOf(),
        // sendRead() and sendWrite().
        names.read = QStringLiteral("answer to the advanced parameter read (0x3D)");
        names.write = QStringLiteral("acknowledgement of the advanced parameter write (0x3D)");
    }
    return names;
}

// Lists the parts whose arrival completes a group. They match what sendRead() requests: both
// advanced halves on CAN, one advanced record otherwise.
QList<ConfigCommandRunner::Part> ConfigCommandRunner::partsOf(const QString &group) const
{
    if (group == kRadar)
        return {Part::Device};
    if (group == kDescription)
        return {Part::Description};
    if (group == kPorts)
        return {Part::PortConfig, Part::CanId};
    if (group == kDetection)
        return {Part::Detection};
    if (overCan())
        return {Part::AdvanceFirstHalf, Part::AdvanceSecondHalf};
    return {Part::Advance};
}

void ConfigCommandRunner::forgetReplies(const QString &group)
{
    // Clears only this group's bits, so replies already counted for other groups stay counted.
    // Part has eight values (0 to 7), so each fits as a bit of the unsigned mask.
    for (Part part : partsOf(group))
        arrivedParts &= ~(1u << int(part));
}

bool ConfigCommandRunner::hasArrived(const QString &group) const
{
    // A group with two parts stays incomplete while either part is missing since the last forget.
    for (Part part : partsOf(group)) {
        if (!(arrivedParts & (1u << int(part))))
            return false;
    }
    return true;
}

void ConfigCommandRunner::arrive(Part part)
{
    // Calling wait.check() right away lets the pending wait re-test its condition now instead of
    // only at its time-out.
    arrivedParts |= 1u << int(part);
    wait.check();
}

void ConfigCommandRunner::sendRead(const QString &group)
{
    if (group == kRadar) {
        // The identity is read by polling the scripted controller at once, not by a request of its
        // own.
        poll->pollNow();
    } else if (group == kDescription) {
        radar->readBasicInfo();
    } else if (group == kPorts) {
        radar->readPortConfig();
    } else if (group == kDetection) {
        radar->readDetection();
    } else if (overCan()) {
        // Both halves are requested one after the other; hasArrived() waits for both.
        radar->readAdvanceFirstHalf();
        radar->readAdvanceSecondHalf();
    } else {
        radar->readAdvance();
    }
}

QJsonObject ConfigCommandRunner::radarJson(const QString &group) const
{
    // The "radar" group is rendered from the device information; every other group is rendered
    // from the settings last received.
    return group == kRadar ? ConfigJson::deviceInfo(deviceInfo) : json.group(group, received);
}

QJsonObject ConfigCommandRunner::wantedJson(const QString &group) const
{
    // QHash::value gives default Settings for a group that takeValues() has not filled yet.
    return json.group(group, wanted.value(group));
}

QString ConfigCommandRunner::takeValues(const QString &group, const QJsonObject &values)
{
    // The JSON is laid over a copy of the last read values, so fields it does not set keep the
    // radar's values. The result is stored even when a problem is returned.
    ConfigJson::Settings settings = received;
    const QString problem = json.take(group, values, settings);
    wanted.insert(group, settings);
    return problem;
}

void ConfigCommandRunner::sendWrite(const QString &group)
{
    // The whole group is sent as takeValues() stored it, not only the fields the user named.
    const ConfigJson::Settings settings = wanted.value(group);
    if (group == kDescription) {
        radar->writeBasicInfo(settings.description, settings.location);
    } else if (group == kPorts) {
        radar->writePortConfig(settings.ports, settings.canId);
    } else if (group == kDetection) {
        radar->writeDetection(settings.detection);
    } else if (overCan()) {
        radar->writeAdvanceFirstHalf(settings.advanced);
        radar->writeAdvanceSecondHalf(settings.advanced);
    } else {
        radar->writeAdvance(settings.advanced);
    }
}

bool ConfigCommandRunner::writeAcknowledged(const QString &group) const
{
    // On CAN the ports go as the record and the identifier, the advanced values
    // as two halves: each is acknowledged on its own.
    const int needed = overCan() && (group == kPorts || group == kAdvanced) ? 2 : 1;
    // The count covers every acknowledgement since forgetAcknowledgements(), not per group.
    // Example: a ports write needs 2 over CAN and 1 over serial.
    return acknowledgements >= needed;
}

std::optional<qint32> ConfigCommandRunner::linkRateAfterWrite(const QString &group) const
{
    // Only a ports write can change the rate of the port the link reaches.
    if (group != kPorts)
        return std::nullopt;
    // The port is found by the rates the radar last reported, that is, before the write. Example:
    // rates {115200, 9600, 9600} with the link at 9600 give index 1, the RS232 port.
    const int port = linkPort(json.portRates(received.ports));
    if (port < 0)
        return std::nullopt;
    // Takes the same port's rate from the wanted values and reports it only when it differs from
    // the link's current rate, so an unchanged rate needs no follow-up.
    const qint32 after = json.portRates(wanted.value(group).ports).at(port);
    return after != link.rate() ? std::optional<qint32>(after) : std::nullopt;
}

void ConfigCommandRunner::handleOutcome(Outcome outcome, const QString &argument)
{
    // A serial acknowledgement or any CAN write-done answer counts once, and wait.check() lets
    // writeAcknowledged() compare the new count at once.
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
        // A refusal ends the whole run with ExitRefused; `argument` carries the radar's status.
        finish(ExitRefused, QStringLiteral("The radar refused the write with status %1.").arg(argument));
        break;
    case Outcome::CanBasicInfoWriteFailed:
    case Outcome::CanPortWriteFailed:
    case Outcome::CanDetectionWriteFailed:
    case Outcome::CanAdvanceWriteFailed:
        // The CAN answers carry a failure flag, not a status value.
        finish(ExitRefused, QStringLiteral("The radar refused the write (CAN answer %1).").arg(outcomeName(outcome)));
        break;
    case Outcome::CanBasicInfoReadFailed:
    case Outcome::CanPortReadFailed:
    case Outcome::CanDetectionReadFailed:
        // A CAN read failure ends the run only while a wait is under way; outside a wait it is
        // ignored.
        if (wait.isWaiting())
            finish(ExitRefused, QStringLiteral("The radar refused the read (CAN answer %1).").arg(outcomeName(outcome)));
        break;
    case Outcome::ChecksumError:
        // Checksum errors are printed and counted but do not end the run.
        printError(QStringLiteral("checksum error (%1)").arg(argument));
        countChecksumError();
        break;
    // These outcomes only report progress; the replies themselves arrive through the controller's
    // data signals.
    case Outcome::ReadFinished:
    case Outcome::CanBasicInfoReading:
    case Outcome::CanBasicInfoReadDone:
    case Outcome::CanBasicInfoWriting:
    case Outcome::CanPortReadDone:
    case Outcome::CanDetectionReadDone:
        break;
    }
}

// ---- stream, update -----------------------------------------------------------

void ConfigCommandRunner::runStream()
{
    // The heights are read in the output protocol the radar says it uses.
    read(kDetection, [this] {
        // Both the serial and the CAN height protocols are set from the detection group just read,
        // whatever the link is.
        const DetectionParams &detection = received.detection;
        const QString comProtocol = ValueLists::comProtocols().value(detection.comProtocol);
        const QString canProtocol = ValueLists::canProtocols().value(detection.canProtocol);
        radar->setHeightProtocol(heightProtocolForComText(comProtocol));
        radar->setCanHeightProtocol(canHeightProtocolFor(detection.canProtocol));
        // Waiting for heights that are never decoded would look like a silent radar.
        if (overCan() ? canHeightProtocolFor(detection.canProtocol) == RadarConfigController::CanHeightProtocol::None
                      : radar->heightProtocol() == HeightProtocol::None) {
            // The message gives the protocol's list text and its raw index, so an index the list
            // does not know can still be identified.
            finish(ExitFailure, QStringLiteral("The radar sends its heights as %1 (index %2), which is not decoded.")
                                    .arg(overCan() ? canProtocol : comProtocol)
                                    .arg(overCan() ? detection.canProtocol : detection.comProtocol));
            return;
        }
        // Heights start to be written only after both protocols are set.
        startHeights();
    });
}

void ConfigCommandRunner::takeHeight(double height, int channel)
{
    // The KLV frames give their validity just before their height.
    const std::optional<quint8> validity = std::exchange(pendingValidity, std::nullopt);
    addHeight(height, validity ? std::optional<int>(*validity) : std::nullopt, channel);
}

void ConfigCommandRunner::runUpdate()
{
    // A radar that does not answer is not sent into its boot loader.
    read(kRadar, [this] {
        // The version is printed on stderr before anything is sent toward the boot loader.
        std::fprintf(stderr, "radar version %s\n", qPrintable(deviceInfo.versionText()));
        poll->pollWanted = true;
        // The runner works on the visible update chosen in the constructor and on the same link;
        // its finished signal ends the run with the runner's exit code and message.
        updateRunner = std::make_unique<FirmwareUpdateRunner>(*visibleUpdate, link, arguments.file);
        connect(updateRunner.get(), &FirmwareUpdateRunner::finished, this,
                [this](int exitCode, const QString &message) { finish(exitCode, message); });
        updateRunner->start();
    });
}
