#ifndef FIRMWAREUPDATERUNNER_H
#define FIRMWAREUPDATERUNNER_H

#include "clilink.h"
#include "firmwareupdate.h"
#include "replywait.h"

#include <QObject>

// Runs a family's firmware update sequence for a script: the link follows the
// boot loader's rate and back, the file is the one named on the command line
// (chosen as soon as the sequence asks), progress goes to stderr. The wait for
// the radar to enter its update mode is bounded by the reply wait; the
// transfer bounds itself.
class FirmwareUpdateRunner : public QObject
{
    Q_OBJECT

public:
    // enterWaitMs: time the radar is given beyond the reply time-out to enter
    // its update mode and answer (its restart and the next poll).
    FirmwareUpdateRunner(FirmwareUpdate &update, CliLink &link, ReplyWait &wait, const QString &file,
                         int enterWaitMs, QObject *parent = nullptr);

    void start();

signals:
    void finished(int exitCode, const QString &message);

private:
    void report(FirmwareOutcome outcome);

    FirmwareUpdate &update;
    CliLink &link;
    ReplyWait &wait;
    QString file;
    int enterWaitMs;
    int shownPercent = -1;
};

#endif // FIRMWAREUPDATERUNNER_H
