// Measures the CPU that Velmoro itself takes while a radar streams heights:
// the main window with all three device forms (their height windows sample
// while hidden), the 24G form reading a KLV stream of 100 heights per second
// from the radar simulator over a pseudo-terminal. Prints the average share of
// one core over a fixed run. Run offscreen (QT_QPA_PLATFORM=offscreen) with
// stderr sent to /dev/null: the default log output is part of the cost.
#include "appbench.h"
#include "mainwindow.h"
#include "radarsimprocess.h"
#include "ui_mainwindow.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>

namespace {
constexpr int kWarmUpMs = 3000;
constexpr int kMeasureMs = 20000;
constexpr int kHeightsPerSecond = 100;
}

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    useBuiltRadarSimulator();

    RadarSimProcess simulator({ QStringLiteral("--family"), QStringLiteral("24G"), QStringLiteral("--output"),
                                QStringLiteral("KLV"), QStringLiteral("--profile"), QStringLiteral("sine"),
                                QStringLiteral("--rate"), QString::number(kHeightsPerSecond) });
    if (!simulator.start()) {
        std::fprintf(stderr, "the radar simulator did not start: %s\n", qPrintable(simulator.errorString()));
        return 1;
    }

    MainWindow window;
    window.show();
    window.ui->action500M_24G->setChecked(true);
    if (!openSerialPage(window.model2Form.comForm, simulator.ptyPath()))
        return 1;

    int heights = 0;
    QObject::connect(&window.model2Form, &BaseDialog::sendHeight, [&heights] { ++heights; });
    runEventLoopFor(kWarmUpMs);

    heights = 0;
    const double cpuBefore = processCpuSeconds();
    QElapsedTimer wall;
    wall.start();
    runEventLoopFor(kMeasureMs);
    const double cpu = processCpuSeconds() - cpuBefore;
    const double seconds = wall.elapsed() / 1000.0;

    std::printf("Velmoro process CPU: %.2f %% of one core over %.1f s (%.1f heights/s received)\n",
                100.0 * cpu / seconds, seconds, heights / seconds);
    return 0;
}
