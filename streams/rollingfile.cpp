/*
 * Keeps an append-mode QFile open behind a mutex, tracking its size to roll it over to
 * rolledPath() and arming a single-shot timer to flush it. The *Locked helpers expect the mutex
 * held; the public methods take it. append() opens on demand, rolls over first if needed, writes,
 * then either closes at once (no event loop) or schedules one flush; flushPending keeps further
 * appends from restarting the timer.
 */
#include "rollingfile.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMetaObject>
#include <QMutexLocker>
#include <QThread>

namespace {
constexpr QIODevice::OpenMode kAppendMode = QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text;
}

RollingFile::RollingFile(const QString &path, qint64 sizeLimit, QObject *parent)
    : QObject(parent)
    , filePath(path)
    , sizeLimit(sizeLimit)
    , file(path)
{
    flushTimer.setSingleShot(true);
    flushTimer.setInterval(kFlushDelayMs);
    connect(&flushTimer, &QTimer::timeout, this, &RollingFile::flush);
}

RollingFile::~RollingFile()
{
    close();
}

QString RollingFile::rolledPath() const
{
    const QFileInfo info(filePath);
    const QString suffix = info.suffix();
    const QString name = suffix.isEmpty() ? info.fileName() + QStringLiteral(".1")
                                          : info.completeBaseName() + QStringLiteral(".1.") + suffix;
    return info.dir().filePath(name);
}

bool RollingFile::open()
{
    QMutexLocker lock(&mutex);
    return openLocked();
}

bool RollingFile::isOpen() const
{
    QMutexLocker lock(&mutex);
    return file.isOpen();
}

bool RollingFile::openLocked()
{
    if (file.isOpen())
        return true;
    if (!file.open(kAppendMode))
        return false;
    // The starting size includes what earlier runs left in the file, so the limit holds across
    // restarts.
    fileSize = file.size();
    return true;
}

void RollingFile::append(const QByteArray &bytes)
{
    // Without an event loop no timer would ever write the buffer out; once the
    // application is closing down its loop will not run again.
    const bool eventLoop = QAbstractEventDispatcher::instance(thread()) != nullptr
        && !QCoreApplication::closingDown();
    bool startTimer = false;
    {
        QMutexLocker lock(&mutex);
        if (!openLocked())
            return; // an unwritable directory loses the bytes, as it always did
        // fileSize > 0 keeps an append bigger than the limit from rolling an empty file over; with
        // limit 100 and size 90, a 20-byte append rolls over first.
        if (fileSize > 0 && fileSize + bytes.size() > sizeLimit)
            rollOverLocked();
        // The reopen after a rollover can fail; then the bytes are lost.
        if (!file.isOpen())
            return;
        const qint64 written = file.write(bytes);
        if (written > 0)
            fileSize += written;
        if (!eventLoop) {
            closeLocked();
            return;
        }
        if (!flushPending) {
            flushPending = true;
            startTimer = true;
        }
    }
    if (startTimer)
        scheduleFlush();
}

void RollingFile::scheduleFlush()
{
    if (QThread::currentThread() == thread())
        flushTimer.start();
    else
        QMetaObject::invokeMethod(&flushTimer, qOverload<>(&QTimer::start), Qt::QueuedConnection);
}

void RollingFile::flush()
{
    QMutexLocker lock(&mutex);
    flushPending = false;
    if (file.isOpen())
        file.flush();
}

void RollingFile::close()
{
    {
        QMutexLocker lock(&mutex);
        closeLocked();
    }
    if (QThread::currentThread() == thread())
        flushTimer.stop();
}

void RollingFile::closeLocked()
{
    flushPending = false;
    if (file.isOpen())
        file.close();
}

void RollingFile::rollOverLocked()
{
    closeLocked();
    const QString older = rolledPath();
    QFile::remove(older);
    QFile::rename(filePath, older);
    openLocked();
}
