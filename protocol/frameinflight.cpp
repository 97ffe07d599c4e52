/*
 * Tracks the one frame a firmware transfer waits on. ResendTimeout times its resends, and
 * lastAnswerAt marks the last answer that moved the transfer, which is where the silence limit is
 * counted from.
 */
#include "frameinflight.h"

void FrameInFlight::begin(qint64 nowMs, std::optional<qint64> replyTimeMs)
{
    timeout.reset();
    if (replyTimeMs)
        timeout.addReplyTime(*replyTimeMs);
    current.clear();
    lastAnswerAt = nowMs;
}

void FrameInFlight::send(const QByteArray &frame, qint64 nowMs)
{
    current = frame;
    timeout.frameSent(nowMs);
}

void FrameInFlight::answered(qint64 nowMs, bool answersFrame)
{
    lastAnswerAt = nowMs;
    if (answersFrame)
        timeout.answered(nowMs);
}

FrameInFlight::Due FrameInFlight::due(qint64 nowMs)
{
    // Silence is checked before the resend time, so a transfer that has stopped moving ends even
    // while resends are still due.
    if (nowMs - lastAnswerAt >= SilenceLimitMs)
        return Due::Silence;
    if (nowMs < timeout.deadline())
        return Due::Nothing;
    timeout.frameResent(nowMs);
    return Due::Resend;
}

qint64 FrameInFlight::deadline() const
{
    // The earlier of the next resend and the silence limit, so the caller wakes for whichever
    // comes first.
    return qMin(timeout.deadline(), lastAnswerAt + SilenceLimitMs);
}
