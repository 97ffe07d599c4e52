/*
 * Emulates a radar of the configured family on both the byte stream and CAN, with one settings
 * store shared by both paths. receiveBytes sends QV-framed update commands to Update1000m. Other
 * frames go to the BootLoader while it is active, otherwise to handleConfigFrame unless an update
 * runs. CAN requests are answered on their identifier plus one. Boot loader or update activity
 * pauses heights and fixes the line speed.
 */
#include "radar24gengine.h"

#include "heightframes.h"
#include "radarframes.h"

using namespace RadarFrames;

namespace {

// Byte-stream commands.
constexpr quint8 commandBasicInfo = 0x01;
constexpr quint8 commandPortConfig = 0x06;
constexpr quint8 commandDeviceInfo = 0x0B;
constexpr quint8 commandEcho = 0x0C;
constexpr quint8 commandUpdateBlock = 0x15;
constexpr quint8 commandEnterUpdate = 0x16;
constexpr quint8 commandDetection = 0x3C;
constexpr quint8 commandAdvanced = 0x3D;

constexpr int guardEnd = klHeaderSize + 8; // first payload byte after the write guard
constexpr quint8 accessWrite = 0x01;
constexpr quint16 statusMalformed = 1;
constexpr int textFieldSize = 32;
constexpr int baudIndexCount = 11;
constexpr int bootLoaderBaud = 460800;
constexpr int updateModeBaud = 921600;

// CAN requests; each reply identifier is the request's plus one.
enum CanRequest : quint32 {
    canReadDetection = 0x309,
    canWriteDetection = 0x30B,
    canReadAdvanced1 = 0x30D,
    canWriteAdvanced1 = 0x30F,
    canReadAdvanced2 = 0x311,
    canWriteAdvanced2 = 0x313,
    canReadPort = 0x315,
    canWritePort = 0x317,
    canReadCanId = 0x319,
    canWriteCanId = 0x31B,
    canStartInfoRead = 0x31D,
    canStartInfoWrite = 0x31F,
    canFinishInfoRead = 0x321,
    canFinishInfoWrite = 0x323,
    canReadInfoBlock = 0x325,
    canWriteInfoBlock = 0x327,
    canReadDeviceInfo = 0x329,
};
constexpr int canInfoReadBlocks = 13;   // of 5 bytes: the 64-byte text block and one zero byte
constexpr int canInfoWriteBlocks = 11;  // 10 of 6 bytes and one of 4
// This is the bit mask of all 11 write blocks, 0x7FF, which a finished CAN text write must match.
constexpr quint32 allWriteBlocks = (1u << canInfoWriteBlocks) - 1;

// Cuts or pads with zero bytes to exactly 32: a 40-byte text keeps its first 32, and "bench" gains
// 27 zeros.
QByteArray fixedText(const QByteArray &field)
{
    return field.left(textFieldSize).leftJustified(textFieldSize, '\0');
}

QByteArray byte(quint8 value)
{
    return QByteArray(1, char(value));
}

} // namespace

Radar24gEngine::Radar24gEngine(const Config &config, QObject *parent)
    : RadarEngine(parent)
    , config(config)
    , uartRates(uartBaudRates(config.family))
    , reader(true, config.family == RadarFamily::Radar77g)
    , bootLoader(config.deviceType,
                 QByteArray(reinterpret_cast<const char *>(config.bootVersion.data()), 4), config.imagePath)
    , update(config.ackStatus, config.imagePath)
{
    settings.description = fixedText("Velmoro radar simulator");
    settings.location = fixedText("bench");
    // portRecord[0] is the baud index that lineSpeed reads outside the boot loader and update.
    settings.portRecord[0] = config.uartBaudIndex;
    settings.comProtocol = config.comProtocol;
    settings.canProtocol = config.canProtocol;
    // Starting in the boot loader makes lineSpeed 460800 and heightOutput report paused from the
    // start.
    if (config.startInBootLoader)
        bootLoader.enter();
}

HeightOutput Radar24gEngine::heightOutput() const
{
    HeightOutput out;
    // Stream protocols 0 and 1 both give KLV, while 2, 3 and anything from 7 up give no stream
    // heights. CAN protocol 1 gives CAN_KLV and 4 gives CAN_NRA24; any other gives none.
    switch (settings.comProtocol) {
    case 0: // KLV_F
    case 1: // KLV_T
        out.stream = StreamProtocol::Klv;
        break;
    case 4: out.stream = StreamProtocol::Nra24; break;
    case 5: out.stream = StreamProtocol::Tf03; break;
    case 6: out.stream = StreamProtocol::Protocol48; break;
    default: break; // the other protocols are not simulated: no height output
    }
    if (settings.canProtocol == 1)
        out.can = CanHeightProtocol::CanKlv;
    else if (settings.canProtocol == 4)
        out.can = CanHeightProtocol::CanNra24;
    out.deviceNumber = settings.deviceNumber;
    out.paused = bootLoader.isActive() || update.isActive();
    return out;
}

int Radar24gEngine::lineSpeed() const
{
    // The boot loader's speed takes precedence over the update's. Otherwise portRecord[0] indexes
    // the rate list, giving 0 past its end.
    if (bootLoader.isActive())
        return bootLoaderBaud;
    if (update.isActive())
        return updateModeBaud;
    return uartRates.value(settings.portRecord[0]);
}

quint16 Radar24gEngine::writeStatus(bool wellFormed) const
{
    // A malformed write always gets status 1; a well-formed one gets the configured ackStatus. The
    // handlers change settings only on status 0.
    return wellFormed ? config.ackStatus : statusMalformed;
}

void Radar24gEngine::receiveBytes(const QByteArray &bytes)
{
    QStringList problems;
    const QList<RequestReader::Frame> frames = reader.feed(bytes, &problems);
    notes(problems);
    for (const RequestReader::Frame &frame : frames) {
        logStreamRequest(frame.bytes);
        // QV frames are answered only when they are update commands; any other QV command gets
        // neither reply nor note.
        if (frame.framing == RequestReader::Framing::Qv) {
            if (Update1000m::isUpdateCommand(frame.command())) {
                QStringList texts;
                for (const QByteArray &answer : update.handle(frame.bytes, &texts))
                    reply(answer);
                notes(texts);
            }
        } else if (bootLoader.isActive()) {
            QStringList texts;
            for (const QByteArray &answer : bootLoader.handle(frame.bytes, &texts))
                reply(answer);
            notes(texts);
        } else if (!update.isActive()) {
            handleConfigFrame(frame.bytes);
        }
        publishState();
    }
}

void Radar24gEngine::handleConfigFrame(const QByteArray &frame)
{
    // Byte 7 is the access flag, and any value other than 0x01 is handled as a read.
    const bool isRead = quint8(frame.at(7)) != accessWrite;
    // Each of the first config.loseWrites writes is swallowed with no reply at all, and after that
    // writes are handled again.
    if (!isRead && config.loseWrites > 0) {
        --config.loseWrites;
        emit note(QStringLiteral("write %1 lost on the line").arg(quint8(frame.at(2)), 2, 16, QLatin1Char('0')));
        return;
    }
    switch (quint8(frame.at(2))) {
    case commandBasicInfo:
        handleBasicInfo(frame, isRead);
        break;
    case commandPortConfig:
        handlePortConfig(frame, isRead);
        break;
    case commandDeviceInfo:
        // The device information reply is six bytes: the device type little-endian, then the four
        // version bytes.
        reply(klFrame(commandDeviceInfo, le16(config.deviceType)
                                             + QByteArray(reinterpret_cast<const char *>(config.version.data()), 4)));
        break;
    // The echo reply is 1024 bytes: the 512 samples for the current height, each little-endian.
    case commandEcho: {
        QByteArray samples;
        samples.reserve(1024);
        for (quint16 sample : HeightFrames::echoSamples(currentHeight()))
            samples.append(le16(sample));
        reply(klFrame(commandEcho, samples));
        break;
    }
    // A block frame arriving outside the boot loader is still handed to handleLateEndFrame, and
    // whatever answers it returns are sent.
    case commandUpdateBlock:
        for (const QByteArray &answer : bootLoader.handleLateEndFrame(frame))
            reply(answer);
        break;
    case commandEnterUpdate:
        handleEnterUpdate(frame);
        break;
    case commandDetection:
        handleDetection(frame, isRead);
        break;
    case commandAdvanced:
        handleAdvanced(frame, isRead);
        break;
    default:
        emit note(QStringLiteral("command %1 ignored").arg(quint8(frame.at(2)), 2, 16, QLatin1Char('0')));
        break;
    }
}

void Radar24gEngine::handleBasicInfo(const QByteArray &frame, bool isRead)
{
    if (isRead) {
        reply(klFrame(commandBasicInfo, le16(config.deviceType) + settings.description + settings.location));
        return;
    }
    // Only an 83-byte write is well-formed. Its two texts start two bytes after the guard, 32
    // bytes each, and are stored unchanged.
    const quint16 status = writeStatus(frame.size() == 83);
    if (status == 0) {
        settings.description = frame.mid(guardEnd + 2, textFieldSize);
        settings.location = frame.mid(guardEnd + 2 + textFieldSize, textFieldSize);
    }
    reply(klAck(commandBasicInfo, status));
}

bool Radar24gEngine::validPortRecord(const std::array<quint8, 7> &record) const
{
    // Checks the pairs at 0-1, 2-3 and 4-5 as a baud index below 11 and a value of 0 to 2, and
    // byte 6 as 0 or 1. For example, {5,0,7,1,3,2,1} passes, while an 11 at index 0 fails.
    for (int i = 0; i < 6; i += 2) {
        if (record[size_t(i)] >= baudIndexCount || record[size_t(i + 1)] > 2)
            return false;
    }
    return record[6] <= 1;
}

void Radar24gEngine::handlePortConfig(const QByteArray &frame, bool isRead)
{
    if (isRead) {
        QByteArray payload(reinterpret_cast<const char *>(settings.portRecord.data()), 7);
        // A read reply is the 7-byte record followed by the CAN identifier, little-endian.
        reply(klFrame(commandPortConfig, payload + le32(settings.canId)));
        return;
    }
    std::array<quint8, 7> record {};
    // A 28-byte write carries the record at guardEnd and the 32-bit CAN identifier right after it.
    // Any other length leaves the record zeroed and is refused.
    const bool rightLength = frame.size() == 28;
    if (rightLength) {
        for (size_t i = 0; i < record.size(); ++i)
            record[i] = quint8(frame.at(guardEnd + int(i)));
    }
    const quint16 status = writeStatus(rightLength && validPortRecord(record));
    if (status == 0) {
        settings.portRecord = record;
        settings.canId = readLe32(frame, guardEnd + 7);
    }
    // The acknowledgement still leaves at the old speed; publishState() follows.
    reply(klAck(commandPortConfig, status));
}

QByteArray Radar24gEngine::detectionRecord() const
{
    // The 18-byte record holds device number and period (little-endian) at 0 and 2, display mode
    // at 5, CAN and stream protocols at 13 and 14, and port enables at 17; all other bytes stay
    // zero.
    QByteArray record(18, '\0');
    record.replace(0, 2, le16(settings.deviceNumber));
    record.replace(2, 2, le16(settings.detectPeriod));
    record[5] = char(settings.displayMode);
    record[13] = char(settings.canProtocol);
    record[14] = char(settings.comProtocol);
    record[17] = char(settings.portEnables);
    return record;
}

void Radar24gEngine::handleDetection(const QByteArray &frame, bool isRead)
{
    if (isRead) {
        reply(klFrame(commandDetection, detectionRecord()));
        return;
    }
    // Only a 35-byte write is accepted. Just the low three bits of the port enables are kept, so
    // 0xFF becomes 0x07.
    const quint16 status = writeStatus(frame.size() == 35);
    if (status == 0) {
        const QByteArray record = frame.mid(guardEnd, 18);
        settings.deviceNumber = readLe16(record, 0);
        settings.detectPeriod = readLe16(record, 2);
        settings.displayMode = quint8(record.at(5));
        settings.canProtocol = quint8(record.at(13));
        settings.comProtocol = quint8(record.at(14));
        settings.portEnables = quint8(record.at(17)) & 0x07;
    }
    reply(klAck(commandDetection, status));
}

void Radar24gEngine::handleAdvanced(const QByteArray &frame, bool isRead)
{
    if (isRead) {
        QByteArray payload;
        for (quint16 value : settings.advanced)
            payload.append(le16(value));
        reply(klFrame(commandAdvanced, payload));
        return;
    }
    // A 29-byte write replaces every advanced value in order, two little-endian bytes each,
    // starting at guardEnd.
    const quint16 status = writeStatus(frame.size() == 29);
    if (status == 0) {
        for (size_t i = 0; i < settings.advanced.size(); ++i)
            settings.advanced[i] = readLe16(frame, guardEnd + 2 * int(i));
    }
    reply(klAck(commandAdvanced, status));
}

void Radar24gEngine::handleEnterUpdate(const QByteArray &frame)
{
    const quint16 status = writeStatus(frame.size() == 17);
    // The acknowledgement is queued before enter(), so it is produced in normal mode; from then on
    // lineSpeed reports 460800.
    reply(klAck(commandEnterUpdate, status));
    if (status == 0) {
        bootLoader.enter();
        emit note(QStringLiteral("boot loader started"));
    }
}

QByteArray Radar24gEngine::basicInfoBlock() const
{
    // The block is 65 bytes: 32 of description, 32 of location and one zero, read back over CAN as
    // 13 blocks of 5.
    return settings.description + settings.location + QByteArray(1, '\0');
}

void Radar24gEngine::receiveCanFrame(quint32 id, const QByteArray &payload)
{
    // Requests have odd identifiers from 0x309 to 0x329; everything else on the
    // bus (other radars' replies and heights) is not for this radar.
    if (id < canReadDetection || id > canReadDeviceInfo || (id & 1) == 0)
        return;
    logCanRequest(id, payload);
    // While the boot loader or an update runs, CAN requests are logged but never answered.
    if (bootLoader.isActive() || update.isActive())
        return;
    const quint32 replyId = id + 1;
    // ack sends the status's low byte on the reply identifier and returns whether the write may be
    // applied.
    const auto ack = [&](bool wellFormed) {
        const quint16 status = writeStatus(wellFormed);
        replyCan(replyId, byte(quint8(status)));
        return status == 0;
    };
    switch (id) {
    case canReadDetection: {
        // The reply is 8 bytes: the low byte of the device number, CAN protocol, stream protocol,
        // period little-endian, display mode, port enables and a zero.
        QByteArray out = byte(quint8(settings.deviceNumber)) + byte(settings.canProtocol) + byte(settings.comProtocol)
                         + le16(settings.detectPeriod) + byte(settings.displayMode) + byte(settings.portEnables);
        replyCan(replyId, out + byte(0));
        break;
    }
    case canWriteDetection:
        // Longer payloads are accepted and their extra bytes ignored. Protocol numbers are stored
        // as sent, and one without a simulated encoder silences that output through heightOutput.
        if (ack(payload.size() >= 7)) {
            settings.deviceNumber = quint8(payload.at(0));
            settings.canProtocol = quint8(payload.at(1));
            settings.comProtocol = quint8(payload.at(2));
            settings.detectPeriod = readLe16(payload, 3);
            settings.displayMode = quint8(payload.at(5));
            settings.portEnables = quint8(payload.at(6)) & 0x07;
        }
        break;
    case canReadAdvanced1:
        replyCan(replyId, le16(settings.advanced[0]) + le16(settings.advanced[1]) + le16(settings.advanced[2]));
        break;
    case canWriteAdvanced1:
        if (ack(payload.size() >= 6)) {
            for (size_t i = 0; i < 3; ++i)
                settings.advanced[i] = readLe16(payload, 2 * int(i));
        }
        break;
    case canReadAdvanced2:
        // The second message orders its values as advanced 5, 3, 4, the same order its write uses.
        replyCan(replyId, le16(settings.advanced[5]) + le16(settings.advanced[3]) + le16(settings.advanced[4]));
        break;
    case canWriteAdvanced2:
        if (ack(payload.size() >= 6)) {
            settings.advanced[5] = readLe16(payload, 0);
            settings.advanced[3] = readLe16(payload, 2);
            settings.advanced[4] = readLe16(payload, 4);
        }
        break;
    case canReadPort: {
        // This message carries RS232 before RS485; the store keeps the write order.
        const auto &r = settings.portRecord;
        const quint8 out[] = {r[0], r[1], r[4], r[5], r[2], r[3], r[6], 0};
        replyCan(replyId, QByteArray(reinterpret_cast<const char *>(out), int(sizeof out)));
        break;
    }
    case canWritePort: {
        std::array<quint8, 7> record {};
        // Unlike the stream write, this message changes only the port record; the CAN identifier
        // has its own request.
        const bool rightLength = payload.size() >= 7;
        for (size_t i = 0; rightLength && i < record.size(); ++i)
            record[i] = quint8(payload.at(int(i)));
        if (ack(rightLength && validPortRecord(record)))
            settings.portRecord = record;
        break;
    }
    case canReadCanId:
        // The reply is six bytes: the identifier little-endian, then two zeros.
        replyCan(replyId, le32(settings.canId) + byte(0) + byte(0));
        break;
    case canWriteCanId:
        if (ack(payload.size() >= 4))
            settings.canId = readLe32(payload, 0);
        break;
    case canReadDeviceInfo:
        replyCan(replyId, le16(config.deviceType) + QByteArray(reinterpret_cast<const char *>(config.version.data()), 4));
        break;
    default:
        handleCanBasicInfo(id, payload);
        break;
    }
    publishState();
}

void Radar24gEngine::handleCanBasicInfo(quint32 id, const QByteArray &payload)
{
    const quint32 replyId = id + 1;
    switch (id) {
    case canStartInfoRead:
        replyCan(replyId, le16(canInfoReadBlocks));
        break;
    case canReadInfoBlock: {
        // A missing index reads as 0xFFFF and fails the range check, so it gets five zeros and
        // flag 1. Block 12 is mid(60, 5): the last 4 location bytes plus the closing zero.
        const quint16 index = payload.size() >= 2 ? readLe16(payload, 0) : quint16(0xFFFF);
        const bool valid = index < canInfoReadBlocks;
        const QByteArray data = valid ? basicInfoBlock().mid(5 * index, 5) : QByteArray(5, '\0');
        replyCan(replyId, le16(index) + data + byte(valid ? 0 : 1));
        break;
    }
    case canFinishInfoRead:
        replyCan(replyId, byte(0));
        break;
    case canStartInfoWrite: {
        const quint16 status = writeStatus(payload.size() >= 2);
        // Starting a write resets the staging buffer and the block mask even when refused. A
        // refusal leaves the write closed, so later blocks are rejected.
        canWriteOpen = status == 0;
        canBlockStaging = QByteArray(2 * textFieldSize, '\0');
        canBlocksReceived = 0;
        replyCan(replyId, byte(quint8(status)));
        break;
    }
    case canWriteInfoBlock: {
        const quint16 index = payload.size() >= 2 ? readLe16(payload, 0) : quint16(0xFFFF);
        // Blocks 0 to 9 fill 6 bytes at offset 6 × index, and block 10 fills the last 4 at 60,
        // completing the 64 bytes. Sending a block again overwrites it.
        const int size = index == canInfoWriteBlocks - 1 ? 4 : 6;
        const bool valid = canWriteOpen && index < canInfoWriteBlocks && payload.size() >= 2 + size;
        if (valid) {
            canBlockStaging.replace(6 * index, size, payload.mid(2, size));
            canBlocksReceived |= 1u << index;
        }
        replyCan(replyId, le16(index) + byte(valid ? 0 : 1));
        break;
    }
    case canFinishInfoWrite: {
        // The texts are applied only if the write was opened and the mask equals 0x7FF. The write
        // closes either way, so a retry must start over.
        const bool complete = canWriteOpen && canBlocksReceived == allWriteBlocks;
        if (complete) {
            settings.description = canBlockStaging.left(textFieldSize);
            settings.location = canBlockStaging.mid(textFieldSize, textFieldSize);
        }
        canWriteOpen = false;
        replyCan(replyId, byte(complete ? 0 : 1));
        break;
    }
    default:
        emit note(QStringLiteral("CAN identifier %1 ignored").arg(id, 0, 16));
        break;
    }
}
