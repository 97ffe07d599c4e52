/*
 * Adapts QvFirmwareTransfer to the FirmwareProcedure interface. The enter and leave frames come
 * from QvFrameBuilder, while prepare, start, handleReply and timeout pass straight to the
 * transfer. converted then reshapes each transfer step into a FirmwareStep holding at most one
 * frame.
 */
#include "firmware1000mprocedure.h"

#include "byteorder.h"
#include "qvframe.h"
#include "qvframebuilder.h"

QByteArray Firmware1000mProcedure::enterFrame() const
{
    return QvFrameBuilder::enterUpdateFrame();
}

QString Firmware1000mProcedure::fileFilter() const
{
    return QStringLiteral("MTP (*.mtp);;HEX (*.hex);;File (*.*)");
}

QByteArray Firmware1000mProcedure::leaveFrame() const
{
    return QvFrameBuilder::leaveUpdateFrame();
}

FirmwareOutcome Firmware1000mProcedure::prepare(const QString &file)
{
    return transfer.prepare(file);
}

FirmwareStep Firmware1000mProcedure::start(qint64 nowMs, std::optional<qint64> replyTimeMs)
{
    return converted(transfer.start(nowMs, replyTimeMs));
}

FirmwareStep Firmware1000mProcedure::handleReply(const QByteArray &frame, qint64 nowMs)
{
    return converted(transfer.handleReply(frame, nowMs));
}

FirmwareStep Firmware1000mProcedure::timeout(qint64 nowMs)
{
    return converted(transfer.timeout(nowMs));
}

quint32 Firmware1000mProcedure::enterReplyStatus(const QByteArray &frame)
{
    // 51 56 1b 0a 00, the status (LE), sum8.
    if (frame.size() < QvFrame::PayloadOffset + 4 + 1)
        return 0;
    // The four status bytes follow the QV header; a frame too short to hold them and the checksum
    // counts as status 0, meaning entered.
    return le32(frame, QvFrame::PayloadOffset);
}

// An empty step frame means there is nothing to send, so the frame list stays empty rather than
// holding an empty frame.
FirmwareStep Firmware1000mProcedure::converted(const QvFirmwareTransfer::Step &step)
{
    FirmwareStep result;
    if (!step.frame.isEmpty())
        result.frames.append(step.frame);
    // Progress and outcome are copied unchanged, so an unset progress stays unset.
    result.progress = step.progress;
    result.outcome = step.outcome;
    return result;
}
