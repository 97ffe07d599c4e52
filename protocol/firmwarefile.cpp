/*
 * Opens a firmware file read-only only when it is a regular file, and turns sent blocks into a
 * truncated percentage.
 */
#include "firmwarefile.h"

#include <QFileInfo>

bool openFirmwareFile(QFile &file)
{
    return QFileInfo(file.fileName()).isFile() && file.open(QIODevice::ReadOnly);
}

int blockProgressPercent(quint32 sent, quint32 count)
{
    return int(float(sent) / float(count) * 100.0f);
}
