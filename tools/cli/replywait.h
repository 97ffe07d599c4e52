#ifndef REPLYWAIT_H
#define REPLYWAIT_H

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

// Waits for one awaited reply at a time. Requests are fire-and-forget: the
// runner sends, then start()s a wait with the reply's name and a test of
// whether it has come; it calls check() after everything that may complete it.
// When the test passes, then() runs; when the time is up first, timedOut()
// names the reply. A read may be sent again meanwhile (resend): on a noisy line
// its reply can be lost or fail its check, and reading twice changes nothing.
class ReplyWait : public QObject
{
    Q_OBJECT

public:
    explicit ReplyWait(int timeoutMs, QObject *parent = nullptr);

    void start(const QString &reply, std::function<bool()> arrived, std::function<void()> then, int extraMs = 0,
               std::function<void()> resend = {});
    void check();
    void cancel();
    bool isWaiting() const { return bool(arrived); }

signals:
    void timedOut(const QString &reply, int waitedMs);

private:
    int timeoutMs;
    QTimer timer;
    QTimer resendTimer;
    QString reply;
    std::function<bool()> arrived;
    std::function<void()> then;
    std::function<void()> resend;
};

#endif // REPLYWAIT_H
