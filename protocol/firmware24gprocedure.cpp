/*
 * Wraps FirmwareBlockTransfer for the 24G radar. Each non-empty block payload the transfer
 * produces is prefixed with the write guard and framed as a command 0x15 write. The enter frame is
 * a 0x16 write whose payload is the guard alone.
 */
#include "firmware24gprocedure.h"

#include "configframebuilder.h"

namespace {
constexpr quint8 kFirmwareBlock = 0x15;
constexpr quint8 kEnterUpdate = 0x16;
// 17 is the 9-byte frame overhead plus the 8-byte write guard.
constexpr quint16 kEnterUpdateLength = 17;
constexpr int kFrameOverhead = 9;
} // namespace

QByteArray Firmware24gProcedure::enterFrame() const
{
    return ConfigFrameBuilder::writeFrame(kEnterUpdate, kEnterUpdateLength, ConfigFrameBuilder::writeGuard());
}

QString Firmware24gProcedure::fileFilter() const
{
    return QStringLiteral("VDP文件 (*.vdp);;HEX文件 (*.hex);;所有文件 (*)");
}

FirmwareOutcome Firmware24gProcedure::prepare(const QString &file)
{
    return transfer.prepare(file);
}

FirmwareStep Firmware24gProcedure::start(qint64 nowMs, std::optional<qint64> replyTimeMs)
{
    return framed(transfer.start(nowMs, replyTimeMs));
}

FirmwareStep Firmware24gProcedure::handleReply(const QByteArray &frame, qint64 nowMs)
{
    return framed(transfer.handleReply(frame, nowMs));
}

FirmwareStep Firmware24gProcedure::timeout(qint64 nowMs)
{
    return framed(transfer.timeout(nowMs));
}

FirmwareStep Firmware24gProcedure::framed(const FirmwareBlockTransfer::Step &step)
{
    FirmwareStep result;
    if (!step.payload.isEmpty()) {
        // The radar ignores writes that lack the guard, so every block frame starts its payload
        // with it.
        const QByteArray payload = ConfigFrameBuilder::writeGuard() + step.payload;
        // A 69-byte block record plus the 8-byte guard gives a 77-byte payload and a total length
        // of 86.
        result.frames.append(ConfigFrameBuilder::writeFrame(kFirmwareBlock, quint16(kFrameOverhead + payload.size()), payload));
    }
    // The step's progress and outcome pass through whether or not a frame was built.
    result.progress = step.progress;
    result.outcome = step.outcome;
    return result;
}
