/*
 * Gives the 77G controller a second firmware update, run by the 1000M procedure, alongside the
 * base's 24G one. The update's outgoing frames leave through the same sendBytes path as every
 * other request. Its QV replies are left in the configuration buffer by the base receiver, but
 * only while the update awaits a reply. takeSharedFrames then cuts those replies out of the buffer
 * with a QV receiver.
 */
#include "radar77gcontroller.h"

#include "qvframe.h"
#include "qvstreamreceiver.h"
#include "radar1000mcontroller.h"

Radar77gController::Radar77gController(QObject *parent)
    : RadarConfigController(parent)
    , qvUpdate(std::make_unique<Firmware1000mProcedure>())
{
    // Update frames go out on the byte-stream link like every other request; nothing of the update
    // is sent on CAN.
    connect(&qvUpdate, &FirmwareUpdate::sendFrame, this, &RadarController::sendBytes);
}

Radar77gController::~Radar77gController() = default;

Firmware1000mProcedure &Radar77gController::qvUpdateProcedure()
{
    return static_cast<Firmware1000mProcedure &>(qvUpdate.procedure());
}

const char *Radar77gController::sharedFrameHeader() const
{
    return qvUpdate.awaitsReply() ? QvFrame::Header : nullptr;
}

void Radar77gController::takeSharedFrames(QByteArray &buffer, int channel)
{
    if (!sharedFrameHeader())
        return;
    // A new QV receiver for each call starts on the buffer as the configuration pass left it, so
    // it needs no state kept between calls.
    QvStreamReceiver receiver;
    receiver.startOnBuffer(buffer);
    for (;;) {
        // The heights come after; their frames may hold 51 56.
        const ReceiveEvent &event = receiver.next(buffer, heightProtocol());
        switch (event.kind) {
        case ReceiveEvent::Finished:
            return;
        case ReceiveEvent::Frame:
            // The update talks to the radar on the active link only; other
            // commands are not the update's.
            if (channel == 1)
                Radar1000mController::passUpdateReply(qvUpdate, event.frame);
            break;
        case ReceiveEvent::FrameChecksumError:
            // Checksum failures are recorded whatever the channel, while update replies from
            // another client are dropped.
            recordChecksumError(event.record, event.reportArgument());
            break;
        default:
            break;
        }
    }
}
