/*
 * Identifies a radar from its device-information answer, whichever of two byte protocols it
 * speaks. The byte request joins a configuration read of command 0x0B with a QV RadarInfo read.
 * Each received chunk goes through a fresh receiver of each protocol, working on that protocol's
 * own buffer, which persists across calls until clear(). CAN uses a request and reply identifier
 * pair of its own.
 */
#include "radaridentifier.h"

#include "configframebuilder.h"
#include "configstreamreceiver.h"
#include "qvframe.h"
#include "qvframebuilder.h"
#include "qvstreamreceiver.h"

namespace {
constexpr quint8 kDeviceInfo = 0x0B;
constexpr quint16 kCanDeviceInfoRequest = 0x329;
constexpr quint32 kCanDeviceInfoReply = 0x32A;

// Runs one receive call to its end and decodes the first good frame with the
// command, if any.
template <class Receiver, class Decode>
std::optional<RadarIdentity> firstAnswer(Receiver &receiver, QByteArray &buffer, const QByteArray &bytes, quint8 command,
                                         Decode decode)
{
    std::optional<RadarIdentity> identity;
    receiver.start(buffer, bytes);
    for (;;) {
        const ReceiveEvent &event = receiver.next(buffer, HeightProtocol::None);
        if (event.kind == ReceiveEvent::Finished)
            return identity;
        // A frame whose decode fails leaves identity empty, so a later frame with the same command
        // in the same call is still tried; frames after the first success are only consumed.
        if (event.kind == ReceiveEvent::Frame && event.command == command && !identity)
            identity = decode(event.frame);
    }
}

} // namespace

QByteArray RadarIdentifier::byteRequests()
{
    return ConfigFrameBuilder::readFrame(kDeviceInfo) + QvFrameBuilder::readFrame(QvCommand::RadarInfo);
}

QCanBusFrame RadarIdentifier::canRequest()
{
    return ConfigFrameBuilder::canRequest(kCanDeviceInfoRequest);
}

std::optional<RadarIdentity> RadarIdentifier::takeBytes(const QByteArray &bytes)
{
    // The receivers are made anew for each call; only the two buffers carry unfinished bytes from
    // one chunk to the next.
    ConfigStreamReceiver configReceiver;
    QvStreamReceiver qvReceiver;
    // Both receivers take every chunk, which keeps their buffers in order.
    const std::optional<RadarIdentity> configAnswer
        = firstAnswer(configReceiver, configBuffer, bytes, kDeviceInfo, [](const QByteArray &frame) {
              const std::optional<RadarPayloads::DeviceInfo> info = RadarPayloads::DeviceInfo::fromSerialReply(frame);
              return info ? std::optional<RadarIdentity>(RadarIdentity::fromDeviceInfo(*info)) : std::nullopt;
          });
    const std::optional<RadarIdentity> qvAnswer
        = firstAnswer(qvReceiver, qvBuffer, bytes, QvCommand::RadarInfo, [](const QByteArray &frame) {
              const std::optional<QvPayloads::RadarInfo> info = QvPayloads::RadarInfo::fromReply(frame);
              return info ? std::optional<RadarIdentity>(RadarIdentity::fromRadarInfo(*info)) : std::nullopt;
          });
    // When both protocols answer within one chunk, the configuration answer is returned.
    return configAnswer ? configAnswer : qvAnswer;
}

std::optional<RadarIdentity> RadarIdentifier::takeCanFrame(const QCanBusFrame &frame)
{
    // Remote or error frames and any other identifier give no identity.
    if (frame.frameType() != QCanBusFrame::DataFrame || frame.frameId() != kCanDeviceInfoReply)
        return std::nullopt;
    const std::optional<RadarPayloads::DeviceInfo> info = RadarPayloads::DeviceInfo::fromCanReply(frame.payload());
    if (!info)
        return std::nullopt;
    return RadarIdentity::fromDeviceInfo(*info);
}

void RadarIdentifier::clear()
{
    configBuffer.clear();
    qvBuffer.clear();
}
