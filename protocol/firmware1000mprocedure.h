#ifndef FIRMWARE1000MPROCEDURE_H
#define FIRMWARE1000MPROCEDURE_H

#include "firmwareprocedure.h"
#include "qvfirmwaretransfer.h"

// The 1000M update (the 77G radar runs it too): 0x1B with its guard value puts
// the radar into its update mode; its answer moves the link to 921600 baud and
// the file is chosen at once. The transfer is QvFirmwareTransfer on a 500 ms
// tick. Declining the file sends 0x1F, and so does success, twice, 5 ms apart.
class Firmware1000mProcedure : public FirmwareProcedure
{
public:
    static constexpr qint32 UpdateBaud = 921600;
    static constexpr int LeavePauseMs = 5;

    QByteArray enterFrame() const override;
    // The answer to 0x1B, not a delay, moves the link.
    int enterDelayMs() const override { return 0; }
    qint32 bootLoaderBaud() const override { return UpdateBaud; }
    QString fileFilter() const override;
    bool waitsForBootLoaderAnswer() const override { return false; }
    bool waitsForEnterReply() const override { return true; }
    FirmwareStep fileChoiceCancelled() override;

    FirmwareStep start(const QString &file) override;
    FirmwareStep handleReply(const QByteArray &frame) override;
    FirmwareStep tick() override;
    int tickIntervalMs() const override { return QvFirmwareTransfer::TickMilliseconds; }
    bool isTransferring() const override { return transfer.isUpdating(); }

    QvFirmwareTransfer transfer;

private:
    static FirmwareStep converted(const QvFirmwareTransfer::Step &step);
};

#endif // FIRMWARE1000MPROCEDURE_H
