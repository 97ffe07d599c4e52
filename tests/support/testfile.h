#ifndef TESTFILE_H
#define TESTFILE_H

#include <QByteArray>
#include <QFile>
#include <QString>

// Writes bytes to path, creating or truncating the file (a firmware image for
// an update, say); false when that fails.
inline bool writeTestFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

#endif // TESTFILE_H
