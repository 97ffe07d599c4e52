#ifndef FIRMWARE1000MPROCEDURE_H
#define FIRMWARE1000MPROCEDURE_H

#include "firmwareprocedure.h"
#include "qvfirmwaretransfer.h"

// The 1000M update (the 77G radar runs it too): 0x1B with its guard value puts
// the radar into its update mode; its answer (a status at 5..8, 0 = entered)
// moves the link to 921600 baud, and the transfer is QvFirmwareTransfer. 0x1F
// lets the radar go at every ending.
class Firmware1000mProcedure : public FirmwareProcedure
{
public:
    static constexpr qint32 UpdateBaud = 921600;

    QByteArray enterFrame() const override;
    bool waitsForEnterReply() const override { return true; }
    bool waitsForBootLoaderAnswer() const override { return false; }
    qint32 bootLoaderBaud() const override { return UpdateBaud; }
    QString fileFilter() const override;
    QByteArray leaveFrame() const override;

    FirmwareOutcome prepare(const QString &file) override;
    FirmwareStep start(qint64 nowMs, std::optional<qint64> replyTimeMs) override;
    FirmwareStep handleReply(const QByteArray &frame, qint64 nowMs) override;
    FirmwareStep timeout(qint64 nowMs) override;
    std::optional<qint64> deadline() const override { return transfer.deadline(); }
    bool isTransferring() const override { return transfer.isUpdating(); }
    FirmwareWait awaited() const override { return transfer.awaited(); }

    // The status in the radar's answer to 0x1B; 0 (entered) when it carries none.
    static quint32 enterReplyStatus(const QByteArray &frame);

    QvFirmwareTransfer transfer;

private:
    static FirmwareStep converted(const QvFirmwareTransfer::Step &step);
};

#endif // FIRMWARE1000MPROCEDURE_H
