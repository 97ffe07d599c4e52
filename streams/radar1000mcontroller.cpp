/*
 * Controls a 1000M radar over QV frames. The request methods build read or write frames and emit
 * them through sendBytes. receiveBytes feeds each incoming chunk to a QvStreamReceiver and turns
 * its events into signals. Received frames go first to the firmware update, which takes the update
 * commands, and then to the info, detection and port handlers. The last detection read is kept,
 * both to fill a later write and to set the protocol number that chooses the height decoder.
 */
#include "radar1000mcontroller.h"

#include "qvframe.h"
#include "qvframebuilder.h"

#include <QDebug>

using namespace QvPayloads;

namespace {
// The detection command number as upper-case hex text, passed along with
// Outcome::DetectionReadFinished.
const QString kDetectionCommand = QString::number(QvCommand::DetectionSettings, 16).toUpper();
} // namespace

Radar1000mController::Radar1000mController(QObject *parent)
    : RadarController(parent)
    , update(std::make_unique<Firmware1000mProcedure>())
{
    // Frames the update procedure builds go out on the same sendBytes signal as the requests.
    connect(&update, &FirmwareUpdate::sendFrame, this, &RadarController::sendBytes);
}

Radar1000mController::~Radar1000mController() = default;

Firmware1000mProcedure &Radar1000mController::updateProcedure()
{
    // The constructor gave update a Firmware1000mProcedure, which this cast relies on.
    return static_cast<Firmware1000mProcedure &>(update.procedure());
}

void Radar1000mController::setProtocolNumber(int number)
{
    // Takes effect at the next step of the receive loop, which maps the number through
    // heightProtocolForNumber each time.
    protocol = number;
}

// ---- Requests -------------------------------------------------------------

void Radar1000mController::pollRadar()
{
    // The poll asks only for the radar info; its reply marks the COM link as answered in
    // handleRadarInfo.
    readRadarInfo();
}

void Radar1000mController::readAllSettings()
{
    readPortSettings();
    readDetection();
}

quint32 Radar1000mController::settingsGroups() const
{
    // The two groups that readAllSettings asks for; each reply handler marks its own group read.
    return DetectionGroup | PortSettingsGroup;
}

void Radar1000mController::forgetRadar()
{
    // The reserved bytes of the previous radar's reply must not reach the next one.
    detection = DetectionSettings();
}

void Radar1000mController::readRadarInfo()
{
    emit sendBytes(QvFrameBuilder::readFrame(QvCommand::RadarInfo));
}

void Radar1000mController::readDetection()
{
    emit sendBytes(QvFrameBuilder::readFrame(QvCommand::DetectionSettings));
}

void Radar1000mController::writeDetection(quint8 protocolNumber, quint8 detectPeriod)
{
    // Starts from the last read settings, so fields not set here go back as the radar reported
    // them. Before any read, or after forgetRadar, they are default values.
    DetectionSettings settings = detection;
    settings.protocolNumber = protocolNumber;
    settings.detectPeriod = detectPeriod;
    emit sendBytes(QvFrameBuilder::writeFrame(QvCommand::DetectionSettings, settings.writePayload()));
}

void Radar1000mController::readPortSettings()
{
    emit sendBytes(QvFrameBuilder::readFrame(QvCommand::PortSettings));
}

void Radar1000mController::writePortSettings(quint8 baudIndex, quint8 deviceNumber)
{
    const PortSettings settings{baudIndex, deviceNumber};
    emit sendBytes(QvFrameBuilder::writeFrame(QvCommand::PortSettings, settings.writePayload()));
}

// ---- Receive path -----------------------------------------------------------

void Radar1000mController::receiveBytes(const QByteArray &bytes)
{
    RadarController::receiveBytes(bytes);
    // The client index is taken once before the loop; a negative one means no per-client signals
    // are sent.
    const int client = linkClient();
    receiver.start(dataBuffer, bytes);
    for (;;) {
        // The protocol is read at every step: a detection reply may change it.
        const ReceiveEvent &event = receiver.next(dataBuffer, heightProtocolForNumber(protocol));
        switch (event.kind) {
        case ReceiveEvent::Finished:
            return;
        case ReceiveEvent::Frame:
            dispatchFrame(event.frame);
            break;
        case ReceiveEvent::FrameChecksumError:
        case ReceiveEvent::HeightChecksumError:
            // A frame that fails its check yields no value.
            if (client >= 0)
                emit clientChecksumError(client);
            emit checksumErrorRecorded(event.record);
            emit outcome(Outcome::ChecksumError, event.reportArgument());
            break;
        case ReceiveEvent::Height: {
            // Only KLV frames carry a validity byte; for other protocols the client signal gets
            // -1.
            const bool hasValidity = event.protocol == HeightProtocol::Klv;
            if (client >= 0)
                emit clientHeightReceived(client, event.height, hasValidity ? int(event.validity) : -1);
            // The validity comes first: it belongs to the height that follows.
            if (hasValidity)
                emit heightValidityReceived(event.validity);
            emit heightReceived(event.height);
            break;
        }
        case ReceiveEvent::Overflow:
        case ReceiveEvent::InvalidLength:
        case ReceiveEvent::IncompleteFrame:
        // These events need no action here; the receiver has already dropped or held the bytes
        // involved.
        case ReceiveEvent::FrameLoopDone:
            break;
        }
    }
}

bool Radar1000mController::passUpdateReply(FirmwareUpdate &update, const QByteArray &frame)
{
    // Returns true when the command belongs to the firmware update, and dispatchFrame then stops.
    switch (quint8(frame.at(QvFrame::CommandOffset))) {
    case QvCommand::EnterUpdate:
        qDebug() << "Radar Enter OTA Mode Decode.";
        // The enter reply passes only the status read from it; the other three replies are handed
        // over whole.
        update.enterAnswered(Firmware1000mProcedure::enterReplyStatus(frame));
        return true;
    case QvCommand::UpdateReady:
    case QvCommand::ProgramBlock:
    case QvCommand::UpdateFinish:
        update.handleReply(frame);
        return true;
    default:
        return false;
    }
}

void Radar1000mController::dispatchFrame(const QByteArray &frame)
{
    if (passUpdateReply(update, frame))
        return;
    switch (quint8(frame.at(QvFrame::CommandOffset))) {
    case QvCommand::RadarInfo:
        handleRadarInfo(frame);
        break;
    case QvCommand::DetectionSettings:
        handleDetection(frame);
        break;
    case QvCommand::PortSettings:
        handlePortSettings(frame);
        break;
    default:
        break;
    }
}

void Radar1000mController::handleRadarInfo(const QByteArray &frame)
{
    qDebug() << "Radar Info Decode.";
    // A reply too short to hold the info yields nothing; it is logged and dropped.
    const std::optional<RadarInfo> info = RadarInfo::fromReply(frame);
    if (!info) {
        qDebug() << "reply too short:" << frame.toHex(' ');
        return;
    }
    showVersion(info->versionText());
    markComReplied();
    emit radarInfoReceived(*info);
}

void Radar1000mController::handleDetection(const QByteArray &frame)
{
    qDebug() << "Radar Detect Decode.";
    // A write acknowledgement is told apart from a read reply here. It only reports success or
    // refusal and leaves the stored settings as they were.
    if (const std::optional<DetectionWriteResult> result = DetectionWriteResult::fromReply(frame)) {
        emit outcome(result->succeeded() ? Outcome::DetectionWritten : Outcome::DetectionWriteRefused,
                     result->reportArgument());
        return;
    }
    const std::optional<DetectionSettings> settings = DetectionSettings::fromReadReply(frame);
    if (!settings) {
        qDebug() << "reply too short:" << frame.toHex(' ');
        return;
    }
    // The read settings replace the stored ones and set the protocol number. The height frames
    // after this reply, even within the same receive call, are then decoded with the radar's
    // protocol.
    detection = *settings;
    protocol = settings->protocolNumber;
    markRead(DetectionGroup);
    emit detectionSettingsReceived(*settings);
    emit outcome(Outcome::DetectionReadFinished, kDetectionCommand);
}

void Radar1000mController::handlePortSettings(const QByteArray &frame)
{
    qDebug() << "Radar Com Baud Decode.";
    const std::optional<PortSettings> settings = PortSettings::fromReply(frame);
    // A short reply is logged and leaves the port group unread.
    if (!settings) {
        qDebug() << "reply too short:" << frame.toHex(' ');
        return;
    }
    markRead(PortSettingsGroup);
    emit portSettingsReceived(*settings);
}
