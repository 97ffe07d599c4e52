#include "replywait.h"

#include <utility>

ReplyWait::ReplyWait(int timeoutMs, QObject *parent)
    : QObject(parent)
    , timeoutMs(timeoutMs)
{
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, this, [this] {
        arrived = nullptr;
        then = nullptr;
        emit timedOut(reply, timer.interval());
    });
}

void ReplyWait::start(const QString &name, std::function<bool()> test, std::function<void()> next, int extraMs)
{
    reply = name;
    arrived = std::move(test);
    then = std::move(next);
    timer.start(timeoutMs + extraMs);
}

void ReplyWait::check()
{
    if (!arrived || !arrived())
        return;
    timer.stop();
    arrived = nullptr;
    // then() may start the next wait.
    std::exchange(then, nullptr)();
}

void ReplyWait::cancel()
{
    timer.stop();
    arrived = nullptr;
    then = nullptr;
}
