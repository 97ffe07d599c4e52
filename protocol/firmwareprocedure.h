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
    ResultUnknown,  // every block was taken, but the answer to the finish never
                    // came, or came only to a repeated finish and says failed:
                    // the radar may have written the image
    Refused,        // the radar refused its update mode (with a status)
    TimedOut,       // the radar stopped answering, or never answered
    LinkFailed,     // the link could not be moved to the update's rate
    FileUnreadable, // the file could not be opened or read
    FileEmpty,      // refused before anything is sent
    FileTooLarge,   // refused before anything is sent: more blocks than the protocol can name
};

// What an update waits for from the radar, to name it when it does not come.
enum class FirmwareWait {
    Nothing,
    EnterAnswer,      // the answer to the enter frame (1000M 0x1B)
    BootLoaderAnswer, // the boot loader's answer to the poll (24G)
    ReadyAnswer,      // the answer to the announced block count (1000M 0x1C)
    BlockAnswer,      // the request for the next block
    FinishAnswer,     // the result of the finished transfer
};

// What a procedure wants done after one of its inputs: frames to send in
// order, a progress percentage to show, and whether the update ended.
struct FirmwareStep
{
    QList<QByteArray> frames;
    std::optional<int> progress;
    FirmwareOutcome outcome = FirmwareOutcome::None;
};

// The part of a firmware update that differs between the radar families: how
// the radar is asked into its boot loader, the rate the boot loader talks at,
// which files it takes, how it is let go, and the block transfer itself.
// FirmwareUpdate runs the common sequence around it. Implementations build
// whole frames and decide; they send nothing themselves and read no clock:
// every input carries the time (ms of a monotonic clock), and deadline() says
// when timeout() next has something to do.
class FirmwareProcedure
{
public:
    virtual ~FirmwareProcedure() = default;

    // The request that makes the radar restart into its boot loader.
    virtual QByteArray enterFrame() const = 0;
    // true: the radar answers the enter frame, and that answer moves the link
    // to the boot loader's rate; false: the link moves enterDelayMs() after it.
    virtual bool waitsForEnterReply() const = 0;
    virtual int enterDelayMs() const { return 0; }
    // true: the transfer starts when the boot loader answers the poll; false:
    // as soon as the link runs at the boot loader's rate.
    virtual bool waitsForBootLoaderAnswer() const = 0;
    // The serial rate of the boot loader.
    virtual qint32 bootLoaderBaud() const = 0;
    // File-chooser filter, e.g. "HEX文件 (*.hex)".
    virtual QString fileFilter() const = 0;
    // Sent at every ending once the enter frame went out, so that the radar
    // leaves its update mode; empty when the radar needs none.
    virtual QByteArray leaveFrame() const { return QByteArray(); }

    // Looks at the file the user chose and keeps its layout: None when it can
    // be sent, else why not. Nothing is sent.
    virtual FirmwareOutcome prepare(const QString &file) = 0;
    // Begins the transfer of the prepared file (the radar listens at the boot
    // loader's rate). replyTimeMs: how long the radar took to answer the enter
    // frame, when that answer came to its only copy.
    virtual FirmwareStep start(qint64 nowMs, std::optional<qint64> replyTimeMs) = 0;
    // A reply frame of the update commands, header to checksum.
    virtual FirmwareStep handleReply(const QByteArray &frame, qint64 nowMs) = 0;
    // Whatever is due at nowMs (a resend, the next announcement, a time-out).
    virtual FirmwareStep timeout(qint64 nowMs) = 0;
    // When timeout() has something to do next; none while idle.
    virtual std::optional<qint64> deadline() const = 0;
    virtual bool isTransferring() const = 0;
    virtual FirmwareWait awaited() const = 0;
};

#endif // FIRMWAREPROCEDURE_H
