#include "qvfirmwaretransfer.h"

#include "firmwarefile.h"
#include "byteorder.h"
#include "qvframe.h"
#include "qvframebuilder.h"

#include <QDebug>

namespace {

// Replies 0x1C, 0x1D and 0x1E carry a 32-bit value (LE) at 5..8.
constexpr int ValueOffset = QvFrame::PayloadOffset;
constexpr int MinReplySize = ValueOffset + 4 + 1;

// The announce cycle lasts four ticks (2 s); the radar information is read two
// ticks (1 s) into it and the block count announced one tick (0.5 s) later.
constexpr int TicksPerAnnounceCycle = 4;
constexpr int AnnounceInfoTick = 2;
constexpr int AnnounceReadyTick = 3;

} // namespace

QvFirmwareTransfer::Step QvFirmwareTransfer::start(const QString &file)
{
    phase = Phase::Idle;
    fileName = file;
    if (fileName.isEmpty())
        return end(Outcome::NoFile, QvFrameBuilder::leaveUpdateFrame());
    qDebug() << "选择的文件:" << fileName;

    QFile firmware(fileName);
    if (!openFirmwareFile(firmware)) {
        qDebug() << "Update File Open" << false;
        return end(Outcome::FileUnreadable, QvFrameBuilder::leaveUpdateFrame());
    }
    const qint64 size = firmware.size();
    if (size == 0)
        return end(Outcome::FileEmpty, QvFrameBuilder::leaveUpdateFrame());
    const qint64 blocks = (size - 1) / BlockSize + 1;
    if (blocks > qint64(MaxBlockCount))
        return end(Outcome::FileTooLarge, QvFrameBuilder::leaveUpdateFrame());

    count = quint32(blocks);
    lastSize = int(size % BlockSize == 0 ? BlockSize : size % BlockSize);
    position = 0;
    ticks = 0;
    phase = Phase::Announcing;
    return {};
}

QvFirmwareTransfer::Step QvFirmwareTransfer::handleReply(const QByteArray &frame)
{
    if (frame.size() < MinReplySize)
        return {};
    const quint32 value = le32(frame, ValueOffset);
    switch (quint8(frame.at(QvFrame::CommandOffset))) {
    case QvCommand::UpdateReady:
        qDebug() << "Radar OTA Ready Decode.";
        return phase == Phase::Announcing ? handleReady(value) : Step{};
    case QvCommand::ProgramBlock:
        qDebug() << "Radar OTA Program Decode.";
        return phase == Phase::Transferring ? handleBlockRequest(value) : Step{};
    case QvCommand::UpdateFinish:
        return phase == Phase::Finishing ? handleFinished(value) : Step{};
    default:
        return {};
    }
}

QvFirmwareTransfer::Step QvFirmwareTransfer::handleReady(quint32 announced)
{
    if (announced != count) {
        qDebug() << "Update Times Error.";
        return end(Outcome::CountMismatch, QvFrameBuilder::leaveUpdateFrame());
    }
    phase = Phase::Transferring;
    ticks = 0;
    // The bar stays where it is until the radar asks for the next block.
    return sendBlock();
}

QvFirmwareTransfer::Step QvFirmwareTransfer::handleBlockRequest(quint32 requested)
{
    ticks = 0;
    if (requested != position) {
        qDebug() << "Update Pos Error.";
        if (requested > count)
            return end(Outcome::PositionBeyondEnd);
        // The radar's request wins: an earlier block goes out again.
        position = requested;
    }
    if (position == count) {
        phase = Phase::Finishing;
        lastFrame = QvFrameBuilder::updateFinishFrame();
        qDebug() << "Update Finish.";
        return {lastFrame, std::nullopt, Outcome::None};
    }
    Step step = sendBlock();
    if (step.outcome == Outcome::None) {
        qDebug() << "Update Pos" << position;
        step.progress = blockProgressPercent(position, count);
    }
    return step;
}

QvFirmwareTransfer::Step QvFirmwareTransfer::handleFinished(quint32 result)
{
    if (result != 0) {
        qDebug() << "Update Fail.";
        return end(Outcome::RadarFailed);
    }
    qDebug() << "Update Success.";
    return end(Outcome::Succeeded, QvFrameBuilder::leaveUpdateFrame());
}

QvFirmwareTransfer::Step QvFirmwareTransfer::tick()
{
    switch (phase) {
    case Phase::Idle:
        return {};
    case Phase::Announcing:
        return announce();
    case Phase::Transferring:
    case Phase::Finishing:
        break;
    }
    if (++ticks >= TicksUntilTimeOut) {
        qDebug() << "Update Timeout.";
        return end(Outcome::TimedOut);
    }
    if (ticks % TicksPerResend == 0)
        return {lastFrame, std::nullopt, Outcome::None};
    return {};
}

QvFirmwareTransfer::Step QvFirmwareTransfer::announce()
{
    ++ticks;
    // The cycle starts with the timer's first period; the requests follow it.
    const int cycleTick = ticks % TicksPerAnnounceCycle;
    const bool cycleRunning = ticks >= TicksPerAnnounceCycle;
    if (cycleRunning && cycleTick == 0)
        qDebug() << "msleep(1000)";
    if (cycleRunning && cycleTick == AnnounceInfoTick) {
        qDebug() << "msleep(500)";
        return {QvFrameBuilder::readFrame(QvCommand::RadarInfo), std::nullopt, Outcome::None};
    }
    if (cycleRunning && cycleTick == AnnounceReadyTick)
        return {QvFrameBuilder::updateReadyFrame(count), std::nullopt, Outcome::None};
    return {};
}

// Builds the 0x1D frame of block `position` from the file and moves on to the
// next block; abandons the update when the file cannot be read.
QvFirmwareTransfer::Step QvFirmwareTransfer::sendBlock()
{
    const int size = position + 1 == count ? lastSize : BlockSize;
    QByteArray payload = le16Bytes(quint16(position)) + QByteArray(BlockSize, '\0');

    QFile firmware(fileName);
    const bool opened = openFirmwareFile(firmware);
    qDebug() << "Update File Open" << opened;
    if (!opened || !firmware.seek(qint64(position) * BlockSize)
        || firmware.read(payload.data() + 2, size) != size)
        return end(Outcome::FileUnreadable);

    lastFrame = QvFrameBuilder::writeFrame(QvCommand::ProgramBlock, payload);
    ++position;
    return {lastFrame, std::nullopt, Outcome::None};
}

QvFirmwareTransfer::Step QvFirmwareTransfer::end(Outcome outcome, const QByteArray &frame)
{
    phase = Phase::Idle;
    ticks = 0;
    lastFrame.clear();
    return {frame, std::nullopt, outcome};
}
