// Firmware updates through velmoro-cli against the radar simulator over a
// pseudo-terminal, as a production line would run them: the time of a clean
// transfer (the median of five: the 24G boot loader answers the next poll, up
// to a second after the port moved), of transfers that lose a tenth of the
// radar's replies (one per seed), whether each image arrived byte for byte, and
// how long a refused update takes to end. Exits 1 when a goal is missed: a
// lossy update more than three times the clean one, an image that differs,
// exit status 3 for a written image, or a refusal not ended with exit status 3
// within 30 s. The programs share one core, as in the other whole-application
// benchmarks.
//
//   bench_update [--seeds N] [--strict-baud]
//
// --seeds N: lossy runs 1 to N (default 5). --strict-baud: the simulator takes
// only bytes at its own line speed, as a real UART would; a 24G radar then no
// longer hears an end frame resent after its boot loader's lost answer (it
// runs its new firmware at its own rate), so that update ends after 10 s with
// an unknown result (exit status 4).
#include "appbench.h"
#include "radarsimprocess.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <random>

namespace {

constexpr double kSlowestRatio = 3.0;
constexpr qint64 kRefusalLimitMs = 30000;

struct Family
{
    const char *name;
    int size;      // bytes of the image
    int blockSize; // the 1000M image keeps the zero padding of its last block
};

struct Run
{
    double seconds = 0;
    int exitCode = -1;
    bool exact = false;
};

QByteArray imageOfSize(int size)
{
    std::mt19937 generator(7);
    QByteArray bytes(size, '\0');
    for (char &byte : bytes)
        byte = char(generator() & 0xFF);
    return bytes;
}

Run runUpdate(const Family &family, const QStringList &options, const QString &firmware, const QString &password)
{
    Run run;
    RadarSimProcess sim(QStringList{"--pty", "--baud", "115200", "--family", family.name, "--rate", "0"} + options);
    if (!sim.start()) {
        std::fprintf(stderr, "simulator: %s\n", qPrintable(sim.errorString()));
        return run;
    }
    QProcess cli;
    QElapsedTimer clock;
    clock.start();
    cli.start(QStringLiteral(VELMORO_CLI_PATH), {"--family", family.name, "--serial", sim.ptyPath(), "--baud",
                                                  "115200", "update", firmware, "--password-file", password});
    // The simulator is another process: waiting here holds up nothing it needs.
    if (!cli.waitForFinished(300000)) {
        cli.kill();
        cli.waitForFinished();
        return run;
    }
    run.seconds = double(clock.elapsed()) / 1000.0;
    run.exitCode = cli.exitStatus() == QProcess::NormalExit ? cli.exitCode() : -1;
    QFile image(sim.imagePath());
    const QByteArray sent = imageOfSize(family.size);
    const int padding = (family.blockSize - family.size % family.blockSize) % family.blockSize;
    run.exact = image.open(QIODevice::ReadOnly) && image.readAll() == sent + QByteArray(padding, '\0');
    return run;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption seedsOption(QStringLiteral("seeds"), QStringLiteral("Lossy runs per family."),
                                         QStringLiteral("n"), QStringLiteral("5"));
    const QCommandLineOption strictOption(QStringLiteral("strict-baud"),
                                          QStringLiteral("The simulator takes bytes at its own line speed only."));
    parser.addOptions({seedsOption, strictOption});
    parser.addHelpOption();
    parser.process(application);
    const int seeds = parser.value(seedsOption).toInt();
    if (seeds <= 0) {
        std::fprintf(stderr, "bad --seeds\n");
        return 2;
    }
    useBuiltRadarSimulator();
    keepOnOneCore();
    const QStringList line = parser.isSet(strictOption) ? QStringList{"--strict-baud"} : QStringList{};

    QTemporaryDir workDir;
    const QString password = workDir.filePath(QStringLiteral("password"));
    QFile passwordFile(password);
    if (!passwordFile.open(QIODevice::WriteOnly) || passwordFile.write("2753\n") != 5)
        return 1;
    passwordFile.close();

    bool goalsMet = true;
    const Family families[] = {{"24G", 50 * 1024, 1}, {"1000M", 30 * 1024, 240}};
    for (const Family &family : families) {
        const QString firmware = workDir.filePath(QStringLiteral("%1.bin").arg(family.name));
        QFile file(firmware);
        if (!file.open(QIODevice::WriteOnly) || file.write(imageOfSize(family.size)) != family.size)
            return 1;
        file.close();

        QList<double> clean;
        for (int attempt = 0; attempt < 5; ++attempt) {
            const Run run = runUpdate(family, line, firmware, password);
            std::printf("%-5s %3d KiB clean          %6.2f s  exit %d  %s\n", family.name, family.size / 1024,
                        run.seconds, run.exitCode, run.exact ? "byte-exact" : "IMAGE DIFFERS");
            goalsMet = goalsMet && run.exitCode == 0 && run.exact;
            clean << run.seconds;
        }
        std::sort(clean.begin(), clean.end());
        const double median = clean.at(2);

        for (int seed = 1; seed <= seeds; ++seed) {
            const Run run = runUpdate(family, line + QStringList{"--drop", "0.1", "--seed", QString::number(seed)},
                                      firmware, password);
            const double ratio = run.seconds / median;
            const bool met = ratio <= kSlowestRatio && run.exact && run.exitCode != 3;
            std::printf("%-5s %3d KiB drop 0.1 seed %-2d %6.2f s  exit %d  %s  %.2f x clean%s\n", family.name,
                        family.size / 1024, seed, run.seconds, run.exitCode,
                        run.exact ? "byte-exact" : "IMAGE DIFFERS", ratio, met ? "" : "  GOAL MISSED");
            goalsMet = goalsMet && met;
        }

        const Run refused = runUpdate(family, line + QStringList{"--ack-status", "3"}, firmware, password);
        const bool met = refused.exitCode == 3 && refused.seconds * 1000 < kRefusalLimitMs;
        std::printf("%-5s refused (--ack-status 3)  %6.2f s  exit %d%s\n", family.name, refused.seconds,
                    refused.exitCode, met ? "" : "  GOAL MISSED");
        goalsMet = goalsMet && met;
        std::fflush(stdout);
    }
    return goalsMet ? 0 : 1;
}
