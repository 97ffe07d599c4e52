#ifndef APPBENCH_H
#define APPBENCH_H

#include <QtGlobal>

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

#endif // APPBENCH_H
