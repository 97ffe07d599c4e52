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

// Runs the event loop for the given time.
void runEventLoopFor(int milliseconds);

// Points RadarSimProcess at the simulator built beside the benchmarks, unless
// VELMORO_RADARSIM names another.
void useBuiltRadarSimulator();

// Opens the serial page on path at 115200 baud as a user would; false (with a
// line on stderr) when the port does not open.
bool openSerialPage(ComForm &serial, const QString &path);

#endif // APPBENCH_H
