#ifndef QVFIRMWARETRANSFER_H
#define QVFIRMWARETRANSFER_H

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <optional>

// Moves a firmware file into a 1000M radar (or a 77G radar, which runs the same
// update) once the radar is in its update mode (0x1B answered) and the link
// runs at the update rate. The file's bytes go out unchanged, in 240-byte
// blocks; the last block is padded with zero bytes.
//
//  - Announcing: every 2 s, 1 s after the cycle starts, the radar information
//    is read (0x70) and 0.5 s later the block count is announced (0x1C), until
//    the radar answers 0x1C. A reply whose count differs ends the update.
//  - Transferring: the 0x1C reply gets block 0; every 0x1D reply names the
//    block the radar wants next, which is sent (an earlier one again, if it
//    asks so). A request equal to the block count gets 0x1E; one beyond it
//    ends the update with nothing sent.
//  - Finishing: the 0x1E reply's result decides.
// While transferring or finishing, the last frame is sent again every second
// without a reply, so that a line that loses replies now and then does not end
// the update, and 10 s without one end it as timed out.
//
// The class decides and builds; the caller sends and shows. Every call returns
// a Step: the frame to send now (complete, header to checksum), a progress
// percentage to show, and whether the update ended and how. The caller's timer
// calls tick() every TickMilliseconds while isUpdating().
class QvFirmwareTransfer
{
public:
    static constexpr int BlockSize = 240;
    // The block index travels in 16 bits.
    static constexpr quint32 MaxBlockCount = 0xFFFF;
    static constexpr int TickMilliseconds = 500;
    static constexpr int TicksPerResend = 2;
    static constexpr int TicksUntilTimeOut = 20;

    enum class Phase { Idle, Announcing, Transferring, Finishing };

    enum class Outcome {
        None,              // the update goes on (or nothing was running)
        Succeeded,         // 0x1E result 0; the frame is 0x1F, which the radar
                           // wants twice: send it again 5 ms later
        RadarFailed,       // 0x1E result non-zero
        TimedOut,          // 10 s without a 0x1D or 0x1E reply
        CountMismatch,     // the 0x1C reply names another block count
                           // ("Update Times Error."); the frame is 0x1F
        PositionBeyondEnd, // a 0x1D reply asks for a block past the end
                           // ("Update Pos Error."); nothing is sent
        FileUnreadable,    // the file cannot be opened or no longer holds a
                           // block; at start the frame is 0x1F
        FileEmpty,         // refused at start; the frame is 0x1F
        FileTooLarge,      // refused at start (more than 65535 blocks); the frame is 0x1F
        NoFile,            // start without a file name; the frame is 0x1F
    };

    struct Step {
        QByteArray frame;            // to send now; empty: send nothing
        std::optional<int> progress; // percentage to show, 0 to 100
        Outcome outcome = Outcome::None;
    };

    // Drops any earlier update, looks at the file and, when it is usable,
    // begins announcing. Refusals send 0x1F so that the radar leaves its
    // update mode, as it does when the user chooses no file.
    Step start(const QString &file);

    // A 0x1C, 0x1D or 0x1E reply frame as received (header to checksum); its
    // bytes 5..8 hold a 32-bit value (LE). Ignored unless the update is in the
    // phase that waits for it and the frame is long enough.
    Step handleReply(const QByteArray &frame);

    // One tick of the caller's timer; does nothing while idle.
    Step tick();

    bool isUpdating() const { return phase != Phase::Idle; }
    Phase currentPhase() const { return phase; }
    // The file's layout, from the last start() that accepted a file.
    quint32 blockCount() const { return count; }
    int lastBlockSize() const { return lastSize; }
    // The index of the next block to send.
    quint32 blockPosition() const { return position; }

private:
    Step handleReady(quint32 announced);
    Step handleBlockRequest(quint32 requested);
    Step handleFinished(quint32 result);
    Step announce();
    Step sendBlock();
    Step end(Outcome outcome, const QByteArray &frame = QByteArray());

    QString fileName;
    Phase phase = Phase::Idle;
    quint32 count = 0;
    quint32 position = 0;
    int lastSize = 0;
    int ticks = 0;
    QByteArray lastFrame;
};

#endif // QVFIRMWARETRANSFER_H
