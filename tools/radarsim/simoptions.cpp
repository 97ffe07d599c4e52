/*
 * Turns the command line into SimOptions. QCommandLineParser declares every option with its help
 * text and defaults, then parseSimOptions checks each value in turn and writes it into the struct.
 * The family is read before anything else because it sets the default device type and version
 * length, and it decides the baud list, the --output names and whether CAN is allowed. The first
 * bad value stops parsing with a message in error, and fields already written stay written. Small
 * helpers parse shares, ports, host:port pairs, scripted reply faults and output protocol names.
 */
#include "simoptions.h"

#include <QCommandLineParser>
#include <QHostAddress>

#include <random>

namespace {

// Shown at the head of the --help output; it is help text only and is never parsed.
const char description[] =
    "Plays a radar altimeter of the 24G, 77G or 1000M family for Velmoro, over a\n"
    "pseudo-terminal, TCP or CAN, so that every feature can be tried without a sensor.\n"
    "\n"
    "When ready it prints one line on stdout:\n"
    "  ENDPOINT pty /dev/pts/7               (open this path as the serial port)\n"
    "  ENDPOINT tcp 127.0.0.1:5123           (connect Velmoro's TCP client here)\n"
    "  ENDPOINT tcp-connect 127.0.0.1:50001  (connected to Velmoro's TCP server from this port)\n"
    "  ENDPOINT can virtualcan can0\n"
    "SIGUSR1 ends the height stream; once every frame is out it prints\n"
    "  HEIGHTS sent 6000 intact 5700          (height frames sent; of them, with a good check value)\n"
    "Diagnostics go to stderr. The request log has one line per request: stream\n"
    "frames as hexadecimal bytes separated by blanks, CAN frames as <id>#<payload>.\n"
    "\n"
    "The radar answers every read and write of its family from a settings store\n"
    "that writes change; writes of any write guard are accepted. Defaults:\n"
    "  24G: device type 22, version 2.1.0.5; 77G: device type 30, version 3.0.1.2;\n"
    "  1000M: model 5, version 1.4.2, output type 1, antenna scan on, period code 20.\n"
    "A --version-bytes starting with 10 or 11 starts the 24G/77G radar in its boot loader.\n"
    "Replies the protocol leaves open:\n"
    "  24G 0x15: 12 bytes; 8 status, 9-10 requested block (status 1) or 9 result (status 2).\n"
    "  24G 0x16: an 11-byte acknowledgement, then the boot loader (version 10.0.0.1,\n"
    "    460800 baud) takes 64-byte blocks and writes the image on status 2.\n"
    "  1000M/77G 0x1B, 0x1C, 0x1D, 0x1E: 10 bytes, a 32-bit value at 5-8 (status, block\n"
    "    count, next block, result); 0x1F: no reply. The update mode runs at 921600 baud.\n"
    "    The 1000M image keeps the zero padding of its last 240-byte block.\n"
    "    A repeated 0x1E finds the transfer forgotten and is answered with failure.\n"
    "  --ack-status refuses the update too: the 0x16 acknowledgement and the 0x1B answer\n"
    "    carry the status.\n"
    "  1000M 0x20 write: 8 bytes, status at 4-5.\n"
    "Heights: --output chooses the initial protocol; a detection write (serial 0x3C,\n"
    "CAN 0x30B, 1000M 0x20) switches it. \"48\" sends a 14-bit count of 2.5 cm.";

// Accepts 0 to 1 inclusive, so "1.5" and "x" fail. The value is written even on failure (0 for
// non-numeric text), so callers must check the result.
bool parseProbability(const QString &text, double *value)
{
    bool ok = false;
    *value = text.toDouble(&ok);
    return ok && *value >= 0.0 && *value <= 1.0;
}

// Converts first and checks afterwards: "70000" stores the truncated value 4464 but returns false.
// Negative or non-numeric text fails in toUInt.
bool parsePort(const QString &text, quint16 *port)
{
    bool ok = false;
    const uint value = text.toUInt(&ok);
    *port = quint16(value);
    return ok && value <= 0xFFFF;
}

bool parseHostPort(const QString &text, QString *host, quint16 *port)
{
    const int colon = text.lastIndexOf(QLatin1Char(':'));
    if (colon > 0)
        *host = text.left(colon);
    return parsePort(text.mid(colon + 1), port);
}

// "CMD:N" (dropped) or "CMD:N:MS" (late), CMD in hexadecimal.
bool parseScriptedReply(const QString &text, bool late, ScriptedReply *scripted)
{
    // A part count that does not match the kind fails at once. "1e:1" gives command 0x1E, number 1
    // and delay -1; "1d:5:300" with late set gives 0x1D, 5 and 300.
    const QStringList parts = text.split(QLatin1Char(':'));
    if (parts.size() != (late ? 3 : 2))
        return false;
    // delayOk starts true so the dropped form, which has no delay part, is not failed by it.
    bool commandOk = false, numberOk = false, delayOk = true;
    const uint command = parts.at(0).toUInt(&commandOk, 16);
    scripted->command = quint8(command);
    scripted->number = parts.at(1).toInt(&numberOk);
    scripted->delayMs = late ? parts.at(2).toInt(&delayOk) : -1;
    // The command must fit a byte, N counts from 1 and a late delay is at least 1 ms. The fields
    // are written before this check, so scripted holds partial values on failure.
    return commandOk && command <= 0xFF && numberOk && scripted->number >= 1 && delayOk
           && (!late || scripted->delayMs >= 1);
}

// Sets the radar's protocol setting for an --output name.
bool applyOutput(const QString &name, SimOptions *options)
{
    // Names compare in upper case, so "klv" matches. For 1000M the protocol number is the name's
    // position in the list: KLV 0, VER2 1, 48 2, NRA24 3, TF03 4. Any other name, including the
    // CAN ones, gives -1 and fails.
    const QString upper = name.toUpper();
    if (options->family == RadarFamily::Radar1000m) {
        const QStringList numbers = {QStringLiteral("KLV"), QStringLiteral("VER2"), QStringLiteral("48"),
                                     QStringLiteral("NRA24"), QStringLiteral("TF03")};
        options->comProtocol = numbers.indexOf(upper);
        return options->comProtocol >= 0;
    }
    // 24G/77G names map to fixed indices. A COM name sets only comProtocol and a CAN name only
    // canProtocol, leaving the other at its default. VER2 is in neither list and fails.
    const QList<QPair<QString, int>> com = {{QStringLiteral("KLV"), 0}, {QStringLiteral("NRA24"), 4},
                                            {QStringLiteral("TF03"), 5}, {QStringLiteral("48"), 6}};
    const QList<QPair<QString, int>> can = {{QStringLiteral("CAN_KLV"), 1}, {QStringLiteral("CAN_NRA24"), 4}};
    for (const auto &entry : com) {
        if (entry.first == upper) {
            options->comProtocol = entry.second;
            return true;
        }
    }
    for (const auto &entry : can) {
        if (entry.first == upper) {
            options->canProtocol = entry.second;
            return true;
        }
    }
    return false;
}

} // namespace

bool parseSimOptions(const QStringList &arguments, SimOptions *options, QString *error)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromLatin1(description));
    const QCommandLineOption helpOption = parser.addHelpOption();
    const QCommandLineOption family(QStringLiteral("family"), "Radar family: 24G, 77G or 1000M (default 24G).", "family", "24G");
    const QCommandLineOption pty(QStringLiteral("pty"), "Serve a pseudo-terminal (the default).");
    const QCommandLineOption listen(QStringLiteral("listen"), "Listen for TCP on [host:]port (port 0: any; host 127.0.0.1).", "address");
    const QCommandLineOption connectTo(QStringLiteral("connect"), "Connect by TCP to host:port.", "address");
    const QCommandLineOption localPort(QStringLiteral("local-port"), "Local port for --connect (default: any).", "port");
    const QCommandLineOption can(QStringLiteral("can"), "Use CAN: plugin:interface, e.g. virtualcan:can0 or socketcan:vcan0.", "bus");
    const QCommandLineOption canBitRate(QStringLiteral("can-bitrate"), "Bit rate to configure on the CAN device.", "bit/s");
    const QCommandLineOption baud(QStringLiteral("baud"), "The radar's UART baud rate, one of its family's list (default 115200).", "rate", "115200");
    const QCommandLineOption strictBaud(QStringLiteral("strict-baud"), "On a pty, ignore bytes sent at another line speed than the radar's.");
    const QCommandLineOption deviceType(QStringLiteral("device-type"), "Device type (24G/77G) or model code (1000M).", "n");
    const QCommandLineOption version(QStringLiteral("version-bytes"), "Firmware version a.b.c.d (1000M: a.b.c).", "version");
    const QCommandLineOption ackStatus(QStringLiteral("ack-status"), "Status of every write acknowledgement; non-zero refuses writes (default 0).", "n", "0");
    const QCommandLineOption output(QStringLiteral("output"), "Height output protocol: KLV, NRA24, TF03, 48, VER2 (1000M), CAN_KLV, CAN_NRA24 (24G/77G).", "protocol");
    const QCommandLineOption rate(QStringLiteral("rate"), "Heights per second; 0 sends none (default 10).", "hz", "10");
    const QCommandLineOption profile(QStringLiteral("profile"), "Height profile: constant, ramp or sine (default constant).", "shape", "constant");
    const QCommandLineOption height(QStringLiteral("height"), "Base height in metres (default 5).", "m", "5");
    const QCommandLineOption span(QStringLiteral("span"), "Ramp rise or sine amplitude in metres (default 1).", "m", "1");
    const QCommandLineOption period(QStringLiteral("period"), "Ramp or sine period in seconds (default 10).", "s", "10");
    const QCommandLineOption drop(QStringLiteral("drop"), "Share of replies not sent, 0 to 1.", "p", "0");
    const QCommandLineOption corrupt(QStringLiteral("corrupt"), "Share of frames sent with a wrong check value, 0 to 1.", "p", "0");
    const QCommandLineOption garbage(QStringLiteral("garbage"), "Share of frames preceded by garbage bytes, 0 to 1.", "p", "0");
    const QCommandLineOption split(QStringLiteral("split"), "Send stream frames in random chunks of 1 to 7 bytes, 1 ms apart.");
    const QCommandLineOption silent(QStringLiteral("silent"), "Send nothing at all.");
    const QCommandLineOption dropAcks(QStringLiteral("drop-acks"), "Send no write acknowledgement (24G/77G 11-byte frames, 1000M detection write answers); the writes still take effect.");
    const QCommandLineOption loseWrites(QStringLiteral("lose-writes"), "24G/77G: the first n settings writes on the byte stream are lost on the line: logged, neither taken nor answered.", "n", "0");
    const QCommandLineOption dropReply(QStringLiteral("drop-reply"), "Drop the Nth reply with command CMD (hex), e.g. 1e:1 (repeatable).", "CMD:N");
    const QCommandLineOption delayReply(QStringLiteral("delay-reply"), "Send the Nth reply with command CMD (hex) MS milliseconds late, and what follows it meanwhile behind it, e.g. 1d:5:300 (repeatable).", "CMD:N:MS");
    const QCommandLineOption seed(QStringLiteral("seed"), "Seed of the fault generator (default: random, printed on stderr).", "n");
    const QCommandLineOption requestLog(QStringLiteral("request-log"), "Log every request received to this file.", "path");
    const QCommandLineOption imageOut(QStringLiteral("image-out"), "Write the firmware image of a completed update here.", "path");
    // Options declared with a default value return it from value() when not given. This is why
    // family, baud, ack-status, rate, profile and the height numbers are read below without an
    // isSet check.
    parser.addOptions({family, pty, listen, connectTo, localPort, can, canBitRate, baud, strictBaud, deviceType,
                       version, ackStatus, output, rate, profile, height, span, period, drop, corrupt, garbage,
                       split, silent, dropAcks, loseWrites, dropReply, delayReply, seed, requestLog, imageOut});

    // parse() fails on an unknown option or a missing value. Unlike process() it does not exit, so
    // the caller gets the error text.
    if (!parser.parse(arguments)) {
        *error = parser.errorText();
        return false;
    }
    if (parser.isSet(helpOption))
        parser.showHelp(0);
    if (!parser.positionalArguments().isEmpty()) {
        *error = QStringLiteral("unexpected argument %1").arg(parser.positionalArguments().first());
        return false;
    }

    // Each family also sets its default device type and a version whose length --version-bytes
    // must match: four numbers for 24G and 77G, three for 1000M.
    const QString familyName = parser.value(family).toUpper();
    if (familyName == QLatin1String("24G")) {
        options->family = RadarFamily::Radar24g;
        options->deviceType = 22;
        options->version = {2, 1, 0, 5};
    } else if (familyName == QLatin1String("77G")) {
        options->family = RadarFamily::Radar77g;
        options->deviceType = 30;
        options->version = {3, 0, 1, 2};
    } else if (familyName == QLatin1String("1000M")) {
        options->family = RadarFamily::Radar1000m;
        options->deviceType = 5;
        options->version = {1, 4, 2};
    } else {
        *error = QStringLiteral("unknown family %1").arg(parser.value(family));
        return false;
    }

    // Counting the set flags rejects any two transports at once. With none set, transport keeps
    // its Pty default; --pty alone changes nothing.
    const int transports = int(parser.isSet(pty)) + int(parser.isSet(listen)) + int(parser.isSet(connectTo)) + int(parser.isSet(can));
    if (transports > 1) {
        *error = QStringLiteral("choose one of --pty, --listen, --connect, --can");
        return false;
    }
    if (parser.isSet(listen)) {
        options->transport = SimOptions::TransportKind::TcpListen;
        // The host must be a literal address, because QHostAddress does not resolve names:
        // "localhost:5123" fails here. Port 0 is accepted and leaves the choice to the system.
        if (!parseHostPort(parser.value(listen), &options->host, &options->port)
            || QHostAddress(options->host).isNull()) {
            *error = QStringLiteral("bad --listen address %1").arg(parser.value(listen));
            return false;
        }
    } else if (parser.isSet(connectTo)) {
        options->transport = SimOptions::TransportKind::TcpConnect;
        // Here port 0 is refused. The host is not checked, so a host name is allowed for
        // --connect, unlike for --listen.
        if (!parseHostPort(parser.value(connectTo), &options->host, &options->port) || options->port == 0) {
            *error = QStringLiteral("bad --connect address %1").arg(parser.value(connectTo));
            return false;
        }
    } else if (parser.isSet(can)) {
        options->transport = SimOptions::TransportKind::Can;
        const QString bus = parser.value(can);
        // The plugin is what comes before the first colon, the interface what follows it:
        // "virtualcan:can0" gives virtualcan and can0. With no colon, colon is -1 and the check
        // below fails, as it does for ":can0" or "virtualcan:".
        const int colon = bus.indexOf(QLatin1Char(':'));
        options->canPlugin = bus.left(colon);
        options->canInterface = bus.mid(colon + 1);
        if (colon <= 0 || options->canInterface.isEmpty()) {
            *error = QStringLiteral("bad --can bus %1 (expected plugin:interface)").arg(bus);
            return false;
        }
        // Checked after the bus syntax, so a malformed bus is reported before the family problem.
        if (options->family == RadarFamily::Radar1000m) {
            *error = QStringLiteral("the 1000M radar has no CAN protocol");
            return false;
        }
    }
    // Parsed whatever the transport, though its help ties it to --connect.
    if (parser.isSet(localPort) && !parsePort(parser.value(localPort), &options->localPort)) {
        *error = QStringLiteral("bad --local-port %1").arg(parser.value(localPort));
        return false;
    }
    // ok stays true when --can-bitrate is absent, so the check below passes with the default 0.
    bool ok = true;
    if (parser.isSet(canBitRate))
        options->canBitRate = parser.value(canBitRate).toInt(&ok);
    if (!ok || options->canBitRate < 0) {
        *error = QStringLiteral("bad --can-bitrate %1").arg(parser.value(canBitRate));
        return false;
    }

    options->baud = parser.value(baud).toInt(&ok);
    // The baud must be one of the family's UART rates, and baudIndex keeps its position in that
    // list. A value that is not in the list gives -1 and fails.
    options->baudIndex = RadarEngine::uartBaudRates(options->family).indexOf(options->baud);
    if (!ok || options->baudIndex < 0) {
        *error = QStringLiteral("baud rate %1 is not in this family's list").arg(parser.value(baud));
        return false;
    }
    options->strictBaud = parser.isSet(strictBaud);

    if (parser.isSet(deviceType)) {
        options->deviceType = parser.value(deviceType).toInt(&ok);
        // The device type is limited to one byte for 1000M and to two bytes for 24G/77G.
        const int maximum = options->family == RadarFamily::Radar1000m ? 0xFF : 0xFFFF;
        if (!ok || options->deviceType < 0 || options->deviceType > maximum) {
            *error = QStringLiteral("bad --device-type %1").arg(parser.value(deviceType));
            return false;
        }
    }
    if (parser.isSet(version)) {
        const QStringList parts = parser.value(version).split(QLatin1Char('.'));
        QVector<int> bytes;
        for (const QString &part : parts) {
            const int value = part.toInt(&ok);
            if (!ok || value < 0 || value > 255)
                break;
            bytes.append(value);
        }
        if (bytes.size() != parts.size() || bytes.size() != options->version.size()) {
            *error = QStringLiteral("bad --version-bytes %1 (expected %2 numbers 0 to 255)")
                         .arg(parser.value(version)).arg(options->version.size());
            return false;
        }
        options->version = bytes;
    }
    // Always read, from the default "0" when not given. It must fit in 16 bits.
    const int status = parser.value(ackStatus).toInt(&ok);
    if (!ok || status < 0 || status > 0xFFFF) {
        *error = QStringLiteral("bad --ack-status %1").arg(parser.value(ackStatus));
        return false;
    }
    options->ackStatus = quint16(status);

    if (parser.isSet(output) && !applyOutput(parser.value(output), options)) {
        *error = QStringLiteral("output protocol %1 is not one of this family's").arg(parser.value(output));
        return false;
    }
    // 0 to 1000 heights per second; 0 sends none, according to the help.
    options->rate = parser.value(rate).toDouble(&ok);
    if (!ok || options->rate < 0 || options->rate > 1000) {
        *error = QStringLiteral("bad --rate %1 (0 to 1000)").arg(parser.value(rate));
        return false;
    }
    const QString shape = parser.value(profile).toLower();
    // Shape names compare in lower case, so "Ramp" is accepted.
    if (shape == QLatin1String("constant")) {
        options->profile.shape = HeightProfile::Shape::Constant;
    } else if (shape == QLatin1String("ramp")) {
        options->profile.shape = HeightProfile::Shape::Ramp;
    } else if (shape == QLatin1String("sine")) {
        options->profile.shape = HeightProfile::Shape::Sine;
    } else {
        *error = QStringLiteral("unknown --profile %1").arg(parser.value(profile));
        return false;
    }
    bool heightOk = false, spanOk = false, periodOk = false;
    options->profile.base = parser.value(height).toDouble(&heightOk);
    options->profile.span = parser.value(span).toDouble(&spanOk);
    options->profile.period = parser.value(period).toDouble(&periodOk);
    // The base must not be negative and the period must be above 0. Span is not range-checked, so
    // a negative span is accepted.
    if (!heightOk || !spanOk || !periodOk || options->profile.base < 0 || options->profile.period <= 0) {
        *error = QStringLiteral("bad height profile numbers");
        return false;
    }

    // The first share that fails stops the ones after it from being parsed.
    if (!parseProbability(parser.value(drop), &options->faults.drop)
        || !parseProbability(parser.value(corrupt), &options->faults.corrupt)
        || !parseProbability(parser.value(garbage), &options->faults.garbage)) {
        *error = QStringLiteral("--drop, --corrupt and --garbage take a share from 0 to 1");
        return false;
    }
    // Dropped and late replies share faults.scripted, and a dropped one is marked by delayMs -1.
    // Each repeated option adds one entry in command-line order, with all drops before all delays.
    for (const QString &text : parser.values(dropReply)) {
        ScriptedReply scripted;
        if (!parseScriptedReply(text, false, &scripted)) {
            *error = QStringLiteral("bad --drop-reply %1 (expected CMD:N, CMD in hex, N from 1)").arg(text);
            return false;
        }
        options->faults.scripted.append(scripted);
    }
    for (const QString &text : parser.values(delayReply)) {
        ScriptedReply scripted;
        if (!parseScriptedReply(text, true, &scripted)) {
            *error = QStringLiteral("bad --delay-reply %1 (expected CMD:N:MS, CMD in hex, N from 1, MS from 1)").arg(text);
            return false;
        }
        options->faults.scripted.append(scripted);
    }
    options->faults.split = parser.isSet(split);
    options->faults.silent = parser.isSet(silent);
    options->faults.dropAcks = parser.isSet(dropAcks);
    // Read from its default "0" when not given; only negative or non-numeric values are refused.
    options->loseWrites = parser.value(loseWrites).toInt(&ok);
    if (!ok || options->loseWrites < 0) {
        *error = QStringLiteral("bad --lose-writes %1").arg(parser.value(loseWrites));
        return false;
    }
    if (parser.isSet(seed)) {
        options->faults.seed = parser.value(seed).toUInt(&ok);
        if (!ok) {
            *error = QStringLiteral("bad --seed %1").arg(parser.value(seed));
            return false;
        }
    } else {
        // Without --seed a fresh seed is drawn from std::random_device, so fault patterns differ
        // between runs.
        options->faults.seed = std::random_device()();
    }
    // Both stay empty when absent, since neither option has a default value.
    options->requestLog = parser.value(requestLog);
    options->imageOut = parser.value(imageOut);
    return true;
}
