#ifndef LOGCAPTURE_H
#define LOGCAPTURE_H

#include <QString>
#include <QStringList>
#include <QtGlobal>

// Collects the debug and info lines the application writes while the capture
// lives, exactly as the message handler receives them (the file log adds only
// time and kind). Warnings go on to the previous handler, so they stay visible
// in the test output. One capture at a time.
//
// The application's per-chunk and per-frame lines ("velmoro.*" categories) are
// written only while the file log is on; a capture turns on those of the
// categories it is given (a pattern such as "velmoro.frames" or "velmoro.*")
// and turns them off again at its end. Given none, it leaves the categories as
// they are and sees what Qt's default output would see.
class LogCapture
{
public:
    explicit LogCapture(const char *categories = "velmoro.*");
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
    bool categoriesTurnedOn;
};

#endif // LOGCAPTURE_H
