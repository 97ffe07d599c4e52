#ifndef UPDATE1000MVIEW_H
#define UPDATE1000MVIEW_H

#include "firmwareprocedure.h"

#include <QObject>

#include <functional>

class BaseDialog;
class FirmwareUpdate;
class QProgressBar;
class UserPrompts;

// How a device form shows the 1000M firmware update (the 1000M form's update,
// and the visible one of the 77G form): the password asked at every press, the
// serial link moved to the update rate and back, the file chooser, the progress,
// and the outcome as a report and a box. Texts are translated in the form's
// context, so a form without English texts stays Chinese.
class Update1000mView : public QObject
{
    Q_OBJECT

public:
    Update1000mView(FirmwareUpdate &update, BaseDialog &form, QProgressBar &progressBar,
                    std::function<UserPrompts &()> prompts);

    // The update button: the confirmation with the password, then the enter frame.
    void start();

private:
    QString text(const char *source) const;
    void report(const QString &message);
    void showOutcome(FirmwareOutcome outcome);

    FirmwareUpdate &update;
    BaseDialog &form;
    QProgressBar &progressBar;
    std::function<UserPrompts &()> prompts;
};

#endif // UPDATE1000MVIEW_H
