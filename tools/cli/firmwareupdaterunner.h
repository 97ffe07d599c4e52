#ifndef FIRMWAREUPDATERUNNER_H
#define FIRMWAREUPDATERUNNER_H

#include "clilink.h"
#include "firmwareupdate.h"

#include <QObject>

// Runs a family's firmware update sequence for a script: the file is the one
// named on the command line (chosen as soon as the sequence asks), the link
// follows the boot loader's rate and back, progress goes to stderr. Every wait
// of the update ends by itself; the outcome becomes the exit status: 0 the
// radar reports the firmware written, 3 it refused the update or reports a
// failure, 4 an answer did not come or the result is unknown.
class FirmwareUpdateRunner : public QObject
{
    Q_OBJECT

public:
    FirmwareUpdateRunner(FirmwareUpdate &update, CliLink &link, const QString &file, QObject *parent = nullptr);

    void start();

signals:
    void finished(int exitCode, const QString &message);

private:
    void report(FirmwareOutcome outcome, quint32 status);

    FirmwareUpdate &update;
    QString file;
    int shownPercent = -1;
};

#endif // FIRMWAREUPDATERUNNER_H
