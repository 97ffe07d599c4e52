#ifndef APPBENCH_H
#define APPBENCH_H

#include <QString>
#include <QtGlobal>

class ComForm;

// What the whole-application benchmarks share. They run the real main window
// and event loop against radar simulators started as child processes
// (RadarSimProcess), so they are plain programs rather than Google Benchmark
// cases.

// CPU time (user and system) this process has used so far, in seconds; the
// simulators, being child processes, are not part of it.
double processCpuSeconds();

// The resident memory of this process in KiB (VmRSS), -1 if unknown.
qint64 residentKibibytes();

// Keeps this process, and the simulators it starts from now on, on the core
// it runs on. In a virtual machine a wake-up sent to another core (a
// simulator's write waking the application) costs the woken process several
// times what the same wake-up on one core does, and on this kind of machine
// that cost dominates the figure; pinned, the figure is the application's own
// work, as with a radar behind a serial adapter. False (with a line on
// stderr) when the kernel refused.
bool keepOnOneCore();

// Runs the event loop for the given time.
void runEventLoopFor(int milliseconds);

// Points RadarSimProcess at the simulator built beside the benchmarks, unless
// VELMORO_RADARSIM names another.
void useBuiltRadarSimulator();

// Opens the serial page on path at 115200 baud as a user would; false (with a
// line on stderr) when the port does not open.
bool openSerialPage(ComForm &serial, const QString &path);

#endif // APPBENCH_H
