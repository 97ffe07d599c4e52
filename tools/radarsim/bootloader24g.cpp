/*
 * Simulates the 24G boot loader. enter() makes it active and restarts the FirmwareReceiver, which
 * keeps the block state. handle() looks at the command byte at offset 2: a device-information poll
 * gets the device type and version, and 0x15 goes to handleTransfer. handleTransfer tells start,
 * data and end records apart by the marker byte together with the exact frame length. The end
 * record sets lastResult and whether the loader stays active, and handleLateEndFrame repeats that
 * result after the loader has left.
 */
#include "bootloader24g.h"

#include "checksums.h"
#include "radarframes.h"

using namespace RadarFrames;

namespace {
constexpr quint8 commandDeviceInfo = 0x0B;
constexpr quint8 commandBlock = 0x15;
constexpr int blockSize = 64;
constexpr int guardSize = 8;
// Every transfer record starts here: after the frame header and the 8-byte guard.
constexpr int recordOffset = klHeaderSize + guardSize; // first byte after the write guard
// These are whole-frame lengths, compared exactly with frame.size().
constexpr int startLength = 18;
constexpr int dataLength = 86;
constexpr int endLength = 20;
constexpr quint8 markerStart = 0x00;
constexpr quint8 markerData = 0x01;
constexpr quint8 markerEnd = 0x02;
constexpr quint8 statusSendBlock = 1;
constexpr quint8 statusFinished = 2;
} // namespace

BootLoader24g::BootLoader24g(quint16 deviceType, const QByteArray &version, const QString &imagePath)
    : deviceType(deviceType)
    , version(version)
    , receiver(blockSize, 0xFFFF, imagePath)
{
}

void BootLoader24g::enter()
{
    active = true;
    receiver.restart();
}

QByteArray BootLoader24g::statusReply(quint8 status, quint16 value)
{
    // The reply is a status byte followed by a little-endian 16-bit value, wrapped in a KL frame.
    return klFrame(commandBlock, QByteArray(1, char(status)) + le16(value));
}

QList<QByteArray> BootLoader24g::handle(const QByteArray &frame, QStringList *notes)
{
    const quint8 command = quint8(frame.at(2));
    // Only a poll of exactly 9 bytes is answered with the version.
    if (command == commandDeviceInfo && frame.size() == 9)
        return {klFrame(commandDeviceInfo, le16(deviceType) + version)};
    if (command == commandBlock)
        return handleTransfer(frame, notes);
    notes->append(QStringLiteral("boot loader ignores command %1").arg(command, 2, 16, QLatin1Char('0')));
    return {};
}

QList<QByteArray> BootLoader24g::handleTransfer(const QByteArray &frame, QStringList *notes)
{
    // A frame too short to reach the marker byte gets no reply.
    if (frame.size() <= recordOffset)
        return {};
    const quint8 marker = quint8(frame.at(recordOffset));
    if (marker == markerStart && frame.size() == startLength) {
        // A start record restarts the receiver, so a repeated start begins the image again from
        // block 0.
        receiver.restart();
        notes->append(QStringLiteral("update start"));
        return {statusReply(statusSendBlock, 0)};
    }
    if (marker == markerData && frame.size() == dataLength) {
        // Data record layout after the marker: block index (little-endian) at +1 and +2, the valid
        // byte count at +3, 64 data bytes from +4, then the sum.
        const quint16 index = readLe16(frame, recordOffset + 1);
        const int valid = quint8(frame.at(recordOffset + 3));
        const auto *data = reinterpret_cast<const quint8 *>(frame.constData() + recordOffset + 4);
        const quint8 sum = quint8(frame.at(recordOffset + 4 + blockSize));
        // Only the first valid bytes are summed and stored. A final block of 20 bytes, for
        // example, has valid 20 and 44 unused bytes.
        const bool sizeOk = valid >= 1 && valid <= blockSize;
        if (sizeOk && sum8Buffer(qint16(valid), data) == sum
            && receiver.acceptBlock(index, QByteArray(reinterpret_cast<const char *>(data), valid))) {
            return {statusReply(statusSendBlock, quint16(receiver.nextIndex()))};
        }
        notes->append(QStringLiteral("block %1 rejected (size %2), asking for %3 again")
                          .arg(index).arg(valid).arg(receiver.nextIndex()));
        // A rejected block is answered with the receiver's unchanged next index, which makes the
        // sender send that block again.
        return {statusReply(statusSendBlock, quint16(receiver.nextIndex()))};
    }
    if (marker == markerEnd && frame.size() == endLength) {
        QString error;
        // The 16-bit value after the end marker goes to finish(), which decides the result.
        const bool ok = receiver.finish(readLe16(frame, recordOffset + 1), &error);
        notes->append(ok ? QStringLiteral("update complete") : QStringLiteral("update failed: ") + error);
        // 0 means the image is complete and 1 means it failed; this is also the value
        // handleLateEndFrame repeats.
        lastResult = ok ? 0 : 1;
        // A complete image starts the new firmware; a failed one leaves the boot loader waiting.
        active = !ok;
        return {statusReply(statusFinished, quint16(lastResult))};
    }
    notes->append(QStringLiteral("malformed 0x15 frame of %1 bytes").arg(frame.size()));
    return {};
}

QList<QByteArray> BootLoader24g::handleLateEndFrame(const QByteArray &frame) const
{
    // A lastResult of -1 means no transfer has ended yet, so there is nothing to repeat.
    if (lastResult < 0 || frame.size() != endLength || quint8(frame.at(recordOffset)) != markerEnd)
        return {};
    return {statusReply(statusFinished, quint16(lastResult))};
}
