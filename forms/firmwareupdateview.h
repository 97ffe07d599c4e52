#ifndef FIRMWAREUPDATEVIEW_H
#define FIRMWAREUPDATEVIEW_H

#include "firmwareprocedure.h"

#include <QObject>
#include <QTimer>

#include <functional>

class BaseDialog;
class FirmwareUpdate;
class QProgressBar;
class UserPrompts;

// How a device form shows one of its firmware updates: the refusals at the
// button (an update already running, a closed link, CAN), the confirmation and
// password, the file chooser, the serial link moved to the update's rate and
// back, the progress, and the outcome as a report and a box. After success the
// box waits for the version the radar reports once it answers again.
//
// The 24G update asks the password once per run, reports the wait for the
// boot loader and shows a box only for success; the 1000M update (the 1000M
// form's, and the visible one of the 77G form) asks it at every press, names
// its chooser and shows a box for every result. Texts are translated in the
// form's context, so a form without English texts stays Chinese.
class FirmwareUpdateView : public QObject
{
    Q_OBJECT

public:
    enum class Family { Radar24g, Radar1000m };

    // How long the success box waits for the radar's version.
    static constexpr int VersionWaitMs = 10000;

    FirmwareUpdateView(FirmwareUpdate &update, Family family, BaseDialog &form, QProgressBar &progressBar,
                       std::function<UserPrompts &()> prompts);

    // The update button.
    void start();
    // The chooser's answers; only the view that opened the chooser takes them.
    void takeFile(const QString &file);
    void takeCancel();
    // Another update of the same form: one of them runs at a time, and a
    // chooser one of them opened is not taken over by the other.
    void pairWith(FirmwareUpdateView &other);

    QTimer versionTimer;

private:
    QString text(const char *source) const;
    void report(const QString &message);
    bool formBusy() const;
    void offerFile(const QString &filter);
    void followBootLoaderRate(qint32 baud);
    void returnToUserRate();
    void showOutcome(FirmwareOutcome outcome, quint32 status);
    void showVersion(const QString &version, bool fromBootLoader);
    void showResultBox(const QString &message);

    FirmwareUpdate &update;
    Family family;
    BaseDialog &form;
    QProgressBar &progressBar;
    std::function<UserPrompts &()> prompts;
    FirmwareUpdateView *other = nullptr;
    bool passwordNeeded = true;
    bool chooserOpen = false;
};

#endif // FIRMWAREUPDATEVIEW_H
