#ifndef LOGCAPTURE_H
#define LOGCAPTURE_H

#include <QString>
#include <QStringList>
#include <QtGlobal>

// Collects the diagnostic lines the application writes while the capture lives,
// exactly as the message handler receives them (the file log adds only time
// and kind). Warnings are passed on to the previous handler as well, so they
// stay visible in the test output. One capture at a time.
class LogCapture
{
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    QStringList lines() const;
    bool contains(const QString &line) const;
    int count(const QString &line) const;
    // Lines that start with the prefix.
    QStringList startingWith(const QString &prefix) const;
    void clear();

private:
    QtMessageHandler previous;
};

#endif // LOGCAPTURE_H
