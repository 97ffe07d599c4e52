/*
 * Connects one firmware update's signals to a form. Rate changes reopen the form's serial port,
 * file requests open the chooser, and progress moves the bar and reports a percentage. The final
 * outcome becomes a report and, for some outcomes, a box. start puts the password confirmation in
 * front of begin, and all texts go through text, translated in the form's class-name context.
 */
#include "update1000mview.h"

#include "basedialog.h"
#include "firmwareupdate.h"
#include "updateconfirmation.h"
#include "userprompts.h"

#include <QCoreApplication>
#include <QProgressBar>

namespace {

// Declared in the 1000M form's context, which holds their English; each form
// translates them in its own.
const char *const kChooseFile = QT_TRANSLATE_NOOP("Model1Form", "选择升级文件");
const char *const kUpdateCancelled = QT_TRANSLATE_NOOP("Model1Form", "升级取消!");
const char *const kUpdateTitle = QT_TRANSLATE_NOOP("Model1Form", "升级");
const char *const kSuccess = QT_TRANSLATE_NOOP("Model1Form", "成功!");
const char *const kFail = QT_TRANSLATE_NOOP("Model1Form", "失败!");
const char *const kUpdateSucceeded = QT_TRANSLATE_NOOP("Model1Form", "升级成功!");
const char *const kUpdateFailed = QT_TRANSLATE_NOOP("Model1Form", "升级失败!");
const char *const kUpdateTimedOut = QT_TRANSLATE_NOOP("Model1Form", "升级超时!");
const char *const kUpdateFileEmpty = QT_TRANSLATE_NOOP("Model1Form", "升级文件为空!");
const char *const kUpdateFileTooLarge = QT_TRANSLATE_NOOP("Model1Form", "升级文件过大!");

} // namespace

Update1000mView::Update1000mView(FirmwareUpdate &update, BaseDialog &form, QProgressBar &progressBar,
                                 std::function<UserPrompts &()> prompts)
    : QObject(&form)
    , update(update)
    , form(form)
    , progressBar(progressBar)
    , prompts(std::move(prompts))
{
    // The boot loader's rate goes straight to the serial page, which reopens the port at it.
    connect(&update, &FirmwareUpdate::bootLoaderRateRequested, &form.comForm, &ComForm::reopenAtRate);
    connect(&update, &FirmwareUpdate::userRateRequested, this, [this] {
        // The second leave frame was queued a moment ago; closing the port
        // would drop it.
        this->form.comForm.serialPort.flush();
        this->form.comForm.reopenAtChosenRate();
    });
    // The chooser call returns at once; the answer comes later as a prompts signal.
    connect(&update, &FirmwareUpdate::fileChoiceRequested, this,
            [this](const QString &filter) { this->prompts().showFileChooser(text(kChooseFile), filter); });
    connect(&update, &FirmwareUpdate::progressChanged, this, [this](int percent) {
        this->progressBar.setValue(percent);
        // Reports the bar's value after setting it, so the message shows what the bar holds.
        report(QString::number(this->progressBar.value()) + QLatin1Char('%'));
    });
    connect(&update, &FirmwareUpdate::cancelled, this, [this] { report(text(kUpdateCancelled)); });
    connect(&update, &FirmwareUpdate::finished, this, &Update1000mView::showOutcome);
}

void Update1000mView::start()
{
    // True asks for the password too; a No, a cancel or a wrong password leaves begin uncalled.
    if (!UpdateConfirmation::confirm(prompts(), true, form.metaObject()->className()))
        return;
    update.begin();
}

QString Update1000mView::text(const char *source) const
{
    // The constants are marked under Model1Form. Looking them up under the form's own class name
    // lets each form's translator supply the text, and with none the source text comes back.
    return QCoreApplication::translate(form.metaObject()->className(), source);
}

void Update1000mView::report(const QString &message)
{
    emit form.reportMessage(message);
}

void Update1000mView::showOutcome(FirmwareOutcome outcome)
{
    switch (outcome) {
    // None shows nothing at all.
    case FirmwareOutcome::None:
        break;
    case FirmwareOutcome::Succeeded:
        report(text(kUpdateSucceeded));
        prompts().inform(text(kUpdateTitle), text(kSuccess));
        break;
    case FirmwareOutcome::RadarFailed:
        report(text(kUpdateFailed));
        prompts().inform(text(kUpdateTitle), text(kFail));
        break;
    // An unreadable file, a timeout and a bad file size only report; success and radar failure
    // also open a box.
    case FirmwareOutcome::FileUnreadable:
        report(text(kUpdateFailed));
        break;
    case FirmwareOutcome::TimedOut:
        report(text(kUpdateTimedOut));
        break;
    case FirmwareOutcome::FileEmpty:
        report(text(kUpdateFileEmpty));
        break;
    case FirmwareOutcome::FileTooLarge:
        report(text(kUpdateFileTooLarge));
        break;
    }
}
