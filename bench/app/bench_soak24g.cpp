// Soak run of the 24G receive path on a noisy line: the main window with the
// 24G form reads the radar simulator over a pseudo-terminal, TF03 at 200
// heights/s, 5 % of the frames behind garbage, 5 % with a spoiled sum, every
// frame in chunks of 1 to 7 bytes. The radar stands at 195.31 m, whose TF03
// distance bytes are the configuration header 4B 4C. At the end the simulator
// tells how many intact height frames it sent: every one must have been
// decoded, and no other height. Prints the resident memory at the start, each
// minute and at the end. Exits 1 when a height was lost or invented.
//
//   bench_soak24g [--seconds N] [--seed N]     (default 300 s, seed 1)
//
// Runs in a temporary directory, where the form writes "./checksum.txt".
#include "appbench.h"
#include "mainwindow.h"
#include "radarsimprocess.h"
#include "ui_mainwindow.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <cstdio>

namespace {
constexpr double kHeight = 195.31;
// A TF03 height is whole centimetres in single precision.
constexpr double kTolerance = 0.0005;
constexpr int kReportEveryMs = 60000;

void printMemory(const char *when, double seconds)
{
    std::printf("%-6s %6.0f s  resident %lld KiB\n", when, seconds, static_cast<long long>(residentKibibytes()));
    std::fflush(stdout);
}
}

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption secondsOption(QStringLiteral("seconds"), QStringLiteral("Length of the run."),
                                           QStringLiteral("s"), QStringLiteral("300"));
    const QCommandLineOption seedOption(QStringLiteral("seed"), QStringLiteral("Seed of the simulator's faults."),
                                        QStringLiteral("n"), QStringLiteral("1"));
    parser.addOptions({ secondsOption, seedOption });
    parser.addHelpOption();
    parser.process(application);
    const int seconds = parser.value(secondsOption).toInt();
    if (seconds <= 0) {
        std::fprintf(stderr, "bad --seconds\n");
        return 2;
    }

    QTemporaryDir workDir;
    QDir::setCurrent(workDir.path());
    useBuiltRadarSimulator();

    // Outlive the window, the context of the connections that count.
    quint64 decoded = 0;
    quint64 invented = 0;
    quint64 heightChecksumErrors = 0;
    MainWindow window;
    window.show();
    window.ui->action500M_24G->setChecked(true);
    Model2Form &form = window.model2Form;
    form.findChild<QComboBox *>(QStringLiteral("comboBoxProtocolNo"))->setCurrentText(QStringLiteral("TF03"));

    QObject::connect(&form, &BaseDialog::sendHeight, &window, [&](double height) {
        ++decoded;
        if (std::abs(height - kHeight) > kTolerance) {
            if (invented < 10)
                std::printf("invented height %.3f m\n", height);
            ++invented;
        }
    });
    QObject::connect(&form.radar, &RadarConfigController::checksumErrorRecorded, &window, [&](const ChecksumRecord &record) {
        if (record.tag == QLatin1String("TF03"))
            ++heightChecksumErrors;
    });

    RadarSimProcess simulator({ QStringLiteral("--family"), QStringLiteral("24G"), QStringLiteral("--output"),
                                QStringLiteral("TF03"), QStringLiteral("--rate"), QStringLiteral("200"),
                                QStringLiteral("--height"), QString::number(kHeight), QStringLiteral("--garbage"),
                                QStringLiteral("0.05"), QStringLiteral("--corrupt"), QStringLiteral("0.05"),
                                QStringLiteral("--split"), QStringLiteral("--seed"), parser.value(seedOption) });
    if (!simulator.start()) {
        std::fprintf(stderr, "the radar simulator did not start: %s\n", qPrintable(simulator.errorString()));
        return 1;
    }
    if (!openSerialPage(form.comForm, simulator.ptyPath()))
        return 1;

    QElapsedTimer wall;
    wall.start();
    const double cpuBefore = processCpuSeconds();
    printMemory("start", 0);
    for (int left = seconds * 1000; left > 0; left -= kReportEveryMs) {
        runEventLoopFor(qMin(left, kReportEveryMs));
        if (left > kReportEveryMs)
            printMemory("", wall.elapsed() / 1000.0);
    }

    quint64 sent = 0;
    quint64 intact = 0;
    if (!simulator.finishHeights(&sent, &intact)) {
        std::fprintf(stderr, "the simulator did not report its heights\n");
        return 1;
    }
    // The last frames are still on their way; then nothing more may come.
    if (!QTest::qWaitFor([&] { return decoded >= intact; }, 10000))
        std::printf("heights still missing after 10 s\n");
    runEventLoopFor(500);
    const double elapsed = wall.elapsed() / 1000.0;
    const double cpu = processCpuSeconds() - cpuBefore;
    printMemory("end", elapsed);

    std::printf("height frames sent %llu, intact %llu, decoded %llu, invented %llu\n",
                static_cast<unsigned long long>(sent), static_cast<unsigned long long>(intact),
                static_cast<unsigned long long>(decoded), static_cast<unsigned long long>(invented));
    std::printf("TF03 checksum errors %llu for %llu frames sent with a spoiled sum\n",
                static_cast<unsigned long long>(heightChecksumErrors), static_cast<unsigned long long>(sent - intact));
    std::printf("Velmoro process CPU: %.2f %% of one core over %.0f s\n", 100.0 * cpu / elapsed, elapsed);
    const bool sound = decoded == intact && invented == 0;
    std::printf("%s\n", sound ? "PASS: every intact height decoded, none invented" : "FAIL");
    return sound ? 0 : 1;
}
