/*
 * Runs the update protocol for one radar link, one frame at a time. The command byte at offset 2
 * and the frame length pick the case. The Enter and Leave commands switch the active flag, and
 * only an active session reaches the Ready, Block and Finish cases. Blocks go to the
 * FirmwareReceiver, whose next wanted index becomes each Block reply.
 */
#include "update1000m.h"

#include "radarframes.h"

using namespace RadarFrames;

namespace {
constexpr quint8 commandEnter = 0x1B;
constexpr quint8 commandReady = 0x1C;
constexpr quint8 commandBlock = 0x1D;
constexpr quint8 commandFinish = 0x1E;
constexpr quint8 commandLeave = 0x1F;
constexpr int blockSize = 240;
// 0x10000 blocks means indices run up to 0xFFFF, so a full count still leaves every index
// reachable.
constexpr quint32 maxBlocks = 0x10000; // the block index travels in 16 bits
constexpr int payloadOffset = qvHeaderSize;
} // namespace

Update1000m::Update1000m(quint16 refusalStatus, const QString &imagePath)
    : refusalStatus(refusalStatus)
    , receiver(blockSize, maxBlocks, imagePath)
{
}

QList<QByteArray> Update1000m::handle(const QByteArray &frame, QStringList *notes)
{
    const quint8 command = quint8(frame.at(2));
    const int length = frame.size();
    if (command == commandEnter && length == 14) {
        // A refusal still replies with its status, but it leaves the mode inactive.
        active = refusalStatus == 0;
        blockCount = 0;
        receiver.restart();
        notes->append(active ? QStringLiteral("update mode entered") : QStringLiteral("update mode refused"));
        return {qvFrame(commandEnter, le32(refusalStatus))};
    }
    // Leave is accepted even when inactive and at any length.
    if (command == commandLeave) {
        active = false;
        notes->append(QStringLiteral("update mode left"));
        return {};
    }
    if (!active) {
        notes->append(QStringLiteral("update command %1 outside the update mode").arg(command, 2, 16, QLatin1Char('0')));
        return {};
    }
    if (command == commandReady && length == 10) {
        const quint32 announced = readLe32(frame, payloadOffset);
        // An impossible count such as 0 or 70000 becomes 0, which blocks every Block frame until a
        // valid announcement.
        blockCount = (announced >= 1 && announced <= maxBlocks) ? announced : 0;
        receiver.restart();
        notes->append(QStringLiteral("update of %1 blocks announced").arg(announced));
        return {qvFrame(commandReady, le32(blockCount))};
    }
    // The length allows for the header, a 2-byte index, a 240-byte block and one trailing byte.
    if (command == commandBlock && length == payloadOffset + 2 + blockSize + 1 && blockCount > 0) {
        const quint16 index = readLe16(frame, payloadOffset);
        if (index >= blockCount || !receiver.acceptBlock(index, frame.mid(payloadOffset + 2, blockSize)))
            notes->append(QStringLiteral("block %1 rejected, asking for %2").arg(index).arg(receiver.nextIndex()));
        // Even a rejected block gets a reply, and that reply names the index to resend.
        return {qvFrame(commandBlock, le32(receiver.nextIndex()))};
    }
    if (command == commandFinish && length == 6) {
        QString error;
        const bool ok = receiver.finish(blockCount, &error);
        notes->append(ok ? QStringLiteral("update complete") : QStringLiteral("update failed: ") + error);
        return {qvFrame(commandFinish, le32(ok ? 0 : 1))};
    }
    // This is also reached by known commands whose length does not match.
    notes->append(QStringLiteral("malformed update frame %1").arg(QString::fromLatin1(frame.toHex(' '))));
    return {};
}
