#ifndef FRAMEINFLIGHT_H
#define FRAMEINFLIGHT_H

#include "resendtimeout.h"

#include <QByteArray>

#include <optional>

// The frame a firmware transfer waits on: it goes out again when its
// ResendTimeout passes, and the transfer ends once the radar has said nothing
// that moves it for SilenceLimitMs (the radar's five resends two seconds apart,
// kept as a total time).
//
// A radar that gets a resent frame after it already answered the first copy
// answers twice. The second answer asks again for what is in flight by then;
// asked before its time-out, that is such an echo (isEcho) and is ignored,
// otherwise the next frame would go out twice, and every one after it.
class FrameInFlight
{
public:
    static constexpr int SilenceLimitMs = 10000;

    // A new transfer, silence counted from nowMs; replyTimeMs: the reply time
    // the update measured before it (none: the radar's 2 s until an answer).
    void begin(qint64 nowMs, std::optional<qint64> replyTimeMs);
    // frame goes out now, as the next one to wait on.
    void send(const QByteArray &frame, qint64 nowMs);
    // The frame in flight goes out again now: the radar asked for it again
    // after its time-out.
    void sendAgain(qint64 nowMs) { timeout.frameResent(nowMs); }
    // An answer that moves the transfer on. answersFrame: it is the answer the
    // frame in flight asked for, so its time is a reply time.
    void answered(qint64 nowMs, bool answersFrame);
    // A request for the frame in flight, at nowMs, repeats an answer.
    bool isEcho(qint64 nowMs) const { return nowMs < timeout.deadline(); }

    enum class Due { Nothing, Resend, Silence };
    // What is due at nowMs. Resend: the frame counts as sent again; the caller
    // sends frame().
    Due due(qint64 nowMs);
    qint64 deadline() const;

    const QByteArray &frame() const { return current; }
    // How often the frame in flight went out.
    int sends() const { return 1 + timeout.resends(); }

private:
    ResendTimeout timeout;
    QByteArray current;
    qint64 lastAnswerAt = 0;
};

#endif // FRAMEINFLIGHT_H
