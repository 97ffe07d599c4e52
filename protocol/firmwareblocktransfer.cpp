#include "firmwareblocktransfer.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>

#include "byteorder.h"
#include "checksums.h"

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

// Only a regular file is opened: opening a FIFO the user picked from "所有文件 (*)"
// would wait for a writer and freeze the form.
bool openFirmware(QFile &file)
{
    return QFileInfo(file.fileName()).isFile() && file.open(QIODevice::ReadOnly);
}

// Blocks sent so far as a percentage, computed in single precision and truncated.
int progressPercent(qint32 position, quint32 count)
{
    return int(float(position) / float(count) * 100.0f);
}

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

FirmwareBlockTransfer::Step FirmwareBlockTransfer::start(const QString &file)
{
    reset();
    count = 0;
    fileName = file;
    qDebug() << "选择的文件:" << fileName;

    Step step;
    QFile firmware(fileName);
    if (!openFirmware(firmware)) {
        qDebug() << "Update File Open" << false;
        step.outcome = Outcome::FileUnreadable;
        return step;
    }
    const qint64 size = firmware.size();
    if (size == 0) {
        step.outcome = Outcome::FileEmpty;
        return step;
    }
    const qint64 blocks = (size - 1) / BlockSize + 1;
    if (blocks > qint64(MaxBlockCount)) {
        step.outcome = Outcome::FileTooLarge;
        return step;
    }

    count = quint32(blocks);
    lastSize = quint8(size % BlockSize == 0 ? BlockSize : size % BlockSize);
    position = 0;
    updating = true;
    step.payload = startPayload();
    return step;
}

FirmwareBlockTransfer::Step FirmwareBlockTransfer::handleReply(const QByteArray &frame)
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
        tickCounter = 0;
        retryCounter = 0;
        const quint16 index = le16(frame, ValueOffset);
        position = qint32(index) + 1;
        qDebug() << "Update Pos" << position;
        qDebug() << "Update Num" << count;
        if (quint32(position) > count) {
            // The radar asks past the last block: every block is out.
            position = -1;
            step.payload = endPayload(count);
            step.progress = 100;
            return step;
        }
        if (!fillRecord()) {
            reset();
            step.outcome = Outcome::FileUnreadable;
            return step;
        }
        step.payload = recordPayload();
        step.progress = progressPercent(position, count);
    } else if (status == StatusFinished) {
        qDebug() << "Update End.";
        reset();
        const quint8 result = quint8(frame.at(ValueOffset));
        qDebug() << "update result:" << int(result);
        if (result != 0) {
            qDebug() << "Update Fail";
            step.outcome = Outcome::RadarFailed;
        } else {
            qDebug() << "Update Success";
            step.outcome = Outcome::Succeeded;
        }
    }
    return step;
}

FirmwareBlockTransfer::Step FirmwareBlockTransfer::tick()
{
    if (!updating || ++tickCounter < TicksPerResend)
        return {};
    tickCounter = 0;
    ++retryCounter;

    Step step;
    step.payload = lastFramePayload();
    if (retryCounter >= MaxResends) {
        reset();
        qDebug() << "Update Timeout.";
        step.outcome = Outcome::TimedOut;
    }
    return step;
}

// Builds the record of block position - 1 from the file; false when the file
// cannot be opened or no longer holds the block's bytes.
bool FirmwareBlockTransfer::fillRecord()
{
    const int index = position - 1;
    const int valid = quint32(position) == count ? lastSize : BlockSize;

    QFile firmware(fileName);
    const bool opened = openFirmware(firmware);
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

QByteArray FirmwareBlockTransfer::lastFramePayload() const
{
    if (position == 0)
        return startPayload();
    if (position == -1)
        return endPayload(count);
    return recordPayload();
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
    tickCounter = 0;
    retryCounter = 0;
}
