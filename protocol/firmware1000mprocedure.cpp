#include "firmware1000mprocedure.h"

#include "qvframebuilder.h"

QByteArray Firmware1000mProcedure::enterFrame() const
{
    return QvFrameBuilder::enterUpdateFrame();
}

QString Firmware1000mProcedure::fileFilter() const
{
    return QStringLiteral("MTP (*.mtp);;HEX (*.hex);;File (*.*)");
}

FirmwareStep Firmware1000mProcedure::fileChoiceCancelled()
{
    FirmwareStep step;
    step.frames.append(QvFrameBuilder::leaveUpdateFrame());
    step.leavesUpdateMode = true;
    return step;
}

FirmwareStep Firmware1000mProcedure::start(const QString &file)
{
    return converted(transfer.start(file));
}

FirmwareStep Firmware1000mProcedure::handleReply(const QByteArray &frame)
{
    return converted(transfer.handleReply(frame));
}

FirmwareStep Firmware1000mProcedure::tick()
{
    return converted(transfer.tick());
}

FirmwareStep Firmware1000mProcedure::converted(const QvFirmwareTransfer::Step &step)
{
    using Outcome = QvFirmwareTransfer::Outcome;
    FirmwareStep result;
    if (!step.frame.isEmpty())
        result.frames.append(step.frame);
    result.progress = step.progress;
    // 0x1F: after a refused file, a count the radar disagrees with, or success.
    result.leavesUpdateMode = step.frame == QvFrameBuilder::leaveUpdateFrame();
    switch (step.outcome) {
    case Outcome::None:
        break;
    case Outcome::Succeeded:
        result.outcome = FirmwareOutcome::Succeeded;
        result.frameAfterPause = step.frame;
        result.pauseMs = LeavePauseMs;
        break;
    case Outcome::RadarFailed:
    case Outcome::CountMismatch:
    case Outcome::PositionBeyondEnd:
        result.outcome = FirmwareOutcome::RadarFailed;
        break;
    case Outcome::TimedOut:
        result.outcome = FirmwareOutcome::TimedOut;
        break;
    case Outcome::FileUnreadable:
    case Outcome::NoFile:
        result.outcome = FirmwareOutcome::FileUnreadable;
        break;
    case Outcome::FileEmpty:
        result.outcome = FirmwareOutcome::FileEmpty;
        break;
    case Outcome::FileTooLarge:
        result.outcome = FirmwareOutcome::FileTooLarge;
        break;
    }
    return result;
}
