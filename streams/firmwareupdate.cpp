/*
 * Runs one firmware update from the file request to finished(), and leaves the family-specific
 * work to the FirmwareProcedure it owns. begin() and fileChosen() lead to enter(), where
 * enterTimer and waitTimer pace the enter frame and its answer. switchToBootLoaderRate() and
 * startTransfer() then hand control to the procedure. Each FirmwareStep the procedure returns goes
 * through apply(), which sends its frames, reports progress and either ends the update or arms
 * transferTimer for the procedure's next deadline. end() stops every timer and sends the leave
 * frame, and report() restores the user's rate before finished(). Every time the procedure sees
 * comes from now(), the injected clock or the elapsed timer.
 */
#include "firmwareupdate.h"

#include <QDebug>

#include <utility>

FirmwareUpdate::FirmwareUpdate(std::unique_ptr<FirmwareProcedure> procedure, QObject *parent)
    : QObject(parent)
    , steps(std::move(procedure))
{
    // Without a test clock, now() counts milliseconds from this start, so every deadline the
    // procedure returns is on this scale.
    elapsed.start();
    connect(&enterTimer, &QTimer::timeout, this, &FirmwareUpdate::enterTick);
    waitTimer.setSingleShot(true);
    // The same limit serves the enter answer and the boot loader's answer; whichever is awaited
    // when it fires ends the update as TimedOut.
    connect(&waitTimer, &QTimer::timeout, this, [this] { end(FirmwareOutcome::TimedOut); });
    transferTimer.setSingleShot(true);
    connect(&transferTimer, &QTimer::timeout, this, [this] {
        // A time-out queued before end() switched the state must not wake a finished transfer.
        if (current != State::Transferring)
            return;
        // Kept before the procedure moves on, so end() can still say what the transfer waited for
        // if this time-out finishes it.
        transferWait = steps->awaited();
        apply(steps->timeout(now()));
    });
    pauseTimer.setSingleShot(true);
    connect(&pauseTimer, &QTimer::timeout, this, &FirmwareUpdate::sendSecondLeave);
}

FirmwareUpdate::~FirmwareUpdate() = default;

bool FirmwareUpdate::isRunning() const
{
    // Also counts the 5 ms pause between the two leave frames after success, so begin() cannot
    // start a new update before the second one is sent.
    return current != State::Idle || pauseTimer.isActive();
}

bool FirmwareUpdate::awaitsReply() const
{
    return current == State::Entering || current == State::AwaitingBootLoader || current == State::Transferring;
}

FirmwareWait FirmwareUpdate::awaited() const
{
    switch (current) {
    case State::Idle:
    case State::ChoosingFile:
        break;
    case State::Entering:
        return steps->waitsForEnterReply() ? FirmwareWait::EnterAnswer : FirmwareWait::BootLoaderAnswer;
    case State::AwaitingBootLoader:
        return FirmwareWait::BootLoaderAnswer;
    case State::Transferring:
        return steps->awaited();
    }
    // Idle and ChoosingFile report what end() stored, which is Nothing before any update has
    // ended.
    return waitAtEnd;
}

void FirmwareUpdate::setClock(std::function<qint64()> newClock)
{
    clock = std::move(newClock);
}

qint64 FirmwareUpdate::now() const
{
    return clock ? clock() : elapsed.elapsed();
}

void FirmwareUpdate::begin()
{
    if (isRunning())
        return;
    // A fresh begin() lifts an earlier decline, so a later boot-loader answer while Idle offers
    // the file again.
    offered = false;
    declined = false;
    current = State::ChoosingFile;
    emit fileChoiceRequested(steps->fileFilter());
}

void FirmwareUpdate::fileChosen(const QString &file)
{
    // The file of a boot-loader offer goes to a radar already in its boot loader.
    const bool inBootLoader = current == State::Idle && offered;
    if (current != State::ChoosingFile && !inBootLoader)
        return;
    offered = false;
    // Drops a reply time left from an earlier update, so it cannot reach a transfer that starts
    // straight from a boot-loader offer.
    enterReplyTime.reset();
    // An empty file name counts as a cancel.
    if (file.isEmpty()) {
        current = State::Idle;
        emit cancelled();
        return;
    }
    const FirmwareOutcome refusal = steps->prepare(file);
    if (refusal != FirmwareOutcome::None) {
        // Nothing has been sent yet, so entered and rateMoved are still false and end() only
        // reports finished().
        end(refusal);
        return;
    }
    if (inBootLoader)
        startTransfer();
    else
        enter();
}

void FirmwareUpdate::fileChoiceCancelled()
{
    if (current == State::ChoosingFile) {
        current = State::Idle;
    } else if (current == State::Idle && offered) {
        offered = false;
        declined = true;
    } else {
        return;
    }
    emit cancelled();
}

void FirmwareUpdate::enter()
{
    current = State::Entering;
    // Makes every later end() send the leave frame, whatever the outcome.
    entered = true;
    enterSends = 1;
    enterSentAt = now();
    enterReplyTime.reset();
    emit sendFrame(steps->enterFrame());
    qDebug() << "Send Update Message.";
    emit entering();
    // With an awaited answer the timer repeats every 1000 ms as a resend until the 5000 ms limit;
    // without one it fires once after the procedure's delay and moves the link.
    if (steps->waitsForEnterReply()) {
        enterTimer.setSingleShot(false);
        enterTimer.start(EnterResendMs);
        waitTimer.start(EnterAnswerLimitMs);
    } else {
        enterTimer.setSingleShot(true);
        enterTimer.start(steps->enterDelayMs());
    }
}

void FirmwareUpdate::enterTick()
{
    if (current != State::Entering)
        return;
    if (steps->waitsForEnterReply()) {
        ++enterSends;
        emit sendFrame(steps->enterFrame());
        qDebug() << "Send Update Message.";
    } else {
        switchToBootLoaderRate();
    }
}

// Status 0 goes ahead; any other status ends the update as Refused and carries the status to
// finished().
void FirmwareUpdate::enterAnswered(quint32 status)
{
    if (current != State::Entering)
        return;
    if (status != 0) {
        qDebug() << "Update Refused." << status;
        end(FirmwareOutcome::Refused, status);
        return;
    }
    // The first reply time of the update, unless the answer may belong to an
    // earlier copy of the enter frame.
    if (enterSends == 1)
        enterReplyTime = now() - enterSentAt;
    // Without an awaited answer, the acknowledgement only refuses or passes; enterTimer moves the
    // link.
    if (steps->waitsForEnterReply())
        switchToBootLoaderRate();
}

void FirmwareUpdate::switchToBootLoaderRate()
{
    // Stopping both timers first keeps a resend or a time-out from landing after the rate change
    // has been asked for.
    enterTimer.stop();
    waitTimer.stop();
    // Set before the request, so report() asks the user's rate back even if the link fails while
    // handling it.
    rateMoved = true;
    emit bootLoaderRateRequested(steps->bootLoaderBaud());
    // A link that could not follow has ended the update meanwhile.
    if (current != State::Entering)
        return;
    if (steps->waitsForBootLoaderAnswer()) {
        current = State::AwaitingBootLoader;
        waitTimer.start(BootLoaderAnswerLimitMs);
        return;
    }
    startTransfer();
}

void FirmwareUpdate::bootLoaderAnswered()
{
    switch (current) {
    case State::Idle:
        // A radar still answering after the user declined is only reported; the offer is not
        // repeated until begin().
        if (declined) {
            emit waitingInBootLoader();
            break;
        }
        qDebug() << "Enter Radar Update Mode.";
        offered = true;
        emit fileChoiceRequested(steps->fileFilter());
        break;
    case State::AwaitingBootLoader:
        qDebug() << "Enter Radar Update Mode.";
        startTransfer();
        break;
    case State::ChoosingFile:
    case State::Entering:
    case State::Transferring:
        break;
    }
}

void FirmwareUpdate::startTransfer()
{
    waitTimer.stop();
    current = State::Transferring;
    // The transfer starts out waiting for a block answer until the procedure's first step says
    // otherwise.
    transferWait = FirmwareWait::BlockAnswer;
    // std::exchange hands the enter reply time to the procedure once and clears it for the next
    // update.
    apply(steps->start(now(), std::exchange(enterReplyTime, std::nullopt)));
}

void FirmwareUpdate::handleReply(const QByteArray &frame)
{
    if (current != State::Transferring)
        return;
    transferWait = steps->awaited();
    apply(steps->handleReply(frame, now()));
}

void FirmwareUpdate::linkFailed()
{
    if (current != State::Idle)
        end(FirmwareOutcome::LinkFailed);
}

void FirmwareUpdate::apply(const FirmwareStep &step)
{
    // The step's frames go out before its outcome is looked at, so a final frame precedes the
    // leave frame sent by end().
    for (const QByteArray &frame : step.frames)
        emit sendFrame(frame);
    if (step.progress)
        emit progressChanged(*step.progress);
    if (step.outcome != FirmwareOutcome::None) {
        end(step.outcome);
        return;
    }
    scheduleTransfer();
}

void FirmwareUpdate::scheduleTransfer()
{
    const std::optional<qint64> deadline = steps->deadline();
    if (current != State::Transferring || !deadline) {
        transferTimer.stop();
        return;
    }
    // Example: deadline 1500, now 1200 gives a 300 ms wait. A deadline already past gives 0, so
    // the timer fires on the next turn of the event loop. The upper bound keeps the value within
    // int.
    transferTimer.start(int(qBound<qint64>(0, *deadline - now(), 24 * 3600 * 1000)));
}

void FirmwareUpdate::end(FirmwareOutcome outcome, quint32 status)
{
    // A transfer that ended has forgotten what it waited for.
    waitAtEnd = current == State::Transferring ? transferWait : awaited();
    enterTimer.stop();
    waitTimer.stop();
    transferTimer.stop();
    current = State::Idle;
    endOutcome = outcome;
    endStatus = status;
    // Whatever happened, a radar asked into its update mode is let go.
    const bool leave = std::exchange(entered, false) && !steps->leaveFrame().isEmpty();
    if (leave)
        emit sendFrame(steps->leaveFrame());
    // Only success waits LeavePauseMs and then sends the leave frame a second time. Every other
    // ending reports at once after a single leave frame.
    if (leave && outcome == FirmwareOutcome::Succeeded) {
        pauseTimer.start(LeavePauseMs);
        return;
    }
    report();
}

void FirmwareUpdate::sendSecondLeave()
{
    pauseTimer.stop();
    emit sendFrame(steps->leaveFrame());
    report();
}

void FirmwareUpdate::report()
{
    // The user's rate is requested before finished(), so listeners to finished() find the link
    // already asked back.
    if (std::exchange(rateMoved, false))
        emit userRateRequested();
    emit finished(endOutcome, endStatus);
}
