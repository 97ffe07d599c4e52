#ifndef INTERRUPTWATCH_H
#define INTERRUPTWATCH_H

#include <QObject>

class QSocketNotifier;

// Turns SIGINT and SIGTERM into the Qt signal interrupted(), from start() on;
// before, they end the program as usual. The signal handler only writes the
// signal's number to a socket that the event loop watches.
class InterruptWatch : public QObject
{
    Q_OBJECT

public:
    explicit InterruptWatch(QObject *parent = nullptr);
    ~InterruptWatch() override;

    // False when the socket pair could not be made (the signals keep their default).
    bool start();

signals:
    void interrupted();

private:
    QSocketNotifier *notifier = nullptr;
};

#endif // INTERRUPTWATCH_H
