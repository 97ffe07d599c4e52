#ifndef RESENDTIMEOUT_H
#define RESENDTIMEOUT_H

#include <QtGlobal>

// How long a firmware transfer waits for the answer to the frame in flight
// before it sends that frame again. Until the first answer of an update gives a
// reply time, the wait is the radar's specified 2 s. From then on it is
// estimated from this update's reply times as TCP estimates its retransmission
// time-out: the smoothed reply time plus four times its smoothed deviation,
// kept between 20 ms and 2 s. Each resend of the same frame doubles the wait,
// up to 2 s. An answer to a frame that went out more than once gives no reply
// time, as it may answer either copy.
//
// Times are milliseconds of one monotonic clock, passed in by the caller.
class ResendTimeout
{
public:
    static constexpr int InitialMs = 2000;
    static constexpr int MinimumMs = 20;
    static constexpr int MaximumMs = 2000;

    // A new update: no reply time is known.
    void reset();

    // A new frame went out at nowMs.
    void frameSent(qint64 nowMs);
    // The frame in flight went out again at nowMs.
    void frameResent(qint64 nowMs);
    // The answer to the frame in flight arrived at nowMs.
    void answered(qint64 nowMs);
    // A reply time measured elsewhere in the update (the answer to its enter
    // frame).
    void addReplyTime(qint64 milliseconds);

    // The estimate for a frame sent once.
    int estimateMs() const;
    // The wait for the frame in flight, doubled for each of its resends.
    int timeoutMs() const;
    // When the frame in flight is due to go out again.
    qint64 deadline() const { return sentAt + timeoutMs(); }
    int resends() const { return resendCount; }

private:
    bool measured = false;
    double smoothed = 0.0;
    double deviation = 0.0;
    qint64 sentAt = 0;
    int resendCount = 0;
};

#endif // RESENDTIMEOUT_H
