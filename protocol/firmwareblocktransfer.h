#ifndef FIRMWAREBLOCKTRANSFER_H
#define FIRMWAREBLOCKTRANSFER_H

#include "firmwareprocedure.h"
#include "frameinflight.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <array>
#include <optional>

// Moves a firmware file into a 24G radar's boot loader in 64-byte blocks over
// command 0x15. The radar drives the transfer: it answers every frame with a
// status-1 reply naming the block it wants next, and with status 2 when it has
// the whole image. The file's bytes go out unchanged and in file order.
//
// The class decides and builds; the form sends and shows, and keeps the time:
// every call takes it (ms of a monotonic clock), and deadline() says when
// timeout() has something to do next. Every call returns a Step: the 0x15
// payload to send (it follows the write guard in the frame), a progress
// percentage to show, and whether the transfer ended and how. The frame in
// flight is resent as FrameInFlight decides, and the transfer times out after
// its silence limit. A request for the block in flight (or, after the end
// frame, for the end) before its time-out repeats an answer and is ignored;
// after it, the frame goes again. A
// failure answering an end frame that went out more than once, or no answer at
// all, leaves the result unknown.
class FirmwareBlockTransfer
{
public:
    static constexpr int BlockSize = 64;
    static constexpr int RecordSize = 4 + BlockSize + 1;
    // Block indexes and the block count travel as 16-bit fields.
    static constexpr quint32 MaxBlockCount = 0xFFFF;

    using Outcome = FirmwareOutcome;

    struct Step {
        QByteArray payload;          // 0x15 payload after the write guard; empty: send nothing
        std::optional<int> progress; // percentage to show, 0 to 100
        Outcome outcome = Outcome::None;
    };

    // Drops any earlier transfer and looks at the file: None when it can be
    // sent (its layout is kept), else FileUnreadable, FileEmpty or FileTooLarge.
    Outcome prepare(const QString &file);
    // Begins the transfer of the prepared file with the start frame;
    // replyTimeMs: how long the radar took to acknowledge 0x16, if that tells
    // (see FrameInFlight::begin).
    Step start(qint64 nowMs, std::optional<qint64> replyTimeMs = std::nullopt);

    // A 0x15 reply frame as received (header to checksum). Ignored unless a
    // transfer runs and the frame carries its status and value bytes.
    Step handleReply(const QByteArray &frame, qint64 nowMs);

    // Whatever is due at nowMs; nothing while idle.
    Step timeout(qint64 nowMs);
    std::optional<qint64> deadline() const;

    bool isUpdating() const { return updating; }
    quint32 blockCount() const { return count; }
    int lastBlockSize() const { return lastSize; }
    // 0: start frame sent; -1: end frame sent; n >= 1: block n - 1 sent.
    qint32 blockPosition() const { return position; }
    int sendsOfFrameInFlight() const { return inFlight.sends(); }
    FirmwareWait awaited() const;

    static QByteArray startPayload();
    static QByteArray endPayload(quint32 blockCount);

private:
    bool asksForFrameInFlight(quint16 requested) const;
    bool fillRecord();
    QByteArray recordPayload() const;
    Step send(const QByteArray &payload, qint64 nowMs);
    void reset();

    QString fileName;
    quint32 count = 0;
    qint32 position = 0;
    bool updating = false;
    quint8 lastSize = 0;
    FrameInFlight inFlight;
    // The record of the last data block sent. One buffer serves every block: a
    // short last block refreshes only its valid bytes.
    std::array<quint8, RecordSize> record{};
};

#endif // FIRMWAREBLOCKTRANSFER_H
