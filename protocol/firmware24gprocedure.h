#ifndef FIRMWARE24GPROCEDURE_H
#define FIRMWARE24GPROCEDURE_H

#include "firmwareblocktransfer.h"
#include "firmwareprocedure.h"

// The 24G update: the write-guarded command 0x16 restarts the radar into its
// boot loader, which listens at 460800 baud a second later and answers the
// device-information poll with version 10 or 11; the file then goes over in
// 64-byte blocks of command 0x15, resent by a 200 ms tick.
class Firmware24gProcedure : public FirmwareProcedure
{
public:
    static constexpr qint32 BootLoaderBaud = 460800;
    static constexpr int EnterDelayMs = 1000;
    static constexpr int TickIntervalMs = 200;

    QByteArray enterFrame() const override;
    int enterDelayMs() const override { return EnterDelayMs; }
    qint32 bootLoaderBaud() const override { return BootLoaderBaud; }
    QString fileFilter() const override;
    bool waitsForBootLoaderAnswer() const override { return true; }

    FirmwareStep start(const QString &file) override;
    FirmwareStep handleReply(const QByteArray &frame) override;
    FirmwareStep tick() override;
    int tickIntervalMs() const override { return TickIntervalMs; }
    bool isTransferring() const override { return transfer.isUpdating(); }

    FirmwareBlockTransfer transfer;

private:
    static FirmwareStep framed(const FirmwareBlockTransfer::Step &step);
};

#endif // FIRMWARE24GPROCEDURE_H
