/*
 * Helpers for the whole-application benchmarks: CPU and memory readings from the kernel, pinning
 * to one core, timed event-loop runs, and opening a form's serial page through its own widgets.
 */
#include "appbench.h"

#include "comform.h"
#include "ui_comform.h"

#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <cstdio>

#include <sched.h>
#include <sys/resource.h>

double processCpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    // User and system time are summed as whole seconds and microseconds, then joined: 1 s 500000
    // µs plus 0 s 700000 µs gives 2.2 s.
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

qint64 residentKibibytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text))
        return -1;
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

bool keepOnOneCore()
{
    const int core = sched_getcpu();
    cpu_set_t cores;
    CPU_ZERO(&cores);
    // sched_getcpu returns -1 on failure, and core 0 is taken then.
    CPU_SET(core < 0 ? 0 : core, &cores);
    if (sched_setaffinity(0, sizeof cores, &cores) == 0)
        return true;
    std::perror("sched_setaffinity");
    return false;
}

void runEventLoopFor(int milliseconds)
{
    QEventLoop loop;
    // The loop is the timer's context, so the single shot quits exactly this loop.
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

void useBuiltRadarSimulator()
{
    if (qEnvironmentVariableIsEmpty("VELMORO_RADARSIM"))
        qputenv("VELMORO_RADARSIM", VELMORO_RADARSIM_PATH);
}

bool openSerialPage(ComForm &serial, const QString &path)
{
    // The port text is typed in rather than picked, and the connect button runs the page's own
    // opening code.
    serial.ui->comboBoxComPortNum->setEditText(path);
    serial.ui->comboBoxComPortBaud->setCurrentText(QStringLiteral("115200"));
    serial.ui->pushButtonComPotConnect->click();
    if (serial.serialPort.isOpen())
        return true;
    std::fprintf(stderr, "cannot open %s\n", qPrintable(path));
    return false;
}
