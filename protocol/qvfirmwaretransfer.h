#ifndef QVFIRMWARETRANSFER_H
#define QVFIRMWARETRANSFER_H

#include "firmwareprocedure.h"
#include "frameinflight.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <optional>

// Moves a firmware file into a 1000M radar (or a 77G radar, which runs the same
// update) once the radar is in its update mode (0x1B answered) and the link
// runs at the update rate. The file's bytes go out unchanged, in 240-byte
// blocks; the last block is padded with zero bytes.
//
//  - Announcing: in cycles of 2 s, the first of which starts 2 s after the
//    transfer, the radar information is read (0x70) 1 s into the cycle and the
//    block count announced (0x1C) 0.5 s later, until the radar answers 0x1C,
//    for at most 30 s. A reply whose count differs ends
//    the update ("Update Times Error.").
//  - Transferring: the 0x1C reply gets block 0; every 0x1D reply names the
//    block the radar wants next, which is sent (an earlier one again, if it
//    asks so). A request equal to the block count gets 0x1E; one beyond it
//    ends the update.
//  - Finishing: the 0x1E reply's result decides. A failure answering a 0x1E
//    that went out more than once, or no answer at all, leaves the result
//    unknown.
// While transferring or finishing, the frame in flight is resent as
// FrameInFlight decides, and the update times out after its silence limit. A
// request for the block in flight before its time-out repeats an answer and is
// ignored; after it, the block goes again.
//
// The class decides and builds; the caller sends and shows, and keeps the
// time: every call takes it (ms of a monotonic clock), and deadline() says
// when timeout() has something to do next. Every call returns a Step: the frame
// to send now (complete, header to checksum), a progress percentage to show,
// and whether the update ended and how.
class QvFirmwareTransfer
{
public:
    static constexpr int BlockSize = 240;
    // The block index travels in 16 bits.
    static constexpr quint32 MaxBlockCount = 0xFFFF;
    static constexpr int AnnounceCycleMs = 2000;
    static constexpr int AnnounceInfoMs = 1000;
    static constexpr int AnnounceReadyMs = 1500;
    static constexpr int AnnounceLimitMs = 30000;

    enum class Phase { Idle, Announcing, Transferring, Finishing };

    using Outcome = FirmwareOutcome;

    struct Step {
        QByteArray frame;            // to send now; empty: send nothing
        std::optional<int> progress; // percentage to show, 0 to 100
        Outcome outcome = Outcome::None;
    };

    // Drops any earlier update and looks at the file: None when it can be
    // sent (its layout is kept), else FileUnreadable, FileEmpty or FileTooLarge
    // (more than 65535 blocks).
    Outcome prepare(const QString &file);
    // Begins announcing the prepared file; replyTimeMs: how long the radar took
    // to answer 0x1B, if that tells (see FrameInFlight::begin).
    Step start(qint64 nowMs, std::optional<qint64> replyTimeMs = std::nullopt);

    // A 0x1C, 0x1D or 0x1E reply frame as received (header to checksum); its
    // bytes 5..8 hold a 32-bit value (LE). Ignored unless the update is in the
    // phase that waits for it and the frame is long enough.
    Step handleReply(const QByteArray &frame, qint64 nowMs);

    // Whatever is due at nowMs; nothing while idle.
    Step timeout(qint64 nowMs);
    std::optional<qint64> deadline() const;

    bool isUpdating() const { return phase != Phase::Idle; }
    Phase currentPhase() const { return phase; }
    // The file's layout, from the last prepare() that accepted a file.
    quint32 blockCount() const { return count; }
    int lastBlockSize() const { return lastSize; }
    // The index of the next block to send.
    quint32 blockPosition() const { return position; }
    // How often the frame in flight went out.
    int sendsOfFrameInFlight() const { return inFlight.sends(); }
    FirmwareWait awaited() const;

private:
    Step handleReady(quint32 announced, qint64 nowMs);
    Step handleBlockRequest(quint32 requested, qint64 nowMs);
    Step handleFinished(quint32 result, qint64 nowMs);
    Step announce(qint64 nowMs);
    Step sendBlock(qint64 nowMs);
    Step end(Outcome outcome);

    QString fileName;
    Phase phase = Phase::Idle;
    quint32 count = 0;
    quint32 position = 0;
    int lastSize = 0;
    qint64 announceFrom = 0;
    enum class AnnounceStep { CycleStart, Info, Ready };
    qint64 nextAnnounceAt = 0;
    AnnounceStep announceStep = AnnounceStep::CycleStart;
    FrameInFlight inFlight;
};

#endif // QVFIRMWARETRANSFER_H
