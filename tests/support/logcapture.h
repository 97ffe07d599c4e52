#ifndef LOGCAPTURE_H
#define LOGCAPTURE_H

#include <QString>
#include <QStringList>
#include <QtGlobal>

// Collects the debug and info lines the application writes while the capture
// lives, exactly as the message handler receives them (the file log adds only
// time and kind). Warnings go on to the previous handler, so they stay visible
// in the test output. One capture at a time.
class LogCapture
{
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    QStringList lines() const;
    // Lines written through logging categories whose name starts with prefix
    // (the stream decoders' "velmoro.stream", the frame loop's "velmoro.frames").
    QStringList categoryLines(const char *prefix) const;
    bool contains(const QString &line) const;
    int count(const QString &line) const;
    // Lines that start with the prefix.
    QStringList startingWith(const QString &prefix) const;
    bool containsStart(const QString &prefix) const { return !startingWith(prefix).isEmpty(); }
    void clear();

private:
    QtMessageHandler previous;
};

#endif // LOGCAPTURE_H
