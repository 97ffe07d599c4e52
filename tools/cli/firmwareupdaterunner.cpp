/*
 * Drives a FirmwareUpdate from the command line. The constructor connects the update's rate
 * requests to the link, answers its file request with the path given here, and prints each new
 * progress percentage to stderr. start() begins the update. The update's finished signal goes to
 * report(), which turns the outcome and status into one exit code and message and emits them
 * through finished(). The runner keeps a reference to the update, so the update must outlive it.
 */
#include "firmwareupdaterunner.h"

#include "cliexit.h"

#include <cstdio>

namespace {

// What the update waited for when it timed out.
QString awaitedText(FirmwareWait wait)
{
    // Only a timed-out outcome asks for this text. Nothing falls through to the generic word, so
    // the message still reads as a sentence: "No answer; the update timed out."
    switch (wait) {
    case FirmwareWait::Nothing:
        break;
    case FirmwareWait::EnterAnswer:
        return QStringLiteral("answer to the update request (0x1B) within 5 s");
    case FirmwareWait::BootLoaderAnswer:
        return QStringLiteral("answer from the radar's boot loader within 10 s");
    case FirmwareWait::ReadyAnswer:
        return QStringLiteral("answer to the block count (0x1C) within 30 s");
    case FirmwareWait::BlockAnswer:
        return QStringLiteral("request for a firmware block within 10 s");
    case FirmwareWait::FinishAnswer:
        return QStringLiteral("result of the update within 10 s");
    }
    return QStringLiteral("answer");
}

} // namespace

FirmwareUpdateRunner::FirmwareUpdateRunner(FirmwareUpdate &update, CliLink &link, const QString &file,
                                           QObject *parent)
    : QObject(parent)
    , update(update)
    , file(file)
{
    // The link switches rate whenever the update asks, so it follows the radar to its boot
    // loader's rate and back to the user rate. Qt drops these connections when either object is
    // destroyed.
    connect(&update, &FirmwareUpdate::bootLoaderRateRequested, &link, &CliLink::switchToRate);
    connect(&update, &FirmwareUpdate::userRateRequested, &link, &CliLink::restoreRate);
    // The file request is answered at once with the command line's path. The lambda's context is
    // this runner, so the connection ends when the runner is destroyed.
    connect(&update, &FirmwareUpdate::fileChoiceRequested, this, [this] { this->update.fileChosen(this->file); });
    connect(&update, &FirmwareUpdate::progressChanged, this, [this](int percent) {
        // Repeated percentages are dropped, so stderr gets one line per change. shownPercent
        // starts at -1, so the first report is printed even when it is 0.
        if (percent == shownPercent)
            return;
        shownPercent = percent;
        // Flushed so the line reaches a script reading stderr at once, whatever the stream's
        // buffering.
        std::fprintf(stderr, "progress %d%%\n", percent);
        std::fflush(stderr);
    });
    connect(&update, &FirmwareUpdate::finished, this, &FirmwareUpdateRunner::report);
}

void FirmwareUpdateRunner::start()
{
    update.begin();
}

// ResultUnknown and TimedOut both map to ExitNoReply, while RadarFailed and Refused both map to
// ExitRefused. File problems the update reports map to ExitFailure or ExitBadArguments. None emits
// nothing, so finished() does not fire for it.
void FirmwareUpdateRunner::report(FirmwareOutcome outcome, quint32 status)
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
    case FirmwareOutcome::ResultUnknown:
        emit finished(ExitNoReply, QStringLiteral("The radar's answer to the end of the transfer was lost: the "
                                                  "result is unknown; check the radar's version."));
        break;
    case FirmwareOutcome::Refused:
        emit finished(ExitRefused, QStringLiteral("The radar refused the update (status %1).").arg(status));
        break;
    case FirmwareOutcome::TimedOut:
        // The awaited step is read from the update when the report is made. For example,
        // BlockAnswer gives "No request for a firmware block within 10 s; the update timed out."
        emit finished(ExitNoReply, QStringLiteral("No %1; the update timed out.").arg(awaitedText(update.awaited())));
        break;
    case FirmwareOutcome::LinkFailed:
        emit finished(ExitFailure, QStringLiteral("The link could not follow the radar to its update rate."));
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
