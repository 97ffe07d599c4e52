#ifndef FIRMWARERECEIVER_H
#define FIRMWARERECEIVER_H

#include <QByteArray>
#include <QString>

// Collects a firmware image block by block, strictly in order, and writes it to
// the image file when the transfer ends with the right block count. Every block
// but the last must be full; the last may be shorter. The update procedures
// check their own frame fields (sums, markers) before they hand a block over.
class FirmwareReceiver
{
public:
    FirmwareReceiver(int blockSize, quint32 maxBlocks, const QString &imagePath);

    // Forgets any earlier transfer.
    void restart();
    quint32 nextIndex() const { return received; }

    // Takes the block only when index is the next one and its size fits.
    bool acceptBlock(quint32 index, const QByteArray &data);

    // Ends the transfer: checks that blockCount blocks came and that none but
    // the last was short, then writes the image (when a path was given).
    // Returns false with a reason in error otherwise. The receiver restarts either way.
    bool finish(quint32 blockCount, QString *error);

    quint32 maximumBlocks() const { return maxBlocks; }

private:
    int blockSize;
    quint32 maxBlocks;
    QString imagePath;
    QByteArray image;
    quint32 received = 0;
    bool shortBlockSeen = false;
    bool shortBlockNotLast = false;
};

#endif // FIRMWARERECEIVER_H
