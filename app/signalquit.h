#ifndef SIGNALQUIT_H
#define SIGNALQUIT_H

class QWidget;

// SIGINT and SIGTERM (a terminal's Ctrl+C, a session ending) close the window
// the way the user would, so the tool shuts down through its normal path.
void closeWindowOnTerminationSignals(QWidget *window);

#endif // SIGNALQUIT_H
