/*
 * Wires one radar engine, the height streamer, one transport and the fault injector into a running
 * simulator. start creates the engine before the transport, because the transport's connections
 * need the engine. onReady prints the endpoint and only then starts the height stream. Every reply
 * and height frame passes through send, where the injector may split, corrupt or drop it, and a
 * hold timer may buffer stream chunks. finishHeights stops the streamer and prints the frame
 * counts only after all queued and held output has left.
 */
#include "radarsimulator.h"

#include "cantransport.h"
#include "heightstreamer.h"
#include "ptytransport.h"
#include "radar1000mengine.h"
#include "radar24gengine.h"
#include "tcpconnecttransport.h"
#include "tcplistentransport.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QTimer>

#include <cstdio>

// The flush makes each note appear at once, even while the event loop keeps running.
void printNote(const QString &text)
{
    std::fprintf(stderr, "radarsim: %s\n", qPrintable(text));
    std::fflush(stderr);
}

RadarSimulator::RadarSimulator(const SimOptions &options, QObject *parent)
    : QObject(parent)
    , options(options)
    , injector(options.faults)
{
    // The hold is a single shot; when it fires, every chunk gathered meanwhile goes out in one
    // send, in arrival order, and the buffer is emptied.
    holdTimer.setSingleShot(true);
    connect(&holdTimer, &QTimer::timeout, this, [this] {
        stream->send(held);
        held.clear();
    });
}

bool RadarSimulator::start(QString *error)
{
    if (!options.requestLog.isEmpty()) {
        requestLog.setFileName(options.requestLog);
        if (!requestLog.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            *error = QStringLiteral("cannot open %1: %2").arg(options.requestLog, requestLog.errorString());
            return false;
        }
    }
    printNote(QStringLiteral("fault seed %1").arg(options.faults.seed));
    createEngine();
    createTransport();
    transport->start();
    return true;
}

void RadarSimulator::createEngine()
{
    if (options.family == RadarFamily::Radar1000m) {
        Radar1000mEngine::Config config;
        config.modelCode = quint8(options.deviceType);
        // options.version must hold at least four entries, because at() is read for each index.
        for (size_t i = 0; i < config.version.size(); ++i)
            config.version[i] = quint8(options.version.at(int(i)));
        config.baudIndex = quint8(options.baudIndex);
        config.protocolNumber = quint8(options.comProtocol);
        config.ackStatus = options.ackStatus;
        config.imagePath = options.imageOut;
        engine = new Radar1000mEngine(config, this);
    } else {
        Radar24gEngine::Config config;
        config.family = options.family;
        config.deviceType = quint16(options.deviceType);
        std::array<quint8, 4> version {};
        for (size_t i = 0; i < version.size(); ++i)
            version[i] = quint8(options.version.at(int(i)));
        // A boot-loader version makes the radar start in its boot loader.
        config.startInBootLoader = version[0] == 10 || version[0] == 11;
        if (config.startInBootLoader)
            config.bootVersion = version;
        else
            config.version = version;
        config.uartBaudIndex = quint8(options.baudIndex);
        config.comProtocol = quint8(options.comProtocol);
        config.canProtocol = quint8(options.canProtocol);
        config.ackStatus = options.ackStatus;
        config.loseWrites = options.loseWrites;
        config.imagePath = options.imageOut;
        engine = new Radar24gEngine(config, this);
    }
    const bool onCan = options.transport == SimOptions::TransportKind::Can;
    streamer = new HeightStreamer(options.profile, options.rate, onCan, this);
    streamer->setOutput(engine->heightOutput());
    // The engine's echo waveform reads its height from the streamer, so both report the same
    // profile.
    engine->setHeightSource([this] { return streamer->currentHeight(); });
    connect(engine, &RadarEngine::output, this, &RadarSimulator::send);
    connect(streamer, &HeightStreamer::output, this, &RadarSimulator::send);
    connect(engine, &RadarEngine::requestReceived, this, &RadarSimulator::logRequest);
    connect(engine, &RadarEngine::note, this, &printNote);
    connect(engine, &RadarEngine::heightOutputChanged, this, [this] { streamer->setOutput(engine->heightOutput()); });
}

void RadarSimulator::createTransport()
{
    switch (options.transport) {
    case SimOptions::TransportKind::Pty:
        stream = new PtyTransport(options.baud, options.strictBaud, this);
        break;
    case SimOptions::TransportKind::TcpListen:
        stream = new TcpListenTransport(QHostAddress(options.host), options.port, this);
        break;
    case SimOptions::TransportKind::TcpConnect:
        stream = new TcpConnectTransport(options.host, options.port, options.localPort, this);
        break;
    case SimOptions::TransportKind::Can:
        can = new CanTransport(options.canPlugin, options.canInterface, options.canBitRate, this);
        break;
    }
    // Exactly one of stream and can is set by the switch above, and the later code tells the two
    // kinds apart by which one is set.
    if (stream) {
        transport = stream;
        // The transport paces its output when the injector splits frames into chunks.
        stream->setPaced(injector.splits());
        connect(stream, &StreamTransport::bytesReceived, engine, &RadarEngine::receiveBytes);
        // Only a byte-stream transport follows the radar's line speed; CAN has no equivalent
        // connection.
        connect(engine, &RadarEngine::lineSpeedChanged, stream, &StreamTransport::setLineSpeed);
    } else {
        transport = can;
        connect(can, &CanTransport::frameReceived, engine, &RadarEngine::receiveCanFrame);
    }
    connect(transport, &Transport::ready, this, &RadarSimulator::onReady);
    connect(transport, &Transport::failed, this, &RadarSimulator::onFailed);
    connect(transport, &Transport::note, this, &printNote);
}

void RadarSimulator::send(const RadarOutput &frame)
{
    if (can) {
        // For CAN the injector returns zero or more messages for each frame, and each goes out at
        // once with no hold.
        for (const RadarOutput &message : injector.canFrames(frame))
            can->sendFrame(message);
    } else if (stream->hasPeer()) {
        // Without a peer nothing reaches a line: such frames count as not sent.
        const QList<QByteArray> chunks = injector.streamChunks(frame);
        // A hold starts the timer only if none is running. A hold drawn while the timer is active
        // is not added, and later frames simply join the buffer behind the earlier ones.
        const int hold = injector.takeHold();
        if (hold > 0 && !holdTimer.isActive()) {
            printNote(QStringLiteral("reply held back for %1 ms").arg(hold));
            holdTimer.start(hold);
        }
        if (holdTimer.isActive())
            held.append(chunks);
        else
            stream->send(chunks);
    }
}

void RadarSimulator::finishHeights()
{
    streamer->stop();
    reportHeightsOnceSent();
}

void RadarSimulator::reportHeightsOnceSent()
{
    // The check repeats every 10 ms until the stream has no queued output and nothing is held
    // back. On CAN it reports at once.
    if (stream && (stream->hasQueuedOutput() || holdTimer.isActive())) {
        QTimer::singleShot(10, this, &RadarSimulator::reportHeightsOnceSent);
        return;
    }
    std::fprintf(stdout, "HEIGHTS sent %llu intact %llu\n", static_cast<unsigned long long>(injector.heightFramesSent()),
                 static_cast<unsigned long long>(injector.heightFramesIntact()));
    std::fflush(stdout);
}

void RadarSimulator::logRequest(const QString &line)
{
    // Without a request-log option the file is never opened, and requests are not recorded.
    if (!requestLog.isOpen())
        return;
    requestLog.write(line.toLatin1() + '\n');
    requestLog.flush(); // tests read the log while the radar runs
}

void RadarSimulator::onReady(const QString &endpoint)
{
    std::fprintf(stdout, "ENDPOINT %s\n", qPrintable(endpoint));
    std::fflush(stdout);
    streamer->start();
}

void RadarSimulator::onFailed(const QString &reason)
{
    printNote(reason);
    // A transport failure ends the event loop with exit code 1 after the reason is printed.
    QCoreApplication::exit(1);
}
