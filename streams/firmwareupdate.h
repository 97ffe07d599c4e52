#ifndef FIRMWAREUPDATE_H
#define FIRMWAREUPDATE_H

#include "firmwareprocedure.h"

#include <QObject>
#include <QTimer>

#include <memory>

// The sequence every firmware update follows, whatever the family:
//
//   Idle --begin()--> Entering: the enter frame is sent; after the procedure's
//     delay (or, for a procedure that waits for it, at enterAnswered()) the
//     serial link is asked to switch to the boot loader's rate
//   --> AwaitingBootLoader (when the procedure waits for the boot loader's poll
//     answer) --bootLoaderAnswered()--> ChoosingFile, or straight to ChoosingFile
//   --fileChosen()--> Transferring: frames, ticks and replies go through the
//     procedure until it ends --> Idle (after success or a radar failure the
//     serial link is asked to go back to its own rate)
//   fileChoiceCancelled() --> Declined: the radar stays in its boot loader; its
//     poll answers are only reported until begin() again.
//   A step that takes the radar out of its update mode (leavesUpdateMode, e.g.
//     the 1000M leave frame after a declined or refused file) ends in Idle and
//     asks the serial link back to the user's rate.
//   fileChosen() starts the transfer of that file from any state, dropping a
//     transfer that runs.
//
// A boot-loader answer while Idle (a radar that starts in its boot loader) also
// offers the file. While the chooser is open, further answers change nothing.
// The class is widget-free: the form (or a script) answers fileChoiceRequested
// and applies the link requests.
class FirmwareUpdate : public QObject
{
    Q_OBJECT

public:
    enum class State { Idle, Entering, AwaitingBootLoader, ChoosingFile, Declined, Transferring };
    Q_ENUM(State)

    explicit FirmwareUpdate(std::unique_ptr<FirmwareProcedure> procedure, QObject *parent = nullptr);
    ~FirmwareUpdate() override;

    State state() const { return current; }
    FirmwareProcedure &procedure() { return *steps; }

    // The user confirmed an update: ask the radar into its boot loader.
    void begin();
    // The radar answered the enter frame (procedures that wait for it).
    void enterAnswered();
    // The radar answered the poll from its boot loader.
    void bootLoaderAnswered();
    void fileChosen(const QString &file);
    void fileChoiceCancelled();
    // A reply of the update commands arrived from the radar being updated.
    void handleReply(const QByteArray &frame);

    QTimer enterTimer;
    QTimer tickTimer;
    // Holds back the frame a step wants sent after a pause, and the update's end.
    QTimer pauseTimer;

signals:
    void sendFrame(const QByteArray &frame);
    // Switch the serial link to the boot loader's rate (the link stays at
    // the port the user opened).
    void bootLoaderRateRequested(qint32 baud);
    // Reopen the serial link at the rate the user chose.
    void userRateRequested();
    void fileChoiceRequested(const QString &filter);
    void progressChanged(int percent);
    // The enter frame went out; the radar restarts into its boot loader.
    void entering();
    void cancelled();
    // The radar answered from its boot loader after the user declined the file.
    void waitingInBootLoader();
    void finished(FirmwareOutcome outcome);

private:
    void switchToBootLoaderRate();
    void apply(const FirmwareStep &step);
    void sendPausedFrame();
    void finish(const FirmwareStep &step);

    std::unique_ptr<FirmwareProcedure> steps;
    State current = State::Idle;
    FirmwareStep pausedStep;
};

#endif // FIRMWAREUPDATE_H
