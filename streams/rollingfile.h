#ifndef ROLLINGFILE_H
#define ROLLINGFILE_H

#include <QByteArray>
#include <QFile>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QTimer>

// An append-only text file ("./debug.txt", "./checksum.txt") that stays open
// while in use instead of being opened and closed for every line.
//
// Contract:
// - append() adds the bytes unchanged (text mode: line ends follow the
//   platform). In a thread that runs an event loop they reach the disk at most
//   kFlushDelayMs later, at flush() and at close(); in a thread without one
//   (before the application exists, while it closes down) the file is opened,
//   appended and closed at once.
// - Before an append would take the file beyond sizeLimit bytes, the file is
//   renamed to rolledPath() ("debug.txt" becomes "debug.1.txt"), replacing the
//   older generation there, and a new file starts. A single append larger than
//   the limit still goes whole into a file of its own.
// - Any thread may append; the flush timer runs in the object's own thread.
class RollingFile : public QObject
{
    Q_OBJECT

public:
    static constexpr qint64 kDefaultSizeLimit = 64 * 1024 * 1024;
    static constexpr int kFlushDelayMs = 200;

    explicit RollingFile(const QString &path, qint64 sizeLimit = kDefaultSizeLimit, QObject *parent = nullptr);
    ~RollingFile() override;

    // Opens the file in append mode now rather than at the first append.
    bool open();
    bool isOpen() const;
    void append(const QByteArray &bytes);
    void flush();
    // Writes out and closes; the next append opens the file again.
    void close();

    QString path() const { return filePath; }
    // The one older generation: the name with ".1" before its suffix.
    QString rolledPath() const;

private:
    bool openLocked();
    void closeLocked();
    void rollOverLocked();
    // Starts the flush timer from whichever thread appended.
    void scheduleFlush();

    const QString filePath;
    const qint64 sizeLimit;
    mutable QMutex mutex;
    QFile file;
    qint64 fileSize = 0;       // what the file holds including buffered bytes
    bool flushPending = false; // bytes wait in the buffer and the timer is asked for
    QTimer flushTimer;
};

#endif // ROLLINGFILE_H
