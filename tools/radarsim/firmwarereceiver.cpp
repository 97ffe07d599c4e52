/*
 * Assembles a firmware image from blocks handed over strictly in order. finish checks the
 * announced count and the block sizes, then writes the image with QSaveFile, and it restarts the
 * receiver whether it succeeds or fails.
 */
#include "firmwarereceiver.h"

#include <QSaveFile>

FirmwareReceiver::FirmwareReceiver(int blockSize, quint32 maxBlocks, const QString &imagePath)
    : blockSize(blockSize)
    , maxBlocks(maxBlocks)
    , imagePath(imagePath)
{
}

void FirmwareReceiver::restart()
{
    image.clear();
    received = 0;
    shortBlockSeen = false;
    shortBlockNotLast = false;
}

bool FirmwareReceiver::acceptBlock(quint32 index, const QByteArray &data)
{
    if (index != received || received >= maxBlocks || data.isEmpty() || data.size() > blockSize)
        return false;
    // A block arriving after a short one marks that short block as not the last, and finish then
    // refuses the whole transfer.
    if (shortBlockSeen)
        shortBlockNotLast = true;
    if (data.size() < blockSize)
        shortBlockSeen = true;
    image.append(data);
    ++received;
    return true;
}

bool FirmwareReceiver::finish(quint32 blockCount, QString *error)
{
    bool ok = false;
    if (blockCount == 0 || blockCount != received) {
        *error = QStringLiteral("announced %1 blocks, received %2").arg(blockCount).arg(received);
    } else if (shortBlockNotLast) {
        *error = QStringLiteral("a block other than the last was short");
    } else if (imagePath.isEmpty()) {
        ok = true;
    } else {
        QSaveFile file(imagePath);
        // QSaveFile replaces the target only on commit, so a failed write leaves any earlier image
        // file in place.
        ok = file.open(QIODevice::WriteOnly) && file.write(image) == image.size() && file.commit();
        if (!ok)
            *error = QStringLiteral("cannot write %1: %2").arg(imagePath, file.errorString());
    }
    restart();
    return ok;
}
