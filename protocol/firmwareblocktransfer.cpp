#include "firmwareblocktransfer.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>

#include "byteorder.h"
#include "checksums.h"
#include "firmwarefile.h"

namespace {

// Reply 0x15: byte 8 status; status 1 carries the wanted block index in bytes
// 9-10 (LE), status 2 the result in byte 9 (0 = success). The checksum follows.
constexpr int StatusOffset = 8;
constexpr int ValueOffset = 9;
constexpr int MinReplySize = 11;
constexpr quint8 StatusSendBlock = 1;
constexpr quint8 StatusFinished = 2;

constexpr char StartMarker = 0x00;
constexpr quint8 BlockMarker = 0x01;
constexpr char EndMarker = 0x02;

// Block record: marker, index (LE), valid size, data area, sum8Buffer of the valid bytes.
constexpr int RecordIndexOffset = 1;
constexpr int RecordSizeOffset = 3;
constexpr int RecordDataOffset = 4;
constexpr int RecordChecksumOffset = RecordDataOffset + FirmwareBlockTransfer::BlockSize;

} // namespace

QByteArray FirmwareBlockTransfer::startPayload()
{
    return QByteArray(1, StartMarker);
}

QByteArray FirmwareBlockTransfer::endPayload(quint32 blockCount)
{
    QByteArray payload(1, EndMarker);
    payload.append(char(blockCount & 0xFF));
    payload.append(char((blockCount >> 8) & 0xFF));
    return payload;
}

FirmwareBlockTransfer::Outcome FirmwareBlockTransfer::prepare(const QString &file)
{
    reset();
    count = 0;
    fileName = file;
    qDebug() << "选择的文件:" << fileName;

    QFile firmware(fileName);
    if (!openFirmwareFile(firmware)) {
        qDebug() << "Update File Open" << false;
        return Outcome::FileUnreadable;
    }
    const qint64 size = firmware.size();
    if (size == 0)
        return Outcome::FileEmpty;
    const qint64 blocks = (size - 1) / BlockSize + 1;
    if (blocks > qint64(MaxBlockCount))
        return Outcome::FileTooLarge;

    count = quint32(blocks);
    lastSize = quint8(size % BlockSize == 0 ? BlockSize : size % BlockSize);
    return Outcome::None;
}

FirmwareBlockTransfer::Step FirmwareBlockTransfer::start(qint64 nowMs, std::optional<qint64> replyTimeMs)
{
    position = 0;
    updating = true;
    inFlight.begin(nowMs, replyTimeMs);
    return send(startPayload(), nowMs);
}

FirmwareBlockTransfer::Step FirmwareBlockTransfer::handleReply(const QByteArray &frame, qint64 nowMs)
{
    qDebug() << "Radar Updating.";
    if (frame.size() < MinReplySize)
        return {};
    const quint8 status = quint8(frame.at(StatusOffset));
    qDebug() << "update status:" << int(status);
    if (!updating)
        return {};

    Step step;
    if (status == StatusSendBlock) {
        const quint16 index = le16(frame, ValueOffset);
        if (asksForFrameInFlight(index)) {
            if (inFlight.isEcho(nowMs)) {
                qDebug() << "Update Pos Repeated" << index;
                return {};
            }
            // Asked again after its time-out: the same frame goes again.
            inFlight.answered(nowMs, false);
            inFlight.sendAgain(nowMs);
            step.payload = inFlight.frame();
            return step;
        }
        // The answer asked for: the block after the one in flight (or the
        // first block after the start frame).
        inFlight.answered(nowMs, position != -1 && quint32(index) == quint32(position));
        position = qint32(index) + 1;
        qDebug() << "Update Pos" << position;
        qDebug() << "Update Num" << count;
        if (quint32(position) > count) {
            // The radar asks past the last block: every block is out.
            position = -1;
            step = send(endPayload(count), nowMs);
            step.progress = 100;
            return step;
        }
        if (!fillRecord()) {
            reset();
            step.outcome = Outcome::FileUnreadable;
            return step;
        }
        step = send(recordPayload(), nowMs);
        step.progress = blockProgressPercent(quint32(position), count);
    } else if (status == StatusFinished) {
        qDebug() << "Update End.";
        // The end frame's answer, which a repeated end frame may have replaced.
        const bool endResent = position == -1 && inFlight.sends() > 1;
        reset();
        const quint8 result = quint8(frame.at(ValueOffset));
        qDebug() << "update result:" << int(result);
        if (result != 0) {
            qDebug() << "Update Fail";
            step.outcome = endResent ? Outcome::ResultUnknown : Outcome::RadarFailed;
        } else {
            qDebug() << "Update Success";
            step.outcome = Outcome::Succeeded;
        }
    }
    return step;
}

// The block in flight is n - 1 at position n; after the end frame the radar
// asks for the end with the block count.
bool FirmwareBlockTransfer::asksForFrameInFlight(quint16 requested) const
{
    if (position == 0)
        return false;
    return requested == (position == -1 ? count : quint32(position - 1));
}

FirmwareBlockTransfer::Step FirmwareBlockTransfer::timeout(qint64 nowMs)
{
    if (!updating)
        return {};
    Step step;
    switch (inFlight.due(nowMs)) {
    case FrameInFlight::Due::Nothing:
        break;
    case FrameInFlight::Due::Resend:
        step.payload = inFlight.frame();
        break;
    case FrameInFlight::Due::Silence:
        // After the end frame every block was taken: the boot loader may have
        // written the image and started it without its answer getting through.
        step.outcome = position == -1 ? Outcome::ResultUnknown : Outcome::TimedOut;
        reset();
        qDebug() << "Update Timeout.";
        break;
    }
    return step;
}

std::optional<qint64> FirmwareBlockTransfer::deadline() const
{
    if (!updating)
        return std::nullopt;
    return inFlight.deadline();
}

FirmwareWait FirmwareBlockTransfer::awaited() const
{
    if (!updating)
        return FirmwareWait::Nothing;
    return position == -1 ? FirmwareWait::FinishAnswer : FirmwareWait::BlockAnswer;
}

FirmwareBlockTransfer::Step FirmwareBlockTransfer::send(const QByteArray &payload, qint64 nowMs)
{
    inFlight.send(payload, nowMs);
    Step step;
    step.payload = payload;
    return step;
}

// Builds the record of block position - 1 from the file; false when the file
// cannot be opened or no longer holds the block's bytes.
bool FirmwareBlockTransfer::fillRecord()
{
    const int index = position - 1;
    const int valid = quint32(position) == count ? lastSize : BlockSize;

    QFile firmware(fileName);
    const bool opened = openFirmwareFile(firmware);
    qDebug() << "Update File Open" << opened;
    if (!opened)
        return false;
    if (!firmware.seek(qint64(index) * BlockSize)
        || firmware.read(reinterpret_cast<char *>(record.data() + RecordDataOffset), valid) != valid) {
        qDebug() << "Update File Read" << false;
        return false;
    }

    record[0] = BlockMarker;
    record[RecordIndexOffset] = quint8(index & 0xFF);
    record[RecordIndexOffset + 1] = quint8((index >> 8) & 0xFF);
    record[RecordSizeOffset] = quint8(valid);
    record[RecordChecksumOffset] = sum8Buffer(qint16(valid), record.data() + RecordDataOffset);
    return true;
}

QByteArray FirmwareBlockTransfer::recordPayload() const
{
    return QByteArray(reinterpret_cast<const char *>(record.data()), RecordSize);
}

void FirmwareBlockTransfer::reset()
{
    position = 0;
    updating = false;
    lastSize = 0;
}
