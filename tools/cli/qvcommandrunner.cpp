/*
 * Implements the command runner's group hooks for the 1000M radar with three groups: radar,
 * detection and ports. Each group is read by its own request, and its answer is stored and added
 * to arrived. Every answer handler then calls wait.check() so the base can go on. Writes send the
 * values prepared by takeValues(). A detection write is acknowledged by a DetectionWritten
 * outcome; a port write is acknowledged by the settings echoed back. Stream and update each read
 * one group first, then start the heights or the firmware update.
 */
#include "qvcommandrunner.h"

#include "clisession.h"
#include "firmwareupdaterunner.h"
#include "qvstreamreceiver.h"
#include "scriptedcontroller.h"

#include <cstdio>

using namespace QvPayloads;
using Outcome = Radar1000mController::Outcome;

namespace {
// These group names key arrived and wanted. Every hook treats a name other than radar and
// detection as ports.
const QString kRadar = QStringLiteral("radar");
const QString kDetection = QStringLiteral("detection");
const QString kPorts = QStringLiteral("ports");
} // namespace

QvCommandRunner::QvCommandRunner(CliSession &session, QObject *parent)
    : CommandRunner(session, RadarFamily::Radar1000m, parent)
{
    // radar owns the controller; poll is a second, non-owning pointer to the same object, used in
    // runUpdate().
    auto *controller = new ScriptedController<Radar1000mController>;
    poll = controller;
    radar.reset(controller);
    radar->linkType = link.kind();

    // Bytes flow both ways between the controller and the link.
    connect(radar.get(), &RadarController::sendBytes, &link, &CliLink::sendBytes);
    connect(&link, &CliLink::bytesReceived, radar.get(), &Radar1000mController::receiveBytes);

    connect(radar.get(), &Radar1000mController::radarInfoReceived, this, [this](const RadarInfo &info) {
        // The reply is stored before it is marked arrived and wait.check() runs, so whatever the
        // check resumes sees the new values.
        radarInfo = info;
        arrived.insert(kRadar);
        wait.check();
    });
    connect(radar.get(), &Radar1000mController::detectionSettingsReceived, this,
            [this](const DetectionSettings &settings) {
                received.detection = settings;
                arrived.insert(kDetection);
                wait.check();
            });
    connect(radar.get(), &Radar1000mController::portSettingsReceived, this, &QvCommandRunner::takePortSettings);
    connect(radar.get(), &Radar1000mController::outcome, this, &QvCommandRunner::handleOutcome);
    // A KLV height is written with its validity, which comes just before it.
    connect(radar.get(), &Radar1000mController::heightValidityReceived, this,
            [this](quint8 validity) { pendingValidity = validity; });
    connect(radar.get(), &Radar1000mController::heightReceived, this, [this](double height) {
        // Each validity is consumed by one height. A height with no validity before it is written
        // without one, always on channel 1.
        const std::optional<quint8> validity = std::exchange(pendingValidity, std::nullopt);
        addHeight(height, validity ? std::optional<int>(*validity) : std::nullopt, 1);
    });
}

QvCommandRunner::~QvCommandRunner() = default;

void QvCommandRunner::takePortSettings(const PortSettings &settings)
{
    received.ports = settings;
    arrived.insert(kPorts);
    // The answer to a port write carries the settings the radar kept.
    if (std::exchange(portWriteAnswerDue, false) && !confirmingWrite()) {
        const PortSettings &asked = wanted.value(kPorts).ports;
        // For example, writing baudIndex 3 and getting back baudIndex 2 ends the command with
        // ExitRefused and skips wait.check().
        if (settings.baudIndex != asked.baudIndex || settings.deviceNumber != asked.deviceNumber) {
            finish(ExitRefused, QStringLiteral("The radar kept baudIndex %1 and deviceNumber %2.")
                                    .arg(settings.baudIndex)
                                    .arg(settings.deviceNumber));
            return;
        }
    }
    wait.check();
}

// ---- Groups -------------------------------------------------------------------

CommandRunner::GroupReplies QvCommandRunner::replies(const QString &group) const
{
    // Any group other than radar and detection gets the port texts. The radar group gets no write
    // text.
    GroupReplies names;
    if (group == kRadar) {
        names.read = QStringLiteral("answer to the radar information read (0x70)");
    } else if (group == kDetection) {
        names.read = QStringLiteral("answer to the detection read (0x20)");
        names.write = QStringLiteral("answer to the detection write (0x20)");
    } else {
        names.read = QStringLiteral("answer to the port settings read (0x24)");
        names.write = QStringLiteral("answer to the port settings write (0x24)");
    }
    return names;
}

void QvCommandRunner::forgetReplies(const QString &group)
{
    // Removing the group makes hasArrived() false until a fresh answer comes, so an earlier reply
    // is not taken for the new one.
    arrived.remove(group);
}

void QvCommandRunner::sendRead(const QString &group)
{
    if (group == kRadar)
        radar->readRadarInfo();
    else if (group == kDetection)
        radar->readDetection();
    else
        radar->readPortSettings();
}

bool QvCommandRunner::hasArrived(const QString &group) const
{
    return arrived.contains(group);
}

QJsonObject QvCommandRunner::radarJson(const QString &group) const
{
    return group == kRadar ? QvJson::radarInfo(radarInfo) : QvJson::group(group, received);
}

QJsonObject QvCommandRunner::wantedJson(const QString &group) const
{
    return QvJson::group(group, wanted.value(group));
}

QString QvCommandRunner::takeValues(const QString &group, const QJsonObject &values)
{
    // The values start from the last received settings, so fields missing from the JSON keep the
    // radar's values. The result is stored even when there is a problem, and the problem goes back
    // to the caller.
    QvJson::Settings settings = received;
    const QString problem = QvJson::take(group, values, settings);
    wanted.insert(group, settings);
    return problem;
}

void QvCommandRunner::sendWrite(const QString &group)
{
    // For a group that takeValues() never filled, value() gives default settings.
    const QvJson::Settings settings = wanted.value(group);
    if (group == kDetection) {
        radar->writeDetection(settings.detection.protocolNumber, settings.detection.detectPeriod);
    } else {
        // Set before sending, so the next port answer is compared with what was written.
        portWriteAnswerDue = true;
        radar->writePortSettings(settings.ports.baudIndex, settings.ports.deviceNumber);
    }
}

void QvCommandRunner::forgetAcknowledgements()
{
    // Cleared so an acknowledgement from an earlier write is not taken for the next one.
    detectionWritten = false;
    portWriteAnswerDue = false;
}

bool QvCommandRunner::writeAcknowledged(const QString &group) const
{
    // The port write's answer is the settings themselves, which the base compares.
    return group == kDetection && detectionWritten;
}

qint32 QvCommandRunner::rateOf(const QvJson::Settings &settings) const
{
    // The baud index selects from the family's rate list. An index outside that list gives 0.
    return RadarFamilies::uartBaudRates(RadarFamily::Radar1000m).value(settings.ports.baudIndex);
}

std::optional<qint32> QvCommandRunner::linkRateAfterWrite(const QString &group) const
{
    // There is no rate change unless the group is ports and linkPort() accepts the current rate.
    // The written rate is then returned only when it differs from link.rate().
    if (group != kPorts || linkPort({rateOf(received)}) < 0)
        return std::nullopt;
    const qint32 after = rateOf(wanted.value(group));
    return after != link.rate() ? std::optional<qint32>(after) : std::nullopt;
}

void QvCommandRunner::handleOutcome(Outcome outcome, const QString &argument)
{
    // A refusal ends the command at once. A checksum error is printed and counted while the waits
    // go on. DetectionReadFinished needs nothing here.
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
        countChecksumError();
        break;
    case Outcome::DetectionReadFinished:
        break;
    }
}

// ---- stream, update -----------------------------------------------------------

void QvCommandRunner::runStream()
{
    // The detection settings name the output protocol; the controller takes it
    // from the reply.
    read(kDetection, [this] {
        // Waiting for heights that are never decoded would look like a silent radar.
        if (heightProtocolForNumber(received.detection.protocolNumber) == HeightProtocol::None) {
            // The protocol number comes from the detection answer just read. A number with no
            // decoder ends the command with ExitFailure instead of starting the stream.
            finish(ExitFailure, QStringLiteral("The radar sends its heights in protocol %1, which is not decoded.")
                                    .arg(received.detection.protocolNumber));
            return;
        }
        // Reached only inside read()'s callback, once the detection answer has arrived.
        startHeights();
    });
}

void QvCommandRunner::runUpdate()
{
    // A radar that does not answer is not sent into its update mode.
    read(kRadar, [this] {
        // The version is printed before the update starts, so a script's log keeps the version the
        // radar had before.
        std::fprintf(stderr, "radar version %s\n", qPrintable(radarInfo.versionText()));
        poll->pollWanted = true;
        // The update runner belongs to this object. The path is the file main() already checked.
        updateRunner = std::make_unique<FirmwareUpdateRunner>(radar->update, link, arguments.file);
        connect(updateRunner.get(), &FirmwareUpdateRunner::finished, this,
                [this](int exitCode, const QString &message) { finish(exitCode, message); });
        updateRunner->start();
    });
}
