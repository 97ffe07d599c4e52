#ifndef FIRMWAREPROCEDURE_H
#define FIRMWAREPROCEDURE_H

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// How a firmware update ended, or why it did not start.
enum class FirmwareOutcome {
    None,           // nothing ended or was refused by this step
    Succeeded,      // the radar reports the image written
    RadarFailed,    // the radar reports that writing the image failed
    TimedOut,       // the radar stopped answering
    FileUnreadable, // the file could not be opened or read; nothing more is sent
    FileEmpty,      // refused at start; nothing is sent
    FileTooLarge,   // refused at start: more blocks than the protocol can name
};

// What a procedure wants done after one of its inputs: frames to send in
// order, a progress percentage to show, and whether the transfer ended.
struct FirmwareStep
{
    QList<QByteArray> frames;
    std::optional<int> progress;
    FirmwareOutcome outcome = FirmwareOutcome::None;
    // Sent pauseMs after frames, before the update ends (empty: nothing). The
    // 1000M radar wants its leave frame twice, a little apart.
    QByteArray frameAfterPause;
    int pauseMs = 0;
    // The frames take the radar out of its update mode: the link goes back to
    // the user's rate and the update is over.
    bool leavesUpdateMode = false;
};

// The part of a firmware update that differs between the radar families: how
// the radar is asked into its boot loader, the rate the boot loader talks at,
// which files it takes, and the block transfer itself. FirmwareUpdate runs the
// common sequence around it. Implementations build whole frames and decide;
// they send nothing themselves.
class FirmwareProcedure
{
public:
    virtual ~FirmwareProcedure() = default;

    // The request that makes the radar restart into its boot loader.
    virtual QByteArray enterFrame() const = 0;
    // Time the radar needs before its boot loader listens.
    virtual int enterDelayMs() const = 0;
    // The serial rate of the boot loader.
    virtual qint32 bootLoaderBaud() const = 0;
    // File-chooser filter, e.g. "HEX文件 (*.hex)".
    virtual QString fileFilter() const = 0;
    // true: the file is chosen when the boot loader answers the poll; false:
    // right after the link switched to the boot loader's rate.
    virtual bool waitsForBootLoaderAnswer() const = 0;
    // true: the rate switch waits for the radar's answer to the enter frame
    // instead of the enter delay.
    virtual bool waitsForEnterReply() const { return false; }
    // What goes out when the user declines to choose a file.
    virtual FirmwareStep fileChoiceCancelled() { return {}; }

    // Begins the transfer of file (drops any earlier one).
    virtual FirmwareStep start(const QString &file) = 0;
    // A reply frame of the update commands, header to checksum.
    virtual FirmwareStep handleReply(const QByteArray &frame) = 0;
    // One tick of the transfer's timer.
    virtual FirmwareStep tick() = 0;
    virtual int tickIntervalMs() const = 0;
    virtual bool isTransferring() const = 0;
};

#endif // FIRMWAREPROCEDURE_H
