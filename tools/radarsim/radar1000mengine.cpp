/*
 * Emulates the 1000M radar's request handling. receiveBytes cuts incoming bytes into frames with
 * the RequestReader, logs each, dispatches it in handleFrame and publishes the state after every
 * frame. Update commands go first to Update1000m, then the information command, and all other
 * commands are turned away while the update is active. While active, the update also pauses
 * heights and sets the line to 921600 baud. Detection and port settings live in this object's
 * members and change only through accepted writes.
 */
#include "radar1000mengine.h"

#include "radarframes.h"

using namespace RadarFrames;

namespace {
constexpr quint8 commandInfo = 0x70;
constexpr quint8 commandDetection = 0x20;
constexpr quint8 commandPort = 0x24;
constexpr quint8 accessRead = 0x01;
constexpr quint16 statusMalformed = 1;
constexpr int payloadOffset = qvHeaderSize;
constexpr int protocolCount = 12;
constexpr int baudIndexCount = 11; // index 11 of the form's list is "custom", not a radar setting
constexpr int updateModeBaud = 921600;
} // namespace

Radar1000mEngine::Radar1000mEngine(const Config &config, QObject *parent)
    : RadarEngine(parent)
    , config(config)
    , uartRates(uartBaudRates(RadarFamily::Radar1000m))
    , reader(false, true)
    , update(config.ackStatus, config.imagePath)
    , protocolNumber(config.protocolNumber)
    , baudIndex(config.baudIndex)
{
}

HeightOutput Radar1000mEngine::heightOutput() const
{
    HeightOutput out;
    // The protocol number stored by a detection write picks the stream protocol. Numbers 5 to 11
    // pass the write's check but produce no heights.
    switch (protocolNumber) {
    case 0: out.stream = StreamProtocol::Klv; break;
    case 1: out.stream = StreamProtocol::Ver2; break;
    case 2: out.stream = StreamProtocol::Protocol48; break;
    case 3: out.stream = StreamProtocol::Nra24; break;
    case 4: out.stream = StreamProtocol::Tf03; break;
    default: break; // the other protocols are not simulated: no height output
    }
    out.deviceNumber = deviceNumber;
    out.paused = update.isActive();
    return out;
}

int Radar1000mEngine::lineSpeed() const
{
    // QVector::value gives 0 for a baud index past the list's end.
    return update.isActive() ? updateModeBaud : uartRates.value(baudIndex);
}

void Radar1000mEngine::receiveCanFrame(quint32, const QByteArray &)
{
    // The 1000M radar has no CAN protocol; the command line never puts it on a bus.
}

void Radar1000mEngine::receiveBytes(const QByteArray &bytes)
{
    QStringList problems;
    const QList<RequestReader::Frame> frames = reader.feed(bytes, &problems);
    notes(problems);
    for (const RequestReader::Frame &frame : frames) {
        logStreamRequest(frame.bytes);
        handleFrame(frame.bytes);
        publishState();
    }
}

void Radar1000mEngine::handleFrame(const QByteArray &frame)
{
    // The command sits at byte 2 and the access flag at byte 4; only a flag of 0x01 counts as a
    // read.
    const quint8 command = quint8(frame.at(2));
    const bool isRead = quint8(frame.at(4)) == accessRead;
    if (Update1000m::isUpdateCommand(command)) {
        QStringList texts;
        for (const QByteArray &answer : update.handle(frame, &texts))
            reply(answer);
        notes(texts);
        return;
    }
    if (command == commandInfo) {
        // Answered in the update mode too: the update keeps polling it.
        const quint8 info[] = {config.modelCode, config.version[0], config.version[1], config.version[2],
                               outputType, 0, antennaScan, periodCode};
        reply(qvFrame(commandInfo, QByteArray(reinterpret_cast<const char *>(info), int(sizeof info))));
        return;
    }
    if (update.isActive()) {
        emit note(QStringLiteral("command %1 ignored in the update mode").arg(command, 2, 16, QLatin1Char('0')));
        return;
    }
    if (command == commandDetection)
        handleDetection(frame, isRead);
    else if (command == commandPort)
        handlePort(frame, isRead);
    else
        emit note(QStringLiteral("command %1 ignored").arg(command, 2, 16, QLatin1Char('0')));
}

void Radar1000mEngine::handleDetection(const QByteArray &frame, bool isRead)
{
    if (isRead) {
        QByteArray payload(reinterpret_cast<const char *>(detectReserved.data()), 4);
        payload.append(char(protocolNumber)).append(char(detectPeriod));
        reply(qvFrame(commandDetection, payload));
        return;
    }
    // A write must be 12 bytes with a protocol number below 12 to earn the configured ackStatus.
    // Only status 0 stores the four reserved bytes, the protocol and the period.
    const bool wellFormed = frame.size() == 12 && quint8(frame.at(payloadOffset + 4)) < protocolCount;
    const quint16 status = wellFormed ? config.ackStatus : statusMalformed;
    if (status == 0) {
        for (int i = 0; i < 4; ++i)
            detectReserved[size_t(i)] = quint8(frame.at(payloadOffset + i));
        protocolNumber = quint8(frame.at(payloadOffset + 4));
        detectPeriod = quint8(frame.at(payloadOffset + 5));
    }
    // 8 bytes: 51 56 20 08, the status (little-endian) in place of the access
    // flag and the byte after it, one spare byte, the sum.
    reply(qvFrame(commandDetection, QByteArray(1, char(status >> 8)) + QByteArray(1, '\0'), quint8(status & 0xFF)));
}

void Radar1000mEngine::handlePort(const QByteArray &frame, bool isRead)
{
    if (!isRead) {
        // A port write must be 8 bytes with a baud index below 11. A non-zero configured ackStatus
        // refuses it too, and either way the reply echoes the settings now in force.
        const bool wellFormed = frame.size() == 8 && quint8(frame.at(payloadOffset)) < baudIndexCount;
        if (wellFormed && config.ackStatus == 0) {
            // lineSpeed reads the new index from here on.
            baudIndex = quint8(frame.at(payloadOffset));
            deviceNumber = quint8(frame.at(payloadOffset + 1));
        } else {
            emit note(QStringLiteral("port write refused"));
        }
    }
    reply(qvFrame(commandPort, QByteArray(1, char(baudIndex)) + QByteArray(1, char(deviceNumber))));
}
