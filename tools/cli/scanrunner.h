#ifndef SCANRUNNER_H
#define SCANRUNNER_H

#include "cliarguments.h"
#include "clioutput.h"
#include "radarfinder.h"

#include <QObject>

// velmoro-cli scan: the radar search over the serial ports named (or every
// port the machine lists), one JSON line per radar found, and on stderr a line
// for each port without one. The exit status is 0 when a radar was found, 4
// when none answered, 1 when no port could be searched.
class ScanRunner : public QObject
{
    Q_OBJECT

public:
    explicit ScanRunner(const CliArguments &arguments, QObject *parent = nullptr);

    void start();

signals:
    void finished(int exitCode);

private:
    void report(const RadarFinder::Result &result);
    void end();

    const CliArguments arguments;
    CliOutput output;
    RadarFinder finder;
    int ports = 0;
    int found = 0;
    int failed = 0;
};

#endif // SCANRUNNER_H
