// Several radars on the TCP server page at once: the main window with the 24G
// form listens on 127.0.0.1, and radar simulators connect to it, each from a
// port ending in its own digit (the page refuses a second radar under a digit
// already taken, so ten is the most it serves at once). Each radar streams KLV
// frames of a constant height of its own in chunks of 1 to 7 bytes, 1 ms
// apart; from about 300 heights/s a simulator's paced output falls behind and
// is drained at the end. Radar 0 is the current device (channel 1), the others
// come on channel 2. Every height must arrive on its radar's channel, and a
// height that is no radar's would mean two streams were mixed. Prints the
// share of one core the application took while all radars streamed, and per
// radar the height frames sent and decoded. Exits 1 when a height was lost or
// mixed.
//
//   bench_tcpserver [--radars N] [--rate HZ] [--seconds N] [--whole] [--spread]
//                   (default 10, 100, 20)
//   bench_tcpserver --lone [--frames N] (default 200)
//
// --whole sends every frame in one write instead of split. The application
// and the simulators share one core (keepOnOneCore) unless --spread is given.
// --lone measures instead how long a lone frame takes from a radar's write to
// the form's height label: one radar (a socket of this process, the current
// device) writes a KLV frame, waits until it is shown and 30 to 80 ms more, and
// writes the next. Prints the median, 90th percentile and largest delay.
#include "appbench.h"
#include "checksums.h"
#include "localports.h"
#include "mainwindow.h"
#include "radarsimprocess.h"
#include "ui_mainwindow.h"
#include "ui_netserverdialog.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <QRandomGenerator>
#include <QTcpSocket>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {
constexpr int kMostRadars = 10;
constexpr int kWarmUpMs = 2000;
// A simulator whose paced output fell behind sends the rest before it reports.
constexpr int kDrainMs = 120000;

// Radar d stands at (d + 1) x 1.111 m: whole millimetres, as KLV sends them.
double heightOf(int radar)
{
    return (radar + 1) * 1.111;
}

// The radar whose height this is, or -1.
int radarOf(double height)
{
    const int radar = int(std::lround(height / 1.111)) - 1;
    return radar >= 0 && radar < kMostRadars && std::abs(height - heightOf(radar)) < 0.0005 ? radar : -1;
}

// A native KLV height frame: 4B 4C 0D, a spare byte, millimetres (24-bit big
// endian), validity, CRC-16/MODBUS of the eight bytes before it (little endian).
QByteArray klvFrame(quint32 millimetres)
{
    QByteArray frame("\x4b\x4c\x0d\x00", 4);
    frame.append(char(millimetres >> 16)).append(char(millimetres >> 8)).append(char(millimetres)).append('\x01');
    const quint16 crc = crc16Modbus(reinterpret_cast<const quint8 *>(frame.constData()), 8);
    frame.append(char(crc & 0xFF)).append(char(crc >> 8));
    return frame;
}

double percentile(std::vector<double> values, double share)
{
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(share * double(values.size())))];
}

// The current device is 0 (chosen before any client came).
int measureLoneFrames(Model2Form &form, NetServerDialog &server, int frames)
{
    QTcpSocket radar;
    if (!bindLocalPortEndingIn(radar, 0)) {
        std::fprintf(stderr, "no free local port ending in 0\n");
        return 1;
    }
    radar.connectToHost(QHostAddress::LocalHost, server.server->serverPort());
    if (!radar.waitForConnected(5000) || !QTest::qWaitFor([&] { return server.clients.size() == 1; }, 5000)) {
        std::fprintf(stderr, "the radar did not connect\n");
        return 1;
    }
    runEventLoopFor(500);

    QElapsedTimer sinceWrite;
    double expected = 0.0;
    double shownAfterUs = -1.0;
    QObject::connect(&form, &BaseDialog::sendHeight, &form, [&](double height) {
        if (std::abs(height - expected) < 0.0005)
            shownAfterUs = double(sinceWrite.nsecsElapsed()) / 1000.0;
    });
    std::vector<double> delaysUs;
    for (int frame = 0; frame < frames; ++frame) {
        const quint32 millimetres = 1000 + quint32(frame % 1000);
        expected = millimetres / 1000.0;
        shownAfterUs = -1.0;
        sinceWrite.start();
        radar.write(klvFrame(millimetres));
        radar.flush();
        if (!QTest::qWaitFor([&] { return shownAfterUs >= 0; }, 2000)) {
            std::fprintf(stderr, "frame %d was not shown within 2 s\n", frame);
            return 1;
        }
        delaysUs.push_back(shownAfterUs);
        runEventLoopFor(30 + int(QRandomGenerator::global()->bounded(51)));
    }
    std::printf("Lone frame, radar's write to the height label: median %.2f ms, 90th percentile %.2f ms,"
                " largest %.2f ms over %d frames\n",
                percentile(delaysUs, 0.5) / 1000.0, percentile(delaysUs, 0.9) / 1000.0,
                *std::max_element(delaysUs.begin(), delaysUs.end()) / 1000.0, frames);
    return 0;
}

struct Radar
{
    std::unique_ptr<RadarSimProcess> simulator;
    quint64 onItsChannel = 0;
    quint64 onTheOtherChannel = 0;
    quint64 sent = 0;
};
}

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption radarsOption(QStringLiteral("radars"), QStringLiteral("Number of radars, 1 to 10."),
                                          QStringLiteral("n"), QStringLiteral("10"));
    const QCommandLineOption rateOption(QStringLiteral("rate"), QStringLiteral("Heights per second of each radar."),
                                        QStringLiteral("hz"), QStringLiteral("100"));
    const QCommandLineOption secondsOption(QStringLiteral("seconds"), QStringLiteral("Length of the measurement."),
                                           QStringLiteral("s"), QStringLiteral("20"));
    const QCommandLineOption wholeOption(QStringLiteral("whole"), QStringLiteral("Send each frame in one write."));
    const QCommandLineOption spreadOption(QStringLiteral("spread"),
                                          QStringLiteral("Let the application and the simulators run on any core."));
    const QCommandLineOption loneOption(QStringLiteral("lone"),
                                        QStringLiteral("Measure the delay of lone frames instead of the load."));
    const QCommandLineOption framesOption(QStringLiteral("frames"), QStringLiteral("Lone frames to measure."),
                                          QStringLiteral("n"), QStringLiteral("200"));
    parser.addOptions({ radarsOption, rateOption, secondsOption, wholeOption, spreadOption, loneOption, framesOption });
    parser.addHelpOption();
    parser.process(application);
    const int radarCount = parser.value(radarsOption).toInt();
    const int seconds = parser.value(secondsOption).toInt();
    if (radarCount < 1 || radarCount > kMostRadars || seconds <= 0) {
        std::fprintf(stderr, "bad --radars or --seconds\n");
        return 2;
    }

    const bool spread = parser.isSet(spreadOption);
    if (!spread && !keepOnOneCore())
        return 1;

    QTemporaryDir workDir;
    QDir::setCurrent(workDir.path());
    useBuiltRadarSimulator();

    // Outlive the window, the context of the connection that counts.
    std::vector<Radar> radars(static_cast<size_t>(radarCount));
    quint64 mixed = 0;
    MainWindow window;
    window.show();
    window.ui->action500M_24G->setChecked(true);
    window.ui->actionNetServer->setChecked(true);
    Model2Form &form = window.model2Form;
    NetServerDialog &server = form.netServerDialog;
    // OK with no client yet chooses device 0: radar 0 is on channel 1 from its first byte.
    server.ui->pushButtonOK->click();
    server.ui->comboBoxIpAddr->setCurrentText(QStringLiteral("127.0.0.1"));
    server.ui->spinBoxPort->setValue(0);
    server.ui->pushButtonOpen->click();
    if (!server.server->isListening()) {
        std::fprintf(stderr, "the server does not listen: %s\n", qPrintable(server.server->errorString()));
        return 1;
    }
    if (parser.isSet(loneOption))
        return measureLoneFrames(form, server, std::max(1, parser.value(framesOption).toInt()));

    QObject::connect(&form.radar, &RadarConfigController::heightReceived, &window, [&](double height, int channel) {
        const int radar = radarOf(height);
        if (radar < 0 || radar >= radarCount) {
            ++mixed;
            return;
        }
        Radar &from = radars[size_t(radar)];
        ++((channel == 1) == (radar == 0) ? from.onItsChannel : from.onTheOtherChannel);
    });

    const QString serverAddress = QStringLiteral("127.0.0.1:%1").arg(server.server->serverPort());
    for (int radar = 0; radar < radarCount; ++radar) {
        const quint16 localPort = freeLocalPortEndingIn(radar);
        auto &simulator = radars[size_t(radar)].simulator;
        QStringList arguments { QStringLiteral("--family"), QStringLiteral("24G"), QStringLiteral("--output"),
                                QStringLiteral("KLV"), QStringLiteral("--rate"), parser.value(rateOption),
                                QStringLiteral("--height"), QString::number(heightOf(radar)),
                                QStringLiteral("--connect"), serverAddress, QStringLiteral("--local-port"),
                                QString::number(localPort) };
        if (!parser.isSet(wholeOption))
            arguments << QStringLiteral("--split");
        simulator = std::make_unique<RadarSimProcess>(arguments);
        if (localPort == 0 || !simulator->start()) {
            std::fprintf(stderr, "radar %d did not start: %s\n", radar, qPrintable(simulator->errorString()));
            return 1;
        }
    }
    if (!QTest::qWaitFor([&] { return server.clients.size() == radarCount; }, 5000)) {
        std::fprintf(stderr, "only %d of %d radars connected\n", int(server.clients.size()), radarCount);
        return 1;
    }

    runEventLoopFor(kWarmUpMs);
    const auto decodedSoFar = [&] {
        quint64 total = 0;
        for (const Radar &radar : radars)
            total += radar.onItsChannel + radar.onTheOtherChannel;
        return total;
    };
    const quint64 decodedBefore = decodedSoFar();
    const double cpuBefore = processCpuSeconds();
    QElapsedTimer wall;
    wall.start();
    runEventLoopFor(seconds * 1000);
    const double cpu = processCpuSeconds() - cpuBefore;
    const double measured = wall.elapsed() / 1000.0;
    const quint64 decodedInWindow = decodedSoFar() - decodedBefore;

    quint64 totalSent = 0;
    for (Radar &radar : radars) {
        quint64 intact = 0;
        if (!radar.simulator->finishHeights(&radar.sent, &intact, kDrainMs)) {
            std::fprintf(stderr, "a radar did not report its heights\n");
            return 1;
        }
        totalSent += radar.sent;
    }
    // The last frames are still on their way; then nothing more may come.
    if (!QTest::qWaitFor([&] { return decodedSoFar() >= totalSent; }, 10000))
        std::printf("heights still missing after 10 s\n");
    runEventLoopFor(500);

    std::printf("Velmoro process CPU: %.2f %% of one core over %.1f s, %d radars, %.0f heights/s decoded"
                " (%s frames, %s)\n",
                100.0 * cpu / measured, measured, radarCount, decodedInWindow / measured,
                parser.isSet(wholeOption) ? "whole" : "split",
                spread ? "spread over the cores" : "application and simulators on one core");
    bool sound = mixed == 0;
    for (int radar = 0; radar < radarCount; ++radar) {
        const Radar &r = radars[size_t(radar)];
        std::printf("radar %d (channel %d): sent %llu, decoded on its channel %llu, on the other %llu\n", radar,
                    radar == 0 ? 1 : 2, static_cast<unsigned long long>(r.sent),
                    static_cast<unsigned long long>(r.onItsChannel), static_cast<unsigned long long>(r.onTheOtherChannel));
        sound = sound && r.onItsChannel == r.sent && r.onTheOtherChannel == 0;
    }
    std::printf("heights of no radar (mixed streams): %llu\n", static_cast<unsigned long long>(mixed));
    std::printf("%s\n", sound ? "PASS: every height decoded on its radar's channel, none mixed" : "FAIL");
    return sound ? 0 : 1;
}
