#include "cliarguments.h"

#include "hostport.h"
#include "optiontable.h"
#include "valuelists.h"

#include <QCommandLineParser>
#include <QJsonDocument>
#include <QJsonParseError>

#include <cmath>

namespace {

const OptionTable kOptions = {
    {"family", "F", "Radar family: 24G, 77G or 1000M (required)."},
    {"serial", "PATH", "Reach the radar over this serial port, e.g. /dev/ttyUSB0."},
    {"baud", "N", "Baud rate for --serial (default 115200)."},
    {"parity", "P", "Parity for --serial: none, even or odd (default none)."},
    {"tcp", "HOST:PORT", "Reach the radar as TCP client."},
    {"can", "PLUGIN:INTERFACE", "Reach the radar over CAN, e.g. socketcan:can0 (24G and 77G only)."},
    {"timeout", "S", "Seconds to wait for each awaited reply (default 2)."},
    {"count", "N", "stream: stop after N heights."},
    {"duration", "S", "stream: stop after S seconds."},
    {"password-file", "F", "update: read the update password from the first line of F."},
    {"help", nullptr, "Show this help and exit."},
};

const char kCommands[] =
    "Commands:\n"
    "  info                 Read the radar information and every settings group; print one JSON\n"
    "                       object: {family, radar, and one member per group}. radar holds\n"
    "                       24G, 77G: {version, deviceType, model}; 1000M: {model, modelCode,\n"
    "                       version, outputType, outputTypeIndex, antennaScan, period, periodCode,\n"
    "                       outputRate}.\n"
    "  get GROUP            Read one settings group; print it as JSON.\n"
    "  set GROUP JSON       Write one settings group. JSON is an object with any of the group's\n"
    "                       fields as `get` prints them; the others keep the radar's values.\n"
    "                       A text and its index (\"baud\", \"baudIndex\") may be given alone or, if\n"
    "                       they agree, together. Succeeds only when the radar acknowledges.\n"
    "  stream               Print heights as CSV (local_time,elapsed_s,height_m,validity,channel,device)\n"
    "                       until interrupted, --count heights or --duration seconds. validity is\n"
    "                       empty where the output protocol has none. Checksum errors go to stderr.\n"
    "  update FILE          Load firmware over --serial or --tcp (24G: .vdp/.hex; 77G, 1000M:\n"
    "                       .mtp/.hex); progress on stderr.\n"
    "                       The password comes from --password-file, else from the \"UpdatePassword\"\n"
    "                       setting of this machine, else from a prompt without echo on a terminal.\n"
    "\n"
    "Groups:\n"
    "  24G, 77G: description {description, location}\n"
    "            ports       {uartBaud, uartParity, rs232Baud, rs232Parity, rs485Baud, rs485Parity,\n"
    "                         canBaud (each also as ...Index), canId (hexadecimal text)}\n"
    "            detection   {deviceNumber, detectPeriod, displayMode (Display1, Display2, Display3;\n"
    "                         displayModeCode 0, 1, 4), comProtocol, canProtocol (each also as\n"
    "                         ...Index), uart, rs485, rs232 (port enables, true or false)}\n"
    "            advanced    {detectGate, breakGate, pulseWidth, speedMin, speedMax, adjust}\n"
    "  1000M:    detection   {protocolNumber (0 to 11), detectPeriod}\n"
    "            ports       {baud (also baudIndex), deviceNumber}\n"
    "\n"
    "Exit status: 0 done; 1 link or file failure; 2 bad arguments or a wrong password;\n"
    "3 the radar refused (its status is printed); 4 an awaited reply did not come (it is named).\n"
    "\n"
    "Examples:\n"
    "  velmoro-cli --family 24G --serial /dev/ttyUSB0 info\n"
    "  velmoro-cli --family 24G --tcp 192.168.1.20:5123 set detection '{\"detectPeriod\":100}'\n"
    "  velmoro-cli --family 1000M --serial /dev/ttyUSB0 --baud 921600 stream --duration 60 > heights.csv\n";

CliArguments failure(const QString &reason)
{
    CliArguments arguments;
    arguments.outcome = CliArguments::Outcome::Error;
    arguments.message = reason;
    return arguments;
}

// Seconds as milliseconds: positive and at most a day.
bool parseSeconds(const QString &text, int *milliseconds)
{
    bool ok = false;
    const double seconds = text.toDouble(&ok);
    if (!ok || !std::isfinite(seconds) || seconds <= 0 || seconds > 86400)
        return false;
    *milliseconds = qMax(1, int(std::lround(seconds * 1000)));
    return true;
}

QStringList groupsOf(CliArguments::Family family)
{
    if (family == CliArguments::Family::Radar1000m)
        return {QStringLiteral("detection"), QStringLiteral("ports")};
    return {QStringLiteral("description"), QStringLiteral("ports"), QStringLiteral("detection"),
            QStringLiteral("advanced")};
}

} // namespace

QString CliArguments::helpText()
{
    QString text = QStringLiteral("Usage: velmoro-cli --family F (--serial PATH | --tcp HOST:PORT | --can PLUGIN:INTERFACE)\n"
                                  "                   [options] COMMAND [ARGUMENTS]\n\n"
                                  "Reads and writes the settings of a radar altimeter, logs its heights and loads\n"
                                  "its firmware, as the device forms of Velmoro do, without a window.\n\n"
                                  "Options:\n");
    text += optionsHelp(kOptions);
    const QString separator = QStringLiteral(", ");
    return text + QLatin1Char('\n') + QLatin1String(kCommands)
        + QStringLiteral("\nValues:\n"
                         "  24G baud rates:        %1\n"
                         "  77G UART, 1000M baud:  %2\n"
                         "  parities:              %3\n"
                         "  CAN baud rates:        %4\n"
                         "  comProtocol:           %5\n"
                         "  canProtocol:           %6\n"
                         "  24G, 77G: deviceNumber 0 to 65535, detectPeriod 50 to 1000, detectGate 0 to 65535,\n"
                         "    breakGate 0 to 100, pulseWidth 25 to 1000, speedMin and speedMax 0 to 250,\n"
                         "    adjust 1 to 100; description and location at most 32 bytes of UTF-8;\n"
                         "    canId up to 1FFFFFFF.\n"
                         "  1000M: detectPeriod 70 to 250, deviceNumber 0 to 99.\n")
              .arg(ValueLists::baudRates24g().join(separator), ValueLists::baudRates1000m().join(separator),
                   ValueLists::parities().join(separator), ValueLists::canBaudRates().join(separator),
                   ValueLists::comProtocols().join(separator), ValueLists::canProtocols().join(separator));
}

CliArguments CliArguments::parse(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    addOptions(parser, kOptions);
    if (!parser.parse(arguments))
        return failure(parser.errorText());
    if (parser.isSet(QStringLiteral("help"))) {
        CliArguments help;
        help.outcome = Outcome::Help;
        help.message = helpText();
        return help;
    }
    const QString repeated = repeatedOption(parser, kOptions);
    if (!repeated.isEmpty())
        return failure(repeated);
    const auto isSet = [&parser](const char *name) { return parser.isSet(QLatin1String(name)); };
    const auto value = [&parser](const char *name) { return parser.value(QLatin1String(name)); };

    CliArguments result;
    if (!isSet("family"))
        return failure(QStringLiteral("--family is required: 24G, 77G or 1000M."));
    const QString family = value("family").toUpper();
    if (family == QLatin1String("24G"))
        result.family = Family::Radar24g;
    else if (family == QLatin1String("77G"))
        result.family = Family::Radar77g;
    else if (family == QLatin1String("1000M"))
        result.family = Family::Radar1000m;
    else
        return failure(QStringLiteral("Unknown family \"%1\"; choose 24G, 77G or 1000M.").arg(value("family")));

    const int links = int(isSet("serial")) + int(isSet("tcp")) + int(isSet("can"));
    if (links != 1)
        return failure(QStringLiteral("Give exactly one of --serial, --tcp and --can."));
    if (isSet("serial")) {
        result.link = LinkKind::Uart;
        result.serialPath = value("serial");
        if (result.serialPath.trimmed().isEmpty())
            return failure(QStringLiteral("--serial needs a port path."));
    } else if (isSet("tcp")) {
        result.link = LinkKind::TcpClient;
        if (!splitHostPort(value("tcp"), &result.host, &result.port))
            return failure(QStringLiteral("Bad --tcp \"%1\"; expected HOST:PORT with a port from 1 to 65535.")
                               .arg(value("tcp")));
    } else {
        result.link = LinkKind::Can;
        const QString bus = value("can");
        const int colon = bus.indexOf(QLatin1Char(':'));
        result.canPlugin = bus.left(colon);
        result.canInterface = colon < 0 ? QString() : bus.mid(colon + 1);
        if (result.canPlugin.isEmpty() || result.canInterface.isEmpty())
            return failure(QStringLiteral("Bad --can \"%1\"; expected PLUGIN:INTERFACE.").arg(bus));
        if (result.family == Family::Radar1000m)
            return failure(QStringLiteral("The 1000M radar is not reached over CAN."));
    }
    if ((isSet("baud") || isSet("parity")) && result.link != LinkKind::Uart)
        return failure(QStringLiteral("--baud and --parity go with --serial."));
    if (isSet("baud")) {
        bool ok = false;
        result.baud = value("baud").toInt(&ok, 10);
        if (!ok || result.baud <= 0)
            return failure(QStringLiteral("Bad baud rate \"%1\".").arg(value("baud")));
    }
    if (isSet("parity")) {
        const QString parity = value("parity").toLower();
        if (parity == QLatin1String("none"))
            result.parity = QSerialPort::NoParity;
        else if (parity == QLatin1String("even"))
            result.parity = QSerialPort::EvenParity;
        else if (parity == QLatin1String("odd"))
            result.parity = QSerialPort::OddParity;
        else
            return failure(QStringLiteral("Bad parity \"%1\"; choose none, even or odd.").arg(value("parity")));
    }
    if (isSet("timeout") && !parseSeconds(value("timeout"), &result.timeoutMs))
        return failure(QStringLiteral("Bad --timeout \"%1\"; expected seconds above 0.").arg(value("timeout")));

    QStringList words = parser.positionalArguments();
    if (words.isEmpty())
        return failure(QStringLiteral("No command; choose info, get, set, stream or update."));
    const QString command = words.takeFirst();
    const auto expectWords = [&](int count, const char *usage) -> QString {
        if (words.size() != count)
            return QStringLiteral("Usage: %1.").arg(QLatin1String(usage));
        return QString();
    };
    QString wrongUsage;
    if (command == QLatin1String("info")) {
        result.command = Command::Info;
        wrongUsage = expectWords(0, "info");
    } else if (command == QLatin1String("get")) {
        result.command = Command::Get;
        wrongUsage = expectWords(1, "get GROUP");
    } else if (command == QLatin1String("set")) {
        result.command = Command::Set;
        wrongUsage = expectWords(2, "set GROUP JSON");
    } else if (command == QLatin1String("stream")) {
        result.command = Command::Stream;
        wrongUsage = expectWords(0, "stream [--count N] [--duration S]");
    } else if (command == QLatin1String("update")) {
        result.command = Command::Update;
        wrongUsage = expectWords(1, "update FILE [--password-file F]");
    } else {
        return failure(QStringLiteral("Unknown command \"%1\"; choose info, get, set, stream or update.").arg(command));
    }
    if (!wrongUsage.isEmpty())
        return failure(wrongUsage);

    if (result.command == Command::Get || result.command == Command::Set) {
        result.group = words.at(0);
        const QStringList groups = groupsOf(result.family);
        if (!groups.contains(result.group))
            return failure(QStringLiteral("Unknown group \"%1\" for %2; choose %3.")
                               .arg(result.group, family, groups.join(QStringLiteral(", "))));
    }
    if (result.command == Command::Set) {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(words.at(1).toUtf8(), &error);
        if (error.error != QJsonParseError::NoError || !document.isObject())
            return failure(QStringLiteral("The values must be a JSON object, e.g. '{\"detectPeriod\":100}'."));
        result.values = document.object();
    }
    if ((isSet("count") || isSet("duration")) && result.command != Command::Stream)
        return failure(QStringLiteral("--count and --duration go with stream."));
    if (isSet("count")) {
        bool ok = false;
        result.count = value("count").toInt(&ok, 10);
        if (!ok || result.count <= 0)
            return failure(QStringLiteral("Bad --count \"%1\"; expected a whole number above 0.").arg(value("count")));
    }
    if (isSet("duration") && !parseSeconds(value("duration"), &result.durationMs))
        return failure(QStringLiteral("Bad --duration \"%1\"; expected seconds above 0.").arg(value("duration")));
    if (isSet("password-file") && result.command != Command::Update)
        return failure(QStringLiteral("--password-file goes with update."));
    if (result.command == Command::Update) {
        if (result.link == LinkKind::Can)
            return failure(QStringLiteral("The firmware update runs over --serial or --tcp, not over CAN."));
        result.file = words.at(0);
        result.passwordFile = value("password-file");
    }
    return result;
}
