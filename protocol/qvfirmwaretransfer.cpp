/*
 * Runs the 1000M block transfer as a state machine over phase, driven only by the caller's calls
 * to handleReply and timeout. prepare records the file's block count and last block size, and
 * start opens the announcing phase. Each 0x1D request then makes sendBlock read one block from the
 * file. The frame sent last is held by FrameInFlight, which decides resends and the silence
 * ending. Every ending goes through end, which returns to Idle and reports the outcome without a
 * frame.
 */
#include "qvfirmwaretransfer.h"

#include "firmwarefile.h"
#include "byteorder.h"
#include "qvframe.h"
#include "qvframebuilder.h"

#include <QDebug>

namespace {

// Replies 0x1C, 0x1D and 0x1E carry a 32-bit value (LE) at 5..8.
constexpr int ValueOffset = QvFrame::PayloadOffset;
// The 4-byte value at 5..8 plus the checksum byte: a reply needs at least 10 bytes.
constexpr int MinReplySize = ValueOffset + 4 + 1;

} // namespace

QvFirmwareTransfer::Outcome QvFirmwareTransfer::prepare(const QString &file)
{
    phase = Phase::Idle;
    fileName = file;
    qDebug() << "选择的文件:" << fileName;

    QFile firmware(fileName);
    if (!openFirmwareFile(firmware)) {
        qDebug() << "Update File Open" << false;
        return Outcome::FileUnreadable;
    }
    const qint64 size = firmware.size();
    if (size == 0)
        return Outcome::FileEmpty;
    // Rounds up: 481 bytes give 480 / 240 + 1 = 3 blocks, and 480 bytes give 479 / 240 + 1 = 2.
    const qint64 blocks = (size - 1) / BlockSize + 1;
    if (blocks > qint64(MaxBlockCount))
        return Outcome::FileTooLarge;

    count = quint32(blocks);
    // 481 bytes leave a last block of 481 % 240 = 1 byte; an exact multiple such as 480 gives a
    // full 240.
    lastSize = int(size % BlockSize == 0 ? BlockSize : size % BlockSize);
    position = 0;
    return Outcome::None;
}

QvFirmwareTransfer::Step QvFirmwareTransfer::start(qint64 nowMs, std::optional<qint64> replyTimeMs)
{
    phase = Phase::Announcing;
    position = 0;
    announceFrom = nowMs;
    // The cycle starts with the end of its first period, as a timer's would.
    nextAnnounceAt = nowMs + AnnounceCycleMs;
    announceStep = AnnounceStep::CycleStart;
    inFlight.begin(nowMs, replyTimeMs);
    return {};
}

QvFirmwareTransfer::Step QvFirmwareTransfer::handleReply(const QByteArray &frame, qint64 nowMs)
{
    if (frame.size() < MinReplySize)
        return {};
    // Read before the command is checked, since all three replies hold their value at the same
    // offset.
    const quint32 value = le32(frame, ValueOffset);
    switch (quint8(frame.at(QvFrame::CommandOffset))) {
    case QvCommand::UpdateReady:
        qDebug() << "Radar OTA Ready Decode.";
        // A reply outside the phase that waits for it changes nothing, so a late 0x1C arriving
        // mid-transfer does not restart block 0.
        return phase == Phase::Announcing ? handleReady(value, nowMs) : Step{};
    case QvCommand::ProgramBlock:
        qDebug() << "Radar OTA Program Decode.";
        return phase == Phase::Transferring ? handleBlockRequest(value, nowMs) : Step{};
    case QvCommand::UpdateFinish:
        return phase == Phase::Finishing ? handleFinished(value, nowMs) : Step{};
    default:
        return {};
    }
}

QvFirmwareTransfer::Step QvFirmwareTransfer::handleReady(quint32 announced, qint64 nowMs)
{
    // The radar echoes the announced count; any other number ends the update before a block goes
    // out.
    if (announced != count) {
        qDebug() << "Update Times Error.";
        return end(Outcome::RadarFailed);
    }
    // The answer to the last announcement gives the first reply time.
    inFlight.answered(nowMs, true);
    phase = Phase::Transferring;
    // The bar stays where it is until the radar asks for the next block.
    return sendBlock(nowMs);
}

QvFirmwareTransfer::Step QvFirmwareTransfer::handleBlockRequest(quint32 requested, qint64 nowMs)
{
    // position is already one past the block in flight, so requested + 1 == position asks for that
    // same block again.
    if (requested + 1 == position) {
        if (inFlight.isEcho(nowMs)) {
            qDebug() << "Update Pos Repeated" << requested;
            return {};
        }
        // Asked again after its time-out: the same block goes again.
        inFlight.answered(nowMs, false);
        inFlight.sendAgain(nowMs);
        return {inFlight.frame(), std::nullopt, Outcome::None};
    }
    // Only a request for exactly the expected next block yields a reply time; a rewound or skipped
    // request still resets the silence count.
    inFlight.answered(nowMs, requested == position);
    if (requested != position) {
        qDebug() << "Update Pos Error.";
        // A request equal to count is allowed through and reaches the finish below.
        if (requested > count)
            return end(Outcome::RadarFailed);
        // The radar's request wins: an earlier block goes out again.
        position = requested;
    }
    // With count 3, block 2 leaves position at 3, so the request for 3 gets 0x1E instead of a
    // block.
    if (position == count) {
        phase = Phase::Finishing;
        inFlight.send(QvFrameBuilder::updateFinishFrame(), nowMs);
        qDebug() << "Update Finish.";
        return {inFlight.frame(), std::nullopt, Outcome::None};
    }
    Step step = sendBlock(nowMs);
    if (step.outcome == Outcome::None) {
        qDebug() << "Update Pos" << position;
        // Computed after sendBlock has advanced position, so it counts the block just sent: with
        // count 3 and a request for 1, it gives int(2 / 3 × 100) = 66.
        step.progress = blockProgressPercent(position, count);
    }
    return step;
}

QvFirmwareTransfer::Step QvFirmwareTransfer::handleFinished(quint32 result, qint64 nowMs)
{
    inFlight.answered(nowMs, true);
    // 0 is the only success value; any other result is a failure or unknown.
    if (result == 0) {
        qDebug() << "Update Success.";
        return end(Outcome::Succeeded);
    }
    qDebug() << "Update Fail.";
    // A repeated 0x1E whose first answer was lost finds a radar that has
    // already written (and forgotten) the image.
    return end(inFlight.sends() > 1 ? Outcome::ResultUnknown : Outcome::RadarFailed);
}

QvFirmwareTransfer::Step QvFirmwareTransfer::timeout(qint64 nowMs)
{
    switch (phase) {
    case Phase::Idle:
        return {};
    case Phase::Announcing:
        // Announcing runs on its own schedule, not on FrameInFlight, since nothing is in flight
        // until the first 0x1C.
        return announce(nowMs);
    case Phase::Transferring:
    case Phase::Finishing:
        break;
    }
    switch (inFlight.due(nowMs)) {
    case FrameInFlight::Due::Nothing:
        return {};
    case FrameInFlight::Due::Resend:
        // due() has already counted this resend, so the frame is only handed back here.
        return {inFlight.frame(), std::nullopt, Outcome::None};
    case FrameInFlight::Due::Silence:
        break;
    }
    qDebug() << "Update Timeout.";
    // Every block was taken: the radar may have written the image and left its
    // update mode without its answer getting through.
    return end(phase == Phase::Finishing ? Outcome::ResultUnknown : Outcome::TimedOut);
}

std::optional<qint64> QvFirmwareTransfer::deadline() const
{
    switch (phase) {
    case Phase::Idle:
        break;
    case Phase::Announcing:
        // Wakes for the next announcement step, or at the 30 s limit if that comes first.
        return qMin(nextAnnounceAt, announceFrom + AnnounceLimitMs);
    case Phase::Transferring:
    case Phase::Finishing:
        return inFlight.deadline();
    }
    return std::nullopt;
}

FirmwareWait QvFirmwareTransfer::awaited() const
{
    switch (phase) {
    case Phase::Idle:
        break;
    case Phase::Announcing:
        return FirmwareWait::ReadyAnswer;
    case Phase::Transferring:
        return FirmwareWait::BlockAnswer;
    case Phase::Finishing:
        return FirmwareWait::FinishAnswer;
    }
    return FirmwareWait::Nothing;
}

QvFirmwareTransfer::Step QvFirmwareTransfer::announce(qint64 nowMs)
{
    // The limit is checked first, so it ends the update even if a step is due at the same moment.
    if (nowMs - announceFrom >= AnnounceLimitMs) {
        qDebug() << "Update Timeout.";
        return end(Outcome::TimedOut);
    }
    if (nowMs < nextAnnounceAt)
        return {};
    // Started at t = 0, this step runs at 2000 and moves the schedule to 3000. At 3000 the Info
    // step sends 0x70 and moves it to 3500. At 3500 the Ready step sends 0x1C and moves it to
    // 4000, which starts the next cycle.
    if (announceStep == AnnounceStep::CycleStart) {
        qDebug() << "msleep(1000)";
        announceStep = AnnounceStep::Info;
        nextAnnounceAt += AnnounceInfoMs;
        // When the call comes late, at or past the Info time, it falls through and sends 0x70 in
        // the same call.
        if (nowMs < nextAnnounceAt)
            return {};
    }
    if (announceStep == AnnounceStep::Info) {
        qDebug() << "msleep(500)";
        announceStep = AnnounceStep::Ready;
        nextAnnounceAt += AnnounceReadyMs - AnnounceInfoMs;
        return {QvFrameBuilder::readFrame(QvCommand::RadarInfo), std::nullopt, Outcome::None};
    }
    announceStep = AnnounceStep::CycleStart;
    // Steps advance from the schedule, not from nowMs, so a late call does not shift later cycles.
    nextAnnounceAt += AnnounceCycleMs - AnnounceReadyMs;
    inFlight.send(QvFrameBuilder::updateReadyFrame(count), nowMs);
    return {inFlight.frame(), std::nullopt, Outcome::None};
}

// Builds the 0x1D frame of block `position` from the file and moves on to the
// next block; abandons the update when the file cannot be read.
QvFirmwareTransfer::Step QvFirmwareTransfer::sendBlock(qint64 nowMs)
{
    // Only the last block takes the short size; every other block reads a full 240 bytes.
    const int size = position + 1 == count ? lastSize : BlockSize;
    // The 2-byte index followed by 240 zero bytes, 242 in all, which fits writeFrame's 249-byte
    // limit. A short last block leaves its tail as zeros, and count ≤ 0xFFFF keeps the index
    // within 16 bits.
    QByteArray payload = le16Bytes(quint16(position)) + QByteArray(BlockSize, '\0');

    QFile firmware(fileName);
    const bool opened = openFirmwareFile(firmware);
    qDebug() << "Update File Open" << opened;
    // The file is opened anew for every block and read at position × 240. A failed open or seek,
    // or a short read, ends the update.
    if (!opened || !firmware.seek(qint64(position) * BlockSize)
        || firmware.read(payload.data() + 2, size) != size)
        return end(Outcome::FileUnreadable);

    inFlight.send(QvFrameBuilder::writeFrame(QvCommand::ProgramBlock, payload), nowMs);
    // Advanced only after the frame is built, so position names the next block once this one is
    // out.
    ++position;
    return {inFlight.frame(), std::nullopt, Outcome::None};
}

QvFirmwareTransfer::Step QvFirmwareTransfer::end(Outcome outcome)
{
    // Returning to Idle makes timeout, deadline and handleReply inert until the next start.
    phase = Phase::Idle;
    return {QByteArray(), std::nullopt, outcome};
}
