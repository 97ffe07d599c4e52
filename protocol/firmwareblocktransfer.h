#ifndef FIRMWAREBLOCKTRANSFER_H
#define FIRMWAREBLOCKTRANSFER_H

#include "firmwareprocedure.h"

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
// The class decides and builds; the form sends and shows. Every call returns a
// Step: the 0x15 payload to send (it follows the write guard in the frame), a
// progress percentage to show, and whether the transfer ended and how.
// A 200 ms timer of the form calls tick(); ten silent ticks resend the last
// frame, and the fifth resend ends the transfer as timed out.
class FirmwareBlockTransfer
{
public:
    static constexpr int BlockSize = 64;
    static constexpr int RecordSize = 4 + BlockSize + 1;
    // Block indexes and the block count travel as 16-bit fields.
    static constexpr quint32 MaxBlockCount = 0xFFFF;
    static constexpr int TicksPerResend = 10;
    static constexpr int MaxResends = 5;

    using Outcome = FirmwareOutcome;

    struct Step {
        QByteArray payload;          // 0x15 payload after the write guard; empty: send nothing
        std::optional<int> progress; // percentage to show, 0 to 100
        Outcome outcome = Outcome::None;
    };

    // Drops any earlier transfer, opens the file to learn its size and, when
    // the file is usable, begins the transfer with the start frame.
    Step start(const QString &file);

    // A 0x15 reply frame as received (header to checksum). Ignored unless a
    // transfer runs and the frame carries its status and value bytes.
    Step handleReply(const QByteArray &frame);

    // One 200 ms tick of the retransmit timer; does nothing while idle.
    Step tick();

    bool isUpdating() const { return updating; }
    quint32 blockCount() const { return count; }
    int lastBlockSize() const { return lastSize; }
    // 0: start frame sent; -1: end frame sent; n >= 1: block n - 1 sent.
    qint32 blockPosition() const { return position; }

    static QByteArray startPayload();
    static QByteArray endPayload(quint32 blockCount);

private:
    bool fillRecord();
    QByteArray lastFramePayload() const;
    QByteArray recordPayload() const;
    void reset();

    QString fileName;
    quint32 count = 0;
    qint32 position = 0;
    bool updating = false;
    quint8 lastSize = 0;
    quint8 tickCounter = 0;
    quint8 retryCounter = 0;
    // The record of the last data block sent, kept for resends. One buffer
    // serves every block: a short last block refreshes only its valid bytes.
    std::array<quint8, RecordSize> record{};
};

#endif // FIRMWAREBLOCKTRANSFER_H
