/*
 * Assembles 1000M frames in a fixed order: header, command, total length, access flag, payload,
 * and then a sum8 of all earlier bytes. The named frames wrap readFrame and writeFrame with fixed
 * commands and payloads.
 */
#include "qvframebuilder.h"

#include "checksums.h"
#include "byteorder.h"
#include "qvframe.h"

namespace {

// The two words of the update-mode guard. Their bytes hold none of the frame
// starts the receive paths search for (51 56, 4B 4C, 48, 59 59, AA 55, AA AA).
constexpr quint32 kUpdateGuard[2] = {0x7E81A55Au, 0x3CC36996u};

QByteArray frame(quint8 command, quint8 access, const QByteArray &payload)
{
    QByteArray bytes;
    bytes.reserve(QvFrame::MinLength + payload.size());
    bytes.append(QvFrame::Header, sizeof QvFrame::Header);
    bytes.append(char(command));
    // The length includes header and checksum, so a 4-byte payload gives 10. writeFrame caps the
    // payload at 249 bytes, which keeps this value at or below 255.
    bytes.append(char(QvFrame::MinLength + payload.size()));
    bytes.append(char(access));
    bytes.append(payload);
    // Appended last, so the sum covers every byte before it.
    bytes.append(char(sum8(bytes)));
    return bytes;
}

} // namespace

QByteArray QvFrameBuilder::readFrame(quint8 command)
{
    return frame(command, QvFrame::ReadAccess, QByteArray());
}

QByteArray QvFrameBuilder::writeFrame(quint8 command, const QByteArray &payload)
{
    // An empty result marks a payload too large for the length byte.
    if (payload.size() > QvFrame::MaxPayload)
        return QByteArray();
    return frame(command, QvFrame::WriteAccess, payload);
}

QByteArray QvFrameBuilder::enterUpdateFrame()
{
    // Each guard word goes out low byte first, word 0 before word 1, making an 8-byte payload.
    const QByteArray guard = le32Bytes(kUpdateGuard[0]) + le32Bytes(kUpdateGuard[1]);
    return writeFrame(QvCommand::EnterUpdate, guard);
}

QByteArray QvFrameBuilder::updateReadyFrame(quint32 blockCount)
{
    return writeFrame(QvCommand::UpdateReady, le32Bytes(blockCount));
}

QByteArray QvFrameBuilder::updateFinishFrame()
{
    return writeFrame(QvCommand::UpdateFinish, QByteArray());
}

QByteArray QvFrameBuilder::leaveUpdateFrame()
{
    return writeFrame(QvCommand::LeaveUpdate, QByteArray());
}
