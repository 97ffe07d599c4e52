// Measures the CPU that Velmoro itself takes while a radar streams heights:
// the main window with all three device forms (their height windows sample
// while hidden), the 24G form reading a KLV stream of 100 heights per second
// from the radar simulator over a pseudo-terminal. Prints the average share of
// one core over a fixed run. Run offscreen (QT_QPA_PLATFORM=offscreen) with
// stderr sent to /dev/null: the default log output is part of the cost.
//
//   bench_appcpu [--spread]
//
// The application and the simulator share one core (keepOnOneCore); --spread
// lets them run on any, wake-ups across cores and all.
#include "appbench.h"
#include "mainwindow.h"
#include "radarsimprocess.h"
#include "ui_mainwindow.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <cstring>

namespace {
constexpr int kWarmUpMs = 3000;
constexpr int kMeasureMs = 20000;
constexpr int kHeightsPerSecond = 100;
}

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    const bool spread = argc > 1 && std::strcmp(argv[1], "--spread") == 0;
    if (argc > 2 || (argc == 2 && !spread)) {
        std::fprintf(stderr, "usage: bench_appcpu [--spread]\n");
        return 2;
    }
    if (!spread && !keepOnOneCore())
        return 1;
    useBuiltRadarSimulator();

    RadarSimProcess simulator({ QStringLiteral("--family"), QStringLiteral("24G"), QStringLiteral("--output"),
                                QStringLiteral("KLV"), QStringLiteral("--profile"), QStringLiteral("sine"),
                                QStringLiteral("--rate"), QString::number(kHeightsPerSecond) });
    if (!simulator.start()) {
        std::fprintf(stderr, "the radar simulator did not start: %s\n", qPrintable(simulator.errorString()));
        return 1;
    }

    int heights = 0; // outlives the window, the context of the connection that counts
    MainWindow window;
    window.show();
    window.ui->action500M_24G->setChecked(true);
    if (!openSerialPage(window.model2Form.comForm, simulator.ptyPath()))
        return 1;

    QObject::connect(&window.model2Form, &BaseDialog::sendHeight, &window, [&heights] { ++heights; });
    runEventLoopFor(kWarmUpMs);

    heights = 0;
    const double cpuBefore = processCpuSeconds();
    QElapsedTimer wall;
    wall.start();
    runEventLoopFor(kMeasureMs);
    const double cpu = processCpuSeconds() - cpuBefore;
    const double seconds = wall.elapsed() / 1000.0;

    std::printf("Velmoro process CPU: %.2f %% of one core over %.1f s (%.1f heights/s received, %s)\n",
                100.0 * cpu / seconds, seconds, heights / seconds,
                spread ? "spread over the cores" : "application and simulator on one core");
    return 0;
}
