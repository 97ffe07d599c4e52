#ifndef FIRMWARE24GPROCEDURE_H
#define FIRMWARE24GPROCEDURE_H

#include "firmwareblocktransfer.h"
#include "firmwareprocedure.h"

// The 24G update: the write-guarded command 0x16 restarts the radar into its
// boot loader, which listens at 460800 baud a second later and answers the
// device-information poll with version 10 or 11; the file then goes over in
// 64-byte blocks of command 0x15 (FirmwareBlockTransfer). The radar acknowledges
// 0x16 like a settings write; a non-zero status refuses the update.
class Firmware24gProcedure : public FirmwareProcedure
{
public:
    static constexpr qint32 BootLoaderBaud = 460800;
    static constexpr int EnterDelayMs = 1000;

    QByteArray enterFrame() const override;
    bool waitsForEnterReply() const override { return false; }
    int enterDelayMs() const override { return EnterDelayMs; }
    bool waitsForBootLoaderAnswer() const override { return true; }
    qint32 bootLoaderBaud() const override { return BootLoaderBaud; }
    QString fileFilter() const override;

    FirmwareOutcome prepare(const QString &file) override;
    FirmwareStep start(qint64 nowMs, std::optional<qint64> replyTimeMs) override;
    FirmwareStep handleReply(const QByteArray &frame, qint64 nowMs) override;
    FirmwareStep timeout(qint64 nowMs) override;
    std::optional<qint64> deadline() const override { return transfer.deadline(); }
    bool isTransferring() const override { return transfer.isUpdating(); }
    FirmwareWait awaited() const override { return transfer.awaited(); }

    FirmwareBlockTransfer transfer;

private:
    static FirmwareStep framed(const FirmwareBlockTransfer::Step &step);
};

#endif // FIRMWARE24GPROCEDURE_H
