#include "firmware24gprocedure.h"

#include "configframebuilder.h"

namespace {
constexpr quint8 kFirmwareBlock = 0x15;
constexpr quint8 kEnterUpdate = 0x16;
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

FirmwareStep Firmware24gProcedure::start(const QString &file)
{
    return framed(transfer.start(file));
}

FirmwareStep Firmware24gProcedure::handleReply(const QByteArray &frame)
{
    return framed(transfer.handleReply(frame));
}

FirmwareStep Firmware24gProcedure::tick()
{
    return framed(transfer.tick());
}

FirmwareStep Firmware24gProcedure::framed(const FirmwareBlockTransfer::Step &step)
{
    FirmwareStep result;
    if (!step.payload.isEmpty()) {
        const QByteArray payload = ConfigFrameBuilder::writeGuard() + step.payload;
        result.frames.append(ConfigFrameBuilder::writeFrame(kFirmwareBlock, quint16(kFrameOverhead + payload.size()), payload));
    }
    result.progress = step.progress;
    result.outcome = step.outcome;
    return result;
}
