#ifndef SIGNALQUIT_H
#define SIGNALQUIT_H

// SIGINT and SIGTERM (a terminal's Ctrl+C, a session ending) close every
// top-level window the way the user would (the main window, the plot windows,
// the advanced dialog, a message box) and end the event loop, so the tool
// shuts down through its normal path: links closed, files written out.
// Call it right after the application object exists: a signal that comes
// while the main window is still being built is acted on once the loop runs.
void closeWindowsOnTerminationSignals();

#endif // SIGNALQUIT_H
