/*
 * Runs one reply wait at a time. start arms a deadline timer and, when a resend is given, a repeat
 * timer. check runs the test and, once it passes, stops both timers and hands control to then().
 * If the deadline passes first, the wait is cancelled and timedOut reports the reply's name with
 * the time waited. cancel clears every callback, so a late check does nothing.
 */
#include "replywait.h"

#include <utility>

ReplyWait::ReplyWait(int timeoutMs, QObject *parent)
    : QObject(parent)
    , timeoutMs(timeoutMs)
{
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, this, [this] {
        // The interval is read before cancel() so the reported wait includes any extraMs.
        const int waited = timer.interval();
        cancel();
        emit timedOut(reply, waited);
    });
    // Four tries within the time-out, never more than five a second.
    resendTimer.setInterval(qMax(200, timeoutMs / 4));
    connect(&resendTimer, &QTimer::timeout, this, [this] {
        if (resend)
            resend();
    });
}

void ReplyWait::start(const QString &name, std::function<bool()> test, std::function<void()> next, int extraMs,
                      std::function<void()> again)
{
    reply = name;
    arrived = std::move(test);
    then = std::move(next);
    resend = std::move(again);
    // extraMs lengthens only this wait; the next start goes back to the base time-out.
    timer.start(timeoutMs + extraMs);
    if (resend)
        resendTimer.start();
    else
        resendTimer.stop();
}

void ReplyWait::check()
{
    if (!arrived || !arrived())
        return;
    timer.stop();
    resendTimer.stop();
    // Cleared before then() runs, so isWaiting() is already false inside it.
    arrived = nullptr;
    resend = nullptr;
    // then() may start the next wait.
    std::exchange(then, nullptr)();
}

void ReplyWait::cancel()
{
    timer.stop();
    resendTimer.stop();
    arrived = nullptr;
    then = nullptr;
    resend = nullptr;
}
