/*
 * Ties a FirmwareUpdate run to one device form. It checks the link and any running update before
 * starting, answers the run's requests to choose a file and to move the serial port to the boot
 * loader's rate and back, and turns progress and the final outcome into messages on the form. Two
 * views can be paired so that neither starts, nor offers a file, while the other's update runs.
 * After a success, a single-shot timer waits for the radar to report its new version, and either
 * the version or the timeout appears in a result box.
 */
#include "firmwareupdateview.h"

#include "basedialog.h"
#include "firmwareupdate.h"
#include "updateconfirmation.h"
#include "userprompts.h"

#include <QCoreApplication>
#include <QProgressBar>

namespace {

// Translated in the asking form's context: Model1Form and Model2Form hold their
// English, Model77gForm stays Chinese.
const char *const kChooseFile = QT_TRANSLATE_NOOP("Model1Form", "选择升级文件");
const char *const kWaitingForBootLoader = QT_TRANSLATE_NOOP("Model2Form", "等待进入升级模式!");
const char *const kWaitingInBootLoader = QT_TRANSLATE_NOOP("Model2Form", "雷达在升级模式中等待, 请点击升级!");
const char *const kInProgress = QT_TRANSLATE_NOOP("Model2Form", "升级进行中!");
const char *const kNotConnected = QT_TRANSLATE_NOOP("Model2Form", "未连接!");
const char *const kNotOverCan = QT_TRANSLATE_NOOP("Model2Form", "CAN不支持此升级!");
const char *const kUpdateCancelled = QT_TRANSLATE_NOOP("Model2Form", "升级取消!");
const char *const kUpdateTitle = QT_TRANSLATE_NOOP("Model2Form", "升级");
const char *const kFail = QT_TRANSLATE_NOOP("Model1Form", "失败!");
// %1 takes the version that the new firmware reports.
const char *const kSuccessVersion = QT_TRANSLATE_NOOP("Model2Form", "成功! 版本: %1");
const char *const kSuccessNoVersion = QT_TRANSLATE_NOOP("Model2Form", "成功! 雷达未报告版本, 请检查版本!");
const char *const kUpdateSucceeded = QT_TRANSLATE_NOOP("Model2Form", "升级成功!");
const char *const kUpdateFailed = QT_TRANSLATE_NOOP("Model2Form", "升级失败!");
const char *const kResultUnknown = QT_TRANSLATE_NOOP("Model2Form", "升级结果未知, 请检查版本!");
const char *const kRefused = QT_TRANSLATE_NOOP("Model2Form", "雷达拒绝升级(%1)!");
const char *const kUpdateTimedOut = QT_TRANSLATE_NOOP("Model2Form", "升级超时!");
const char *const kUpdateFileEmpty = QT_TRANSLATE_NOOP("Model2Form", "升级文件为空!");
const char *const kUpdateFileTooLarge = QT_TRANSLATE_NOOP("Model2Form", "升级文件过大!");

} // namespace

// The view is the form's child. prompts is a getter that is called on every use.
FirmwareUpdateView::FirmwareUpdateView(FirmwareUpdate &update, Family family, BaseDialog &form,
                                       QProgressBar &progressBar, std::function<UserPrompts &()> prompts)
    : QObject(&form)
    , update(update)
    , family(family)
    , form(form)
    , progressBar(progressBar)
    , prompts(std::move(prompts))
{
    // One wait per successful update. showOutcome starts it; showVersion, the timeout or the next
    // start stops it.
    versionTimer.setSingleShot(true);
    versionTimer.setInterval(VersionWaitMs);
    connect(&versionTimer, &QTimer::timeout, this, [this] {
        versionTimer.stop();
        showResultBox(text(kSuccessNoVersion));
    });
    // The controller may report versions at any time; showVersion drops the reports that arrive
    // while no wait is running.
    connect(form.controller, &RadarController::versionReported, this, &FirmwareUpdateView::showVersion);

    connect(&update, &FirmwareUpdate::fileChoiceRequested, this, &FirmwareUpdateView::offerFile);
    connect(&update, &FirmwareUpdate::bootLoaderRateRequested, this, &FirmwareUpdateView::followBootLoaderRate);
    connect(&update, &FirmwareUpdate::userRateRequested, this, &FirmwareUpdateView::returnToUserRate);
    // Only the 24G family announces the wait for its boot loader.
    connect(&update, &FirmwareUpdate::entering, this, [this] {
        if (this->family == Family::Radar24g)
            report(text(kWaitingForBootLoader));
    });
    connect(&update, &FirmwareUpdate::progressChanged, this, [this](int percent) {
        this->progressBar.setValue(percent);
        // The message repeats the value the bar now holds.
        report(QString::number(this->progressBar.value()) + QLatin1Char('%'));
    });
    connect(&update, &FirmwareUpdate::cancelled, this, [this] { report(text(kUpdateCancelled)); });
    connect(&update, &FirmwareUpdate::waitingInBootLoader, this, [this] { report(text(kWaitingInBootLoader)); });
    connect(&update, &FirmwareUpdate::finished, this, &FirmwareUpdateView::showOutcome);
}

// The checks run in this order, and the first one that fails reports and returns: CAN link, closed
// link, busy. Only after all three pass does the confirmation prompt appear.
void FirmwareUpdateView::start()
{
    // The update frames go out on the byte-stream links only.
    if (form.link == LinkKind::Can) {
        report(text(kNotOverCan));
        return;
    }
    if (!form.isLinkOpen()) {
        report(text(kNotConnected));
        return;
    }
    if (formBusy()) {
        report(text(kInProgress));
        return;
    }
    // The 1000M family always asks for the password. The other families ask only while
    // passwordNeeded is set, and a confirmed start clears it.
    const bool askPassword = family == Family::Radar1000m || passwordNeeded;
    if (!UpdateConfirmation::confirm(prompts(), askPassword, form.metaObject()->className()))
        return;
    passwordNeeded = false;
    // A wait left over from an earlier success is dropped, so a late version report is not shown
    // for this run.
    versionTimer.stop();
    progressBar.setValue(0);
    update.begin();
}

// The pairing is mutual and stores bare pointers, so each view is read through the other's pointer
// for as long as they are paired.
void FirmwareUpdateView::pairWith(FirmwareUpdateView &view)
{
    other = &view;
    view.other = this;
}

bool FirmwareUpdateView::formBusy() const
{
    // Busy means this update is running, the paired update is running, or a file chooser is open.
    return update.isRunning() || (other && other->update.isRunning()) || prompts().isFileChooserOpen();
}

void FirmwareUpdateView::offerFile(const QString &filter)
{
    // A boot loader's offer while the other update runs, or while the chooser
    // serves any update, is not taken up; the next answer offers it again.
    if (prompts().isFileChooserOpen() || (other && other->update.isRunning()))
        return;
    // chooserOpen marks this view as the one the chooser serves; takeFile and takeCancel act only
    // while it is set.
    chooserOpen = true;
    // Only the 1000M family gets a chooser title; the other families pass an empty one.
    prompts().showFileChooser(family == Family::Radar1000m ? text(kChooseFile) : QString(), filter);
}

void FirmwareUpdateView::takeFile(const QString &file)
{
    // std::exchange reads and clears the flag in one step, so a chooser's answer reaches the
    // update at most once.
    if (std::exchange(chooserOpen, false))
        update.fileChosen(file);
}

void FirmwareUpdateView::takeCancel()
{
    if (std::exchange(chooserOpen, false))
        update.fileChoiceCancelled();
}

void FirmwareUpdateView::followBootLoaderRate(qint32 baud)
{
    // Over the network the radar's serial rate is not this program's to follow.
    if (!isSerialLink(form.link))
        return;
    // A port that will not reopen at the boot loader's rate is passed to the update as linkFailed.
    if (!form.comForm.reopenAtRate(baud))
        update.linkFailed();
}

void FirmwareUpdateView::returnToUserRate()
{
    if (!isSerialLink(form.link))
        return;
    // The last leave frame was queued a moment ago; closing the port would drop it.
    form.comForm.serialPort.flush();
    form.comForm.reopenAtChosenRate();
}

QString FirmwareUpdateView::text(const char *source) const
{
    return QCoreApplication::translate(form.metaObject()->className(), source);
}

void FirmwareUpdateView::report(const QString &message)
{
    emit form.reportMessage(message);
}

void FirmwareUpdateView::showOutcome(FirmwareOutcome outcome, quint32 status)
{
    // Only the 1000M family also gets result boxes for failure and unknown results. A success
    // shows its box later, from showVersion or the timeout.
    const bool boxes = family == Family::Radar1000m;
    switch (outcome) {
    case FirmwareOutcome::None:
        break;
    case FirmwareOutcome::Succeeded:
        report(text(kUpdateSucceeded));
        // Starts the wait for the new firmware's version report.
        versionTimer.start();
        break;
    case FirmwareOutcome::RadarFailed:
        report(text(kUpdateFailed));
        if (boxes)
            showResultBox(text(kFail));
        break;
    case FirmwareOutcome::ResultUnknown:
        report(text(kResultUnknown));
        if (boxes)
            showResultBox(text(kResultUnknown));
        break;
    case FirmwareOutcome::Refused:
        // status is the radar's refusal code, printed as a decimal number.
        report(text(kRefused).arg(status));
        break;
    case FirmwareOutcome::TimedOut:
        report(text(kUpdateTimedOut));
        break;
    case FirmwareOutcome::LinkFailed:
        // The serial page has reported the port's error.
        break;
    case FirmwareOutcome::FileUnreadable:
        // An unreadable file is reported as a plain failed update.
        report(text(kUpdateFailed));
        break;
    case FirmwareOutcome::FileEmpty:
        report(text(kUpdateFileEmpty));
        break;
    case FirmwareOutcome::FileTooLarge:
        report(text(kUpdateFileTooLarge));
        break;
    }
}

void FirmwareUpdateView::showVersion(const QString &version, bool fromBootLoader)
{
    // The new firmware's version, not the boot loader's.
    if (!versionTimer.isActive() || fromBootLoader)
        return;
    versionTimer.stop();
    showResultBox(text(kSuccessVersion).arg(version));
}

void FirmwareUpdateView::showResultBox(const QString &message)
{
    // The title and the message are both translated in the form's context.
    prompts().inform(text(kUpdateTitle), message);
}
