#ifndef FIRMWAREFILE_H
#define FIRMWAREFILE_H

#include <QFile>
#include <QtGlobal>

// Helpers of the firmware transfers, which read their file block by block.

// Opens the file read-only, but only a regular file: opening a FIFO would wait
// for a writer and freeze the caller.
bool openFirmwareFile(QFile &file);

// Blocks sent so far as a percentage, computed in single precision and
// truncated, as the progress bar has always shown it.
int blockProgressPercent(quint32 sent, quint32 count);

#endif // FIRMWAREFILE_H
