#include "firmwareupdaterunner.h"

#include "cliexit.h"

#include <cstdio>

FirmwareUpdateRunner::FirmwareUpdateRunner(FirmwareUpdate &update, CliLink &link, ReplyWait &wait,
                                           const QString &file, int enterWaitMs, QObject *parent)
    : QObject(parent)
    , update(update)
    , link(link)
    , wait(wait)
    , file(file)
    , enterWaitMs(enterWaitMs)
{
    connect(&update, &FirmwareUpdate::bootLoaderRateRequested, &link, &CliLink::switchToRate);
    connect(&update, &FirmwareUpdate::userRateRequested, &link, &CliLink::restoreRate);
    connect(&update, &FirmwareUpdate::fileChoiceRequested, this, [this] {
        this->update.fileChosen(this->file);
        this->wait.check();
    });
    connect(&update, &FirmwareUpdate::progressChanged, this, [this](int percent) {
        if (percent == shownPercent)
            return;
        shownPercent = percent;
        std::fprintf(stderr, "progress %d%%\n", percent);
        std::fflush(stderr);
    });
    connect(&update, &FirmwareUpdate::finished, this, &FirmwareUpdateRunner::report);
}

void FirmwareUpdateRunner::start()
{
    update.begin();
    const QString reply = update.procedure().waitsForBootLoaderAnswer()
        ? QStringLiteral("answer from the radar's boot loader")
        : QStringLiteral("answer to the update request (0x1B)");
    wait.start(reply, [this] { return update.state() == FirmwareUpdate::State::Transferring; }, [] {}, enterWaitMs);
}

void FirmwareUpdateRunner::report(FirmwareOutcome outcome)
{
    switch (outcome) {
    case FirmwareOutcome::None:
        break;
    case FirmwareOutcome::Succeeded:
        emit finished(ExitOk, QStringLiteral("The radar reports the firmware written."));
        break;
    case FirmwareOutcome::RadarFailed:
        emit finished(ExitRefused, QStringLiteral("The radar reports that writing the firmware failed."));
        break;
    case FirmwareOutcome::TimedOut:
        emit finished(ExitNoReply, QStringLiteral("No answer to the firmware blocks; the update timed out."));
        break;
    case FirmwareOutcome::FileUnreadable:
        emit finished(ExitFailure, QStringLiteral("Cannot read %1.").arg(file));
        break;
    case FirmwareOutcome::FileEmpty:
        emit finished(ExitBadArguments, QStringLiteral("%1 is empty.").arg(file));
        break;
    case FirmwareOutcome::FileTooLarge:
        emit finished(ExitBadArguments, QStringLiteral("%1 is too large for the radar's block numbers.").arg(file));
        break;
    }
}
