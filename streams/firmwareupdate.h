#ifndef FIRMWAREUPDATE_H
#define FIRMWAREUPDATE_H

#include "firmwareprocedure.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

// The sequence every firmware update follows, whatever the family. Every state
// is left by a reply, a time-out or the user:
//
//   Idle --begin()--> ChoosingFile: the file is asked for before anything is
//     sent; cancel --> Idle, nothing sent.
//   --fileChosen()--> the file is looked at (a file that cannot be sent ends
//     the update, nothing sent) --> Entering: the enter frame goes out.
//     1000M: it is sent again every second until the radar answers, for at
//     most 5 s; a non-zero status in the answer refuses the update, status 0
//     moves the link to the update's rate. 24G: a non-zero acknowledgement
//     status refuses the update; a second after the enter frame the link moves.
//     The time the radar took to answer gives the transfer its first reply time.
//   --> AwaitingBootLoader (24G): the boot loader's answer to the poll, within
//     10 s --> Transferring: the procedure runs the transfer (its own resends
//     and time-outs) until it ends --> Idle.
//
// Every ending once the enter frame went out sends the procedure's leave frame
// (twice, 5 ms apart, after success), then asks the link back to the user's
// rate if it was moved, then reports finished(). A link that cannot be moved
// (linkFailed) ends the update too.
//
// A boot-loader answer while Idle (a radar that sits in its boot loader) offers
// the file without begin(); that file goes straight to the transfer. After the
// user declined such an offer, further answers are only reported until
// begin(). One update runs at a time: begin() while running does nothing.
//
// The class is widget-free: the form (or a script) answers fileChoiceRequested
// and applies the link requests. The transfer runs on a monotonic clock that
// tests may replace (setClock); the timers only say when to look.
class FirmwareUpdate : public QObject
{
    Q_OBJECT

public:
    enum class State { Idle, ChoosingFile, Entering, AwaitingBootLoader, Transferring };
    Q_ENUM(State)

    static constexpr int EnterResendMs = 1000;
    static constexpr int EnterAnswerLimitMs = 5000;
    static constexpr int BootLoaderAnswerLimitMs = 10000;
    static constexpr int LeavePauseMs = 5;

    explicit FirmwareUpdate(std::unique_ptr<FirmwareProcedure> procedure, QObject *parent = nullptr);
    ~FirmwareUpdate() override;

    State state() const { return current; }
    // From begin() (or a boot-loader offer taken up) until finished().
    bool isRunning() const;
    // The radar's replies to this update may arrive: from the enter frame to the end.
    bool awaitsReply() const;
    // What the update waits for from the radar; after it ended, what it waited
    // for when it ended.
    FirmwareWait awaited() const;
    FirmwareProcedure &procedure() { return *steps; }
    void setClock(std::function<qint64()> clock);

    // The user confirmed an update: ask for the file.
    void begin();
    void fileChosen(const QString &file);
    void fileChoiceCancelled();
    // The radar answered the enter frame with status (0: going ahead).
    void enterAnswered(quint32 status);
    // The radar answered the poll from its boot loader.
    void bootLoaderAnswered();
    // A reply of the update commands arrived from the radar being updated.
    void handleReply(const QByteArray &frame);
    // The link could not be moved to the boot loader's rate; the caller has
    // said why.
    void linkFailed();

    // 24G: the delay before the link moves; 1000M: the enter frame's resend.
    QTimer enterTimer;
    // The limit of the wait for the enter answer or the boot loader's answer.
    QTimer waitTimer;
    // Wakes the transfer at its next deadline.
    QTimer transferTimer;
    // Holds back the second leave frame after success.
    QTimer pauseTimer;

signals:
    void sendFrame(const QByteArray &frame);
    // Move the serial link to the boot loader's rate (the link stays at the
    // port the user opened; a link without a rate ignores it).
    void bootLoaderRateRequested(qint32 baud);
    // Reopen the serial link at the rate the user chose.
    void userRateRequested();
    void fileChoiceRequested(const QString &filter);
    void progressChanged(int percent);
    // The enter frame went out; the radar restarts into its boot loader.
    void entering();
    void cancelled();
    // The radar answered from its boot loader after the user declined the file.
    void waitingInBootLoader();
    // status: the radar's, with Refused; 0 otherwise.
    void finished(FirmwareOutcome outcome, quint32 status);

private:
    qint64 now() const;
    void enter();
    void enterTick();
    void switchToBootLoaderRate();
    void startTransfer();
    void apply(const FirmwareStep &step);
    void scheduleTransfer();
    void end(FirmwareOutcome outcome, quint32 status = 0);
    void sendSecondLeave();
    void report();

    std::unique_ptr<FirmwareProcedure> steps;
    State current = State::Idle;
    QElapsedTimer elapsed;
    std::function<qint64()> clock;
    bool offered = false;     // a boot-loader answer offered the file while Idle
    bool declined = false;    // the user declined that offer
    bool entered = false;     // the enter frame went out in this update
    bool rateMoved = false;   // the link was asked to the boot loader's rate
    int enterSends = 0;
    qint64 enterSentAt = 0;
    std::optional<qint64> enterReplyTime; // how long the radar took to answer the enter frame
    FirmwareWait transferWait = FirmwareWait::Nothing; // before the procedure's last step
    FirmwareWait waitAtEnd = FirmwareWait::Nothing;
    FirmwareOutcome endOutcome = FirmwareOutcome::None;
    quint32 endStatus = 0;
};

#endif // FIRMWAREUPDATE_H
