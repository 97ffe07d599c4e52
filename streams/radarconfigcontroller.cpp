/*
 * Drives the radar's configuration protocol on two paths at once: most requests go out both as a
 * byte-stream configuration frame and as a CAN request, and replies from either path feed the same
 * signals. Stream bytes collect in one buffer per source: the current link, the server's current
 * device and each other client. A fresh ConfigStreamReceiver turns each buffer into frames,
 * heights and checksum errors, and frames are dispatched by their command byte. CAN replies are
 * dispatched by identifier through a static table that also gives each reply's minimum payload.
 * Shared state links the paths: comProtocol picks the stream height decoder, deviceNumber picks
 * the NRA24 CAN height identifier, and the CAN basic information moves through start, blocks and
 * end.
 */
#include "radarconfigcontroller.h"

#include "configframebuilder.h"
#include "devicenumber.h"
#include "writeack.h"

#include <QDebug>
#include <QScopedValueRollback>

using namespace RadarPayloads;

namespace {

// Commands of the configuration frames.
constexpr quint8 kBasicInfo = 0x01;
constexpr quint8 kPortConfig = 0x06;
constexpr quint8 kDeviceInfo = 0x0B;
constexpr quint8 kEchoData = 0x0C;
constexpr quint8 kFirmwareBlock = 0x15;
constexpr quint8 kEnterUpdate = 0x16;
constexpr quint8 kDetectionParams = 0x3C;
constexpr quint8 kAdvanceParams = 0x3D;

// Frame lengths of the writes: 9 bytes of frame around the payload.
constexpr quint16 kBasicInfoWriteLength = 83;
// For example, the port write's 28 bytes leave 19 payload bytes for the write guard, the port
// record and the CAN id bytes.
constexpr quint16 kPortConfigWriteLength = 28;
constexpr quint16 kDetectionWriteLength = 35;
constexpr quint16 kAdvanceWriteLength = 29;

// Constants the radar expects in the basic-information writes.
constexpr quint16 kBasicInfoWriteTag = 13;
// Eleven is the count of blocks, indices 0 to kLastWriteBlock, that handleBasicInfoWriteStart
// sends.
constexpr quint16 kBasicInfoCanBlocks = 11;

// CAN basic-information read: 13 blocks of 5 bytes, of which the first 64 are
// the two text fields.
constexpr int kReadBlockCount = 13;
// kReadTotal is 65, and handleBasicInfoBlock accepts a read only when exactly this many bytes have
// collected.
constexpr int kReadBlockSize = 5;
constexpr int kReadTotal = kReadBlockCount * kReadBlockSize;
// CAN basic-information write: 10 blocks of 6 bytes and one of 4.
constexpr int kWriteBlockSize = 6;
// Indices 0 to 10 start at offsets 0 to 60, so block 10 gets the last four bytes of the 64-byte
// text block.
constexpr int kLastWriteBlock = 10;

namespace CanId {
// Each reply arrives on its request identifier plus one, for example 0x309 to 0x30A, as
// canHandlers shows.
constexpr quint16 DetectionRead = 0x309;
constexpr quint16 DetectionWrite = 0x30B;
constexpr quint16 AdvanceFirstRead = 0x30D;
constexpr quint16 AdvanceFirstWrite = 0x30F;
constexpr quint16 AdvanceSecondRead = 0x311;
constexpr quint16 AdvanceSecondWrite = 0x313;
constexpr quint16 PortConfigRead = 0x315;
constexpr quint16 PortConfigWrite = 0x317;
constexpr quint16 CanIdRead = 0x319;
constexpr quint16 CanIdWrite = 0x31B;
constexpr quint16 BasicInfoReadStart = 0x31D;
constexpr quint16 BasicInfoWriteStart = 0x31F;
constexpr quint16 BasicInfoReadEnd = 0x321;
constexpr quint16 BasicInfoWriteEnd = 0x323;
constexpr quint16 BasicInfoReadBlock = 0x325;
constexpr quint16 BasicInfoWriteBlock = 0x327;
constexpr quint16 DeviceInfoRead = 0x329;
} // namespace CanId

// Callers keep the index below the minimum payload in canHandlers: the detection read needs 8
// bytes and tests byte 7. The write-start handler has a minimum of 0, so it tests for an empty
// payload first.
bool statusOk(const QByteArray &payload, int index)
{
    return payload.at(index) == 0;
}

} // namespace

RadarConfigController::RadarConfigController(QObject *parent)
    : RadarController(parent)
    , update(std::make_unique<Firmware24gProcedure>())
{
    // The 24G update's frames share the byte-stream link with the configuration requests.
    connect(&update, &FirmwareUpdate::sendFrame, this, &RadarController::sendBytes);
}

RadarConfigController::~RadarConfigController() = default;

Firmware24gProcedure &RadarConfigController::updateProcedure()
{
    // The cast holds because the constructor gave update a Firmware24gProcedure.
    return static_cast<Firmware24gProcedure &>(update.procedure());
}

const RadarConfigController::CanHandlerMap &RadarConfigController::canHandlers()
{
    // Built once on first use. receiveCanFrame drops any payload shorter than an entry's minimum
    // before it calls the handler. Some replies share a handler: 0x31C with the port write, and
    // 0x310 and 0x314 with the advance write.
    static const CanHandlerMap handlers = {
        {0x30A, {&RadarConfigController::handleDetectionRead, 8}},
        {0x30C, {&RadarConfigController::handleDetectionWrite, 1}},
        {0x30E, {&RadarConfigController::handleAdvanceFirstHalfRead, 6}},
        {0x310, {&RadarConfigController::handleAdvanceWrite, 1}},
        {0x312, {&RadarConfigController::handleAdvanceSecondHalfRead, 6}},
        {0x314, {&RadarConfigController::handleAdvanceWrite, 1}},
        {0x316, {&RadarConfigController::handlePortConfigRead, 8}},
        {0x318, {&RadarConfigController::handlePortConfigWrite, 1}},
        {0x31A, {&RadarConfigController::handleCanIdRead, 6}},
        {0x31C, {&RadarConfigController::handlePortConfigWrite, 1}},
        {0x31E, {&RadarConfigController::handleBasicInfoReadStart, 2}},
        // The radar may answer the write start without a payload: that means go ahead.
        {0x320, {&RadarConfigController::handleBasicInfoWriteStart, 0}},
        {0x322, {&RadarConfigController::handleBasicInfoReadEnd, 1}},
        {0x324, {&RadarConfigController::handleBasicInfoWriteEnd, 1}},
        {0x326, {&RadarConfigController::handleBasicInfoBlock, 8}},
        {0x328, {&RadarConfigController::handleBasicInfoBlockWritten, 3}},
        {0x32A, {&RadarConfigController::handleDeviceInfoCan, 6}},
    };
    return handlers;
}

// The match is exact and case-sensitive. Any other text gives None, which turns off both CAN
// height decoders in handleCanHeightFrame.
RadarConfigController::CanHeightProtocol RadarConfigController::canHeightProtocolForText(const QString &text)
{
    if (text == QLatin1String("CAN_NRA24"))
        return CanHeightProtocol::Nra24;
    if (text == QLatin1String("CAN_KLV"))
        return CanHeightProtocol::Klv;
    return CanHeightProtocol::None;
}

void RadarConfigController::setHeightProtocol(HeightProtocol protocol)
{
    comProtocol = protocol;
    // Bytes of the previous output protocol must not be decoded as the new one.
    // A detection reply that brings the change is different: what follows it
    // was sent in the radar's protocol, often the next reply of the same read.
    if (!decoding)
        dataBuffer.clear();
}

// ---- Requests -------------------------------------------------------------

void RadarConfigController::sendReadFrame(quint8 command)
{
    // A read frame carries only the command; the radar answers with the same command byte, which
    // dispatchFrame switches on.
    emit sendBytes(ConfigFrameBuilder::readFrame(command));
}

void RadarConfigController::sendWriteFrame(quint8 command, quint16 totalLength, const QByteArray &payload)
{
    emit sendBytes(ConfigFrameBuilder::writeFrame(command, totalLength, payload));
}

void RadarConfigController::sendCanRequest(quint16 identifier, const QByteArray &payload)
{
    emit sendCanFrame(ConfigFrameBuilder::canRequest(identifier, payload));
}

void RadarConfigController::pollRadar()
{
    // The device information is asked for on both paths. A serial answer calls markComReplied and
    // a CAN answer calls markCanReplied, so either path can show the radar as present.
    sendReadFrame(kDeviceInfo);
    sendCanRequest(CanId::DeviceInfoRead);
}

void RadarConfigController::readAllSettings()
{
    // The serial advance read and the two CAN halves are all sent, because each path has its own
    // requests.
    readBasicInfo();
    readPortConfig();
    readDetection();
    readAdvance();
    readAdvanceFirstHalf();
    readAdvanceSecondHalf();
}

quint32 RadarConfigController::settingsGroups() const
{
    // These are the groups that this controller's reply handlers pass to markRead.
    return BasicInfoGroup | PortConfigGroup | CanIdGroup | DetectionGroup | AdvanceFirstHalfGroup
        | AdvanceSecondHalfGroup;
}

void RadarConfigController::forgetRadar()
{
    // Clearing the partial CAN read keeps blocks of the previous radar out of the next one's basic
    // information.
    blockAccumulator.clear();
    descriptionBlock.clear();
    basicInfoRestarts = 0;
}

void RadarConfigController::readBasicInfo()
{
    // A read asked for from outside gets the full number of retries; the retries from
    // handleBasicInfoBlock bypass this reset.
    basicInfoRestarts = 0;
    sendReadFrame(kBasicInfo);
    requestBasicInfoOverCan();
}

void RadarConfigController::requestBasicInfoOverCan()
{
    sendCanRequest(CanId::BasicInfoReadStart);
}

void RadarConfigController::writeBasicInfo(const QString &description, const QString &location)
{
    // The text block is kept in a member because the CAN blocks are sent from it only later, once
    // the radar answers the write start.
    descriptionBlock = BasicInfo::textBlock(description, location);
    sendWriteFrame(kBasicInfo, kBasicInfoWriteLength,
                   ConfigFrameBuilder::writeGuard() + le16Bytes(kBasicInfoWriteTag) + descriptionBlock);
    // The CAN write only announces the block count here; the data blocks follow in
    // handleBasicInfoWriteStart.
    sendCanRequest(CanId::BasicInfoWriteStart, le16Bytes(kBasicInfoCanBlocks));
}

void RadarConfigController::readPortConfig()
{
    sendReadFrame(kPortConfig);
    // Over CAN the port record and the CAN id are two reads, while the single serial reply carries
    // both of them.
    sendCanRequest(CanId::PortConfigRead);
    sendCanRequest(CanId::CanIdRead);
}

void RadarConfigController::writePortConfig(const PortConfig &config, quint32 canId)
{
    sendWriteFrame(kPortConfig, kPortConfigWriteLength,
                   ConfigFrameBuilder::writeGuard() + config.record() + PortConfig::canIdBytes(canId));
    sendCanRequest(CanId::PortConfigWrite, config.record());
    sendCanRequest(CanId::CanIdWrite, PortConfig::canIdBytes(canId));
}

void RadarConfigController::readDetection()
{
    sendReadFrame(kDetectionParams);
    sendCanRequest(CanId::DetectionRead);
}

void RadarConfigController::writeDetection(const DetectionParams &params)
{
    // The new device number is held back until the write is acknowledged: checkWriteAck copies it
    // into deviceNumber only on success.
    writtenDeviceNumber = params.deviceNumber;
    sendWriteFrame(kDetectionParams, kDetectionWriteLength, ConfigFrameBuilder::writeGuard() + params.record());
    sendCanRequest(CanId::DetectionWrite, params.canPayload());
    // The radar may switch its output protocol: old stream bytes would be misread.
    dataBuffer.clear();
}

void RadarConfigController::readAdvance()
{
    // The advance parameters are read here on the serial link only; CAN has two half reads of its
    // own.
    sendReadFrame(kAdvanceParams);
}

void RadarConfigController::readAdvanceFirstHalf()
{
    sendCanRequest(CanId::AdvanceFirstRead);
}

void RadarConfigController::readAdvanceSecondHalf()
{
    sendCanRequest(CanId::AdvanceSecondRead);
}

void RadarConfigController::writeAdvance(const ADVANCE_PARAM_t &param)
{
    // The serial advance write carries all the parameters, while CAN splits them into two halves
    // that are written separately.
    sendWriteFrame(kAdvanceParams, kAdvanceWriteLength, ConfigFrameBuilder::writeGuard() + AdvanceParams::payload(param));
}

void RadarConfigController::writeAdvanceFirstHalf(const ADVANCE_PARAM_t &param)
{
    sendCanRequest(CanId::AdvanceFirstWrite, AdvanceParams::canFirstHalf(param));
}

void RadarConfigController::writeAdvanceSecondHalf(const ADVANCE_PARAM_t &param)
{
    sendCanRequest(CanId::AdvanceSecondWrite, AdvanceParams::canSecondHalf(param));
}

void RadarConfigController::requestEcho()
{
    sendReadFrame(kEchoData);
}

// ---- Byte-stream receive path ---------------------------------------------

void RadarConfigController::receiveBytes(const QByteArray &bytes)
{
    // The base handling runs first. The rollback sets decodingClient to the link's client for this
    // decode only and restores it afterwards.
    RadarController::receiveBytes(bytes);
    const QScopedValueRollback<int> client(decodingClient, linkClient());
    decodeReceived(dataBuffer, bytes, 1);
}

void RadarConfigController::receiveServerCurrent(const QByteArray &bytes)
{
    // Bytes of the server's current device count as its answer, so they mark the form online,
    // unlike those of other clients.
    markOnline();
    decodeReceived(serverBuffer1, bytes, 1);
}

// The other clients do not make the form online: that is the current device's
// answer alone.
void RadarConfigController::receiveOtherClient(const QByteArray &bytes, int client)
{
    // Channel 2 tells dispatchFrame that these bytes are another client's, so only their echo data
    // is used.
    const QScopedValueRollback<int> decoded(decodingClient, client);
    // Each client's stream is cut into frames on its own: bytes of two radars
    // interleaved in one buffer would make neither decodable.
    decodeReceived(otherClientBuffers[client], bytes, 2);
}

// A radar's partial frame stays with that radar when it changes channel.
void RadarConfigController::handOverBuffers(int previous, int device)
{
    // A negative previous value means there was no device before, and an empty buffer is not
    // stored. take removes the new device's saved bytes, or gives an empty buffer if it has none.
    if (previous >= 0 && !dataBuffer.isEmpty())
        otherClientBuffers.insert(previous, dataBuffer);
    dataBuffer = otherClientBuffers.take(device);
}

void RadarConfigController::forgetOtherClient(int client)
{
    // Drops that client's partial frame so that a later client with the same number starts with an
    // empty buffer.
    otherClientBuffers.remove(client);
}

void RadarConfigController::decodeReceived(QByteArray &buffer, const QByteArray &bytes, int channel)
{
    // One receiver per call: a handler may send requests or clear the buffer,
    // and the receiver keeps no position in it between events.
    const QScopedValueRollback<bool> inReceive(decoding, true);
    // The flag makes setHeightProtocol keep the buffer when a detection reply changes the protocol
    // in the middle of a decode.
    ConfigStreamReceiver receiver;
    // When a subclass names a header, frames carrying it are kept in the buffer for
    // takeSharedFrames.
    if (const char *header = sharedFrameHeader())
        receiver.keepFramesWithHeader(header);
    receiver.start(buffer, bytes);
    handleEvents(receiver, buffer, channel);
}

// The base has no shared frames; Radar77gController overrides this to take its update replies.
void RadarConfigController::takeSharedFrames(QByteArray &, int)
{
}

void RadarConfigController::handleEvents(ConfigStreamReceiver &receiver, QByteArray &buffer, int channel)
{
    for (;;) {
        // The protocol is read at every step: a detection reply may change it.
        const ReceiveEvent &event = receiver.next(buffer, comProtocol);
        switch (event.kind) {
        case ReceiveEvent::Finished:
            return;
        case ReceiveEvent::Frame:
            dispatchFrame(event.frame, channel);
            break;
        case ReceiveEvent::FrameChecksumError:
        case ReceiveEvent::HeightChecksumError:
            // A frame that fails its check yields no value.
            if (decodingClient >= 0)
                emit clientChecksumError(decodingClient);
            recordChecksumError(event.record, event.reportArgument());
            break;
        case ReceiveEvent::Height: {
            // Only KLV frames carry a validity byte. Client listeners get -1 for other protocols,
            // and heightValidityReceived is emitted only for KLV, just before the height.
            const bool hasValidity = event.protocol == HeightProtocol::Klv;
            if (decodingClient >= 0)
                emit clientHeightReceived(decodingClient, event.height, hasValidity ? int(event.validity) : -1);
            if (hasValidity)
                emit heightValidityReceived(event.validity, channel);
            emit heightReceived(event.height, channel);
            break;
        }
        case ReceiveEvent::FrameLoopDone:
            // Shared frames are taken once the configuration frames of this pass have been
            // dispatched.
            takeSharedFrames(buffer, channel);
            break;
        case ReceiveEvent::Overflow:
        case ReceiveEvent::InvalidLength:
        // These events are dropped here, and the loop goes on asking the receiver for the next
        // event.
        case ReceiveEvent::IncompleteFrame:
            break;
        }
    }
}

void RadarConfigController::dispatchFrame(const QByteArray &frame, int channel)
{
    // The command is the third byte of a frame the receiver has cut.
    const quint8 command = quint8(frame.at(2));
    // Another TCP client's replies must neither fill the form nor move the
    // update: only its echo data has a place of its own.
    if (channel != 1 && command != kEchoData)
        return;
    switch (command) {
    case kBasicInfo:
        handleBasicInfoReply(frame);
        break;
    case kPortConfig:
        handlePortConfigReply(frame);
        break;
    case kDeviceInfo:
        handleDeviceInfoReply(frame);
        break;
    case kEchoData:
        handleEchoReply(frame, channel);
        break;
    case kDetectionParams:
        handleDetectionReply(frame);
        break;
    case kAdvanceParams:
        handleAdvanceReply(frame);
        break;
    case kFirmwareBlock:
        // The 24G update's block replies go straight to the update.
        update.handleReply(frame);
        break;
    case kEnterUpdate:
        // A non-zero status refuses the update.
        if (const std::optional<WriteAck> ack = WriteAck::fromFrame(frame))
            update.enterAnswered(ack->status);
        break;
    default:
        break;
    }
}

void RadarConfigController::recordChecksumError(const ChecksumRecord &record, const QString &argument)
{
    // One failure gives both the record for the log and the outcome shown on the form.
    emit checksumErrorRecorded(record);
    emit outcome(Outcome::ChecksumError, argument);
}

void RadarConfigController::reportShortReply(const QByteArray &frame)
{
    qDebug() << "reply too short:" << frame.toHex(' ');
}

bool RadarConfigController::checkWriteAck(const QByteArray &frame)
{
    // A write acknowledgement ends the reply handling with true; any other frame returns false and
    // is decoded as a read reply.
    const std::optional<WriteAck> ack = WriteAck::fromFrame(frame);
    if (!ack)
        return false;
    emit outcome(ack->succeeded() ? Outcome::WriteAcknowledged : Outcome::WriteRefused, ack->reportArgument());
    if (ack->succeeded() && ack->updatesDeviceNumber())
        deviceNumber = writtenDeviceNumber;
    return true;
}

void RadarConfigController::handleBasicInfoReply(const QByteArray &frame)
{
    qDebug() << "Radar Base Info Decode.";
    if (checkWriteAck(frame))
        return;
    const std::optional<BasicInfo> info = BasicInfo::fromSerialReply(frame);
    if (!info) {
        reportShortReply(frame);
        return;
    }
    markRead(BasicInfoGroup);
    emit basicInfoReceived(*info);
    // The argument is the command in upper-case hex without leading zeros: 0x01 gives "1" and 0x3C
    // gives "3C".
    emit outcome(Outcome::ReadFinished, QString::number(kBasicInfo, 16).toUpper());
}

void RadarConfigController::handleDeviceInfoReply(const QByteArray &frame)
{
    const std::optional<DeviceInfo> info = DeviceInfo::fromSerialReply(frame);
    if (!info) {
        reportShortReply(frame);
        return;
    }
    // A boot-loader answer still counts as a serial reply and still shows its version.
    showVersion(info->versionText(), info->fromBootLoader());
    markComReplied();
    emit deviceInfoReceived(*info);
    // The boot loader keeps answering the poll during a transfer; the update
    // ignores those.
    if (info->fromBootLoader()) {
        qDebug() << "Open Window MSG:" << frame.toHex(' ');
        update.bootLoaderAnswered();
    }
}

void RadarConfigController::handlePortConfigReply(const QByteArray &frame)
{
    qDebug() << "Radar Baud Rate Decode.";
    if (checkWriteAck(frame))
        return;
    const std::optional<PortConfig> config = PortConfig::fromSerialReply(frame);
    // Both parts must parse; if either one fails, nothing is emitted and neither group is marked
    // as read.
    const std::optional<quint32> canId = PortConfig::canIdFromSerialReply(frame);
    if (!config || !canId) {
        reportShortReply(frame);
        return;
    }
    markRead(PortConfigGroup | CanIdGroup);
    emit portConfigReceived(*config);
    emit canIdReceived(*canId);
    emit outcome(Outcome::ReadFinished, QString::number(kPortConfig, 16).toUpper());
}

void RadarConfigController::handleDetectionReply(const QByteArray &frame)
{
    qDebug() << "Radar Base Param Decode.";
    if (checkWriteAck(frame))
        return;
    const std::optional<DetectionParams> params = DetectionParams::fromSerialReply(frame);
    if (!params) {
        reportShortReply(frame);
        return;
    }
    // The number read here selects the NRA24 CAN height identifier in handleCanHeightFrame.
    deviceNumber = params->deviceNumber;
    markRead(DetectionGroup);
    emit detectionParamsReceived(*params);
    emit outcome(Outcome::ReadFinished, QString::number(kDetectionParams, 16).toUpper());
}

void RadarConfigController::handleAdvanceReply(const QByteArray &frame)
{
    qDebug() << "Radar Advance Param Decode.";
    if (checkWriteAck(frame))
        return;
    const std::optional<ADVANCE_PARAM_t> param = AdvanceParams::fromSerialReply(frame);
    if (!param) {
        reportShortReply(frame);
        return;
    }
    // One serial advance reply covers both groups that CAN reads in halves.
    markRead(AdvanceFirstHalfGroup | AdvanceSecondHalfGroup);
    emit advanceParamsReceived(*param, AdvancePart::All);
    emit outcome(Outcome::ReadFinished, QString::number(kAdvanceParams, 16).toUpper());
}

void RadarConfigController::handleEchoReply(const QByteArray &frame, int channel)
{
    if (checkWriteAck(frame))
        return;
    const std::optional<QVector<quint16>> samples = EchoData::samplesFromReply(frame);
    if (!samples) {
        // The viewer draws exactly 512 samples; anything else is not an echo.
        qDebug() << "invalid wave data length:" << frame.size();
        return;
    }
    // The raw frame and the channel go along with the samples, so listeners can tell the current
    // link from other clients.
    emit echoReceived(*samples, frame, channel);
}

// ---- CAN receive path -----------------------------------------------------

void RadarConfigController::receiveCanFrame(const QCanBusFrame &frame)
{
    // The base handling runs for every frame type, before error and remote frames are dropped.
    RadarController::receiveCanFrame(frame);
    // Error and remote frames carry no reply.
    if (frame.frameType() != QCanBusFrame::DataFrame)
        return;
    const quint32 identifier = frame.frameId();
    const QByteArray payload = frame.payload();
    qCDebug(lcConfigFrames) << "Receive CAN ID" << QString::number(identifier, 16);
    qCDebug(lcConfigFrames) << payload.toHex(' ');

    // Height frames are checked before the table lookup, so an identifier that is not in the table
    // can still give a height.
    handleCanHeightFrame(identifier, payload);

    const auto entry = canHandlers().constFind(identifier);
    if (entry == canHandlers().constEnd())
        return;
    // A short payload is logged and not handled, which keeps the handlers' fixed byte indices
    // within range.
    if (payload.size() < entry->minPayload) {
        qDebug() << "CAN reply too short:" << QString::number(identifier, 16);
        return;
    }
    (this->*entry->handle)(payload);
}

void RadarConfigController::handleCanHeightFrame(quint32 identifier, const QByteArray &payload)
{
    // The NRA24 identifier depends on deviceNumber, so NRA24 heights are matched by the number
    // from the last detection read or accepted write.
    if (canProtocol == CanHeightProtocol::Nra24 && identifier == CanHeight::nra24Identifier(deviceNumber)) {
        if (const std::optional<double> height = CanHeight::nra24Height(payload)) {
            emit heightReceived(*height, 1);
            qCDebug(lcHeightStream) << "CAN_NRA24 Height:" << *height;
        }
    }
    // KLV uses one fixed identifier, whatever the device number.
    if (canProtocol == CanHeightProtocol::Klv && identifier == CanHeight::KlvIdentifier) {
        if (const std::optional<CanHeight::KlvFrame> frame = CanHeight::klvFrame(payload)) {
            if (!frame->checkMatches()) {
                // A frame that fails its check yields no height.
                recordChecksumError(ChecksumRecord{QStringLiteral("CAN_KLV"), frame->receivedCheck,
                                                   frame->computedCheck, payload},
                                    QStringLiteral("4B4C03"));
                // The return skips the height of the failed frame.
                return;
            }
            const double height = frame->height();
            // CAN heights are always reported on channel 1, the current link.
            emit heightReceived(height, 1);
            qCDebug(lcHeightStream) << "CAN_KLV Height:" << height;
        }
    }
}

void RadarConfigController::handleDeviceInfoCan(const QByteArray &payload)
{
    const std::optional<DeviceInfo> info = DeviceInfo::fromCanReply(payload);
    if (!info)
        return;
    showVersion(info->versionText(), info->fromBootLoader());
    // markCanReplied records this CAN answer, as markComReplied does for the serial one.
    markCanReplied();
    emit deviceInfoReceived(*info);
}

void RadarConfigController::handleBasicInfoReadStart(const QByteArray &payload)
{
    // The loop count in the reply is only logged; the number of blocks asked for is always
    // kReadBlockCount.
    qDebug() << "Base Info LOOPS" << le16(payload, 0);
    emit outcome(Outcome::CanBasicInfoReading);
    // All 13 block requests, for indices 0 to 12, are sent at once without waiting for the
    // replies.
    for (quint16 index = 0; index < kReadBlockCount; ++index)
        sendCanRequest(CanId::BasicInfoReadBlock, le16Bytes(index));
}

void RadarConfigController::handleBasicInfoBlock(const QByteArray &payload)
{
    const quint16 index = le16(payload, 0);
    // A block whose status is non-zero is not stored, so the read ends short and is restarted.
    if (!statusOk(payload, 7))
        return;
    // Block 0 starts a new collection, so a restarted read does not mix with the bytes collected
    // before.
    if (index == 0)
        blockAccumulator.clear();
    // Blocks beyond the expected 65 bytes only need to show that the read went
    // wrong; keeping one more block is enough for that and bounds the buffer.
    if (blockAccumulator.size() <= kReadTotal)
        blockAccumulator.append(payload.mid(2, kReadBlockSize));
    // Only the last block index finishes a read, whatever order the blocks came in.
    if (index != kReadBlockCount - 1)
        return;
    // For example, one refused block leaves 60 bytes, not 65, so the read is restarted.
    if (blockAccumulator.size() != kReadTotal) {
        // A block went missing: read everything again, a few times at most.
        if (basicInfoRestarts < MaxBasicInfoRestarts) {
            ++basicInfoRestarts;
            // A restart sends both the serial read and the CAN start again, as readBasicInfo does,
            // but keeps the count.
            sendReadFrame(kBasicInfo);
            requestBasicInfoOverCan();
        } else {
            blockAccumulator.clear();
            emit outcome(Outcome::CanBasicInfoReadFailed);
        }
        return;
    }
    basicInfoRestarts = 0;
    // The end request closes the read on the radar, and its reply gives the done or failed
    // outcome.
    sendCanRequest(CanId::BasicInfoReadEnd);
    markRead(BasicInfoGroup);
    // The description is read at offset 0 and the location at BasicInfo::FieldSize.
    emit descriptionsReceived(BasicInfo::fieldText(blockAccumulator, 0),
                              BasicInfo::fieldText(blockAccumulator, BasicInfo::FieldSize));
}

void RadarConfigController::handleBasicInfoReadEnd(const QByteArray &payload)
{
    emit outcome(statusOk(payload, 0) ? Outcome::CanBasicInfoReadDone : Outcome::CanBasicInfoReadFailed);
}

void RadarConfigController::handleBasicInfoWriteStart(const QByteArray &payload)
{
    // A non-zero status stops the write silently: no blocks are sent and no outcome is given.
    if (!payload.isEmpty() && !statusOk(payload, 0))
        return;
    emit outcome(Outcome::CanBasicInfoWriting);
    // Indices 0 to 10 give the 11 blocks announced in writeBasicInfo.
    for (quint16 index = 0; index <= kLastWriteBlock; ++index)
        sendCanRequest(CanId::BasicInfoWriteBlock,
                       le16Bytes(index) + descriptionBlock.mid(index * kWriteBlockSize, kWriteBlockSize));
}

void RadarConfigController::handleBasicInfoBlockWritten(const QByteArray &payload)
{
    const quint16 index = le16(payload, 0);
    qDebug() << "Base Info Loop" << index;
    // The block status is only logged; a refused block does not stop the write.
    qDebug() << "Base Info Status" << int(quint8(payload.at(2)));
    // The end request goes out only when block 10 is acknowledged, so a lost last acknowledgement
    // leaves the write unfinished.
    if (index == kLastWriteBlock)
        sendCanRequest(CanId::BasicInfoWriteEnd);
}

void RadarConfigController::handleBasicInfoWriteEnd(const QByteArray &payload)
{
    emit outcome(statusOk(payload, 0) ? Outcome::CanBasicInfoWriteDone : Outcome::CanBasicInfoWriteFailed);
}

void RadarConfigController::handlePortConfigRead(const QByteArray &payload)
{
    if (const std::optional<PortConfig> config = PortConfig::fromCanReply(payload)) {
        markRead(PortConfigGroup);
        emit portConfigReceived(*config);
    }
    // The outcome follows byte 7 whether or not the record parsed.
    emit outcome(statusOk(payload, 7) ? Outcome::CanPortReadDone : Outcome::CanPortReadFailed);
}

void RadarConfigController::handleCanIdRead(const QByteArray &payload)
{
    if (const std::optional<quint32> canId = PortConfig::canIdFromCanReply(payload)) {
        markRead(CanIdGroup);
        emit canIdReceived(*canId);
    }
    // The CAN id reply's status is byte 5, within its 6-byte minimum.
    emit outcome(statusOk(payload, 5) ? Outcome::CanPortReadDone : Outcome::CanPortReadFailed);
}

void RadarConfigController::handlePortConfigWrite(const QByteArray &payload)
{
    // The CAN id write's reply (0x31C) also comes here, so both writes report as port writes.
    emit outcome(statusOk(payload, 0) ? Outcome::CanPortWriteDone : Outcome::CanPortWriteFailed);
}

void RadarConfigController::handleDetectionRead(const QByteArray &payload)
{
    if (const std::optional<DetectionParams> params = DetectionParams::fromCanReply(payload)) {
        // As with the serial reply, the CAN read sets the number used to match NRA24 heights.
        deviceNumber = params->deviceNumber;
        markRead(DetectionGroup);
        emit detectionParamsReceived(*params);
    }
    emit outcome(statusOk(payload, 7) ? Outcome::CanDetectionReadDone : Outcome::CanDetectionReadFailed);
}

void RadarConfigController::handleDetectionWrite(const QByteArray &payload)
{
    emit outcome(statusOk(payload, 0) ? Outcome::CanDetectionWriteDone : Outcome::CanDetectionWriteFailed);
}

void RadarConfigController::handleAdvanceFirstHalfRead(const QByteArray &payload)
{
    // The CAN advance reads give no outcome, whether they parse or not.
    if (const std::optional<ADVANCE_PARAM_t> param = AdvanceParams::fromCanFirstHalf(payload)) {
        markRead(AdvanceFirstHalfGroup);
        emit advanceParamsReceived(*param, AdvancePart::FirstHalf);
    }
}

void RadarConfigController::handleAdvanceSecondHalfRead(const QByteArray &payload)
{
    if (const std::optional<ADVANCE_PARAM_t> param = AdvanceParams::fromCanSecondHalf(payload)) {
        markRead(AdvanceSecondHalfGroup);
        emit advanceParamsReceived(*param, AdvancePart::SecondHalf);
    }
}

void RadarConfigController::handleAdvanceWrite(const QByteArray &payload)
{
    // Both halves' write replies (0x310 and 0x314) share this outcome.
    emit outcome(statusOk(payload, 0) ? Outcome::CanAdvanceWriteDone : Outcome::CanAdvanceWriteFailed);
}
