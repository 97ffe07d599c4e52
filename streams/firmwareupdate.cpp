#include "firmwareupdate.h"

#include <QDebug>

FirmwareUpdate::FirmwareUpdate(std::unique_ptr<FirmwareProcedure> procedure, QObject *parent)
    : QObject(parent)
    , steps(std::move(procedure))
{
    enterTimer.setSingleShot(true);
    connect(&enterTimer, &QTimer::timeout, this, &FirmwareUpdate::switchToBootLoaderRate);
    connect(&tickTimer, &QTimer::timeout, this, [this] { apply(steps->tick()); });
    pauseTimer.setSingleShot(true);
    connect(&pauseTimer, &QTimer::timeout, this, &FirmwareUpdate::sendPausedFrame);
}

FirmwareUpdate::~FirmwareUpdate() = default;

void FirmwareUpdate::begin()
{
    tickTimer.stop();
    current = State::Entering;
    emit sendFrame(steps->enterFrame());
    qDebug() << "Send Update Message.";
    emit entering();
    if (!steps->waitsForEnterReply())
        enterTimer.start(steps->enterDelayMs());
}

void FirmwareUpdate::enterAnswered()
{
    if (current != State::Entering || !steps->waitsForEnterReply())
        return;
    switchToBootLoaderRate();
}

void FirmwareUpdate::switchToBootLoaderRate()
{
    emit bootLoaderRateRequested(steps->bootLoaderBaud());
    if (steps->waitsForBootLoaderAnswer()) {
        current = State::AwaitingBootLoader;
        return;
    }
    current = State::ChoosingFile;
    emit fileChoiceRequested(steps->fileFilter());
}

void FirmwareUpdate::bootLoaderAnswered()
{
    switch (current) {
    case State::Idle:
    case State::AwaitingBootLoader:
        qDebug() << "Enter Radar Update Mode.";
        current = State::ChoosingFile;
        emit fileChoiceRequested(steps->fileFilter());
        break;
    case State::Declined:
        emit waitingInBootLoader();
        break;
    case State::Entering:
    case State::ChoosingFile:
    case State::Transferring:
        break;
    }
}

void FirmwareUpdate::fileChosen(const QString &file)
{
    // A chosen file always starts over: the chooser is the user's word.
    if (file.isEmpty())
        return;
    current = State::Transferring;
    apply(steps->start(file));
}

void FirmwareUpdate::fileChoiceCancelled()
{
    if (current != State::Transferring) {
        current = State::Declined;
        apply(steps->fileChoiceCancelled());
    }
    emit cancelled();
}

void FirmwareUpdate::handleReply(const QByteArray &frame)
{
    if (current != State::Transferring)
        return;
    apply(steps->handleReply(frame));
}

void FirmwareUpdate::apply(const FirmwareStep &step)
{
    for (const QByteArray &frame : step.frames)
        emit sendFrame(frame);
    if (step.progress)
        emit progressChanged(*step.progress);
    if (steps->isTransferring()) {
        if (!tickTimer.isActive() || tickTimer.interval() != steps->tickIntervalMs())
            tickTimer.start(steps->tickIntervalMs());
    } else {
        tickTimer.stop();
    }
    if (!step.frameAfterPause.isEmpty()) {
        pausedStep = step;
        pauseTimer.start(step.pauseMs);
        return;
    }
    finish(step);
}

void FirmwareUpdate::sendPausedFrame()
{
    emit sendFrame(pausedStep.frameAfterPause);
    finish(pausedStep);
    pausedStep = FirmwareStep();
}

void FirmwareUpdate::finish(const FirmwareStep &step)
{
    const FirmwareOutcome outcome = step.outcome;
    if (outcome == FirmwareOutcome::None && !step.leavesUpdateMode)
        return;
    current = State::Idle;
    // The radar runs its firmware at the configured rate again; after a time-out
    // the link stays at the boot loader's rate, where a radar still in its boot
    // loader answers the next poll and is offered the file again.
    if (outcome == FirmwareOutcome::Succeeded || outcome == FirmwareOutcome::RadarFailed || step.leavesUpdateMode)
        emit userRateRequested();
    if (outcome != FirmwareOutcome::None)
        emit finished(outcome);
}
