/*
 * Turns the command line of the radar tool into one CliArguments value and checks it before any
 * radar is reached. parse builds a QCommandLineParser from kOptions and returns early with a Help,
 * Version or Error outcome, or else fills the link, the serial settings, the timeout, the command
 * with its words and the stream and update options. For apply and verify, loadProfile then reads
 * the named file into profile, and checkValues checks the profile's groups or the set values
 * against SettingsGroups. checkValues reads profile, so for apply and verify it needs loadProfile
 * to have succeeded first; on an empty profile it checks no group.
 */
#include "cliarguments.h"

#include "clioutput.h"
#include "hostport.h"
#include "optiontable.h"
#include "settingsgroups.h"
#include "valuelists.h"

#include <QCommandLineParser>
#include <QFile>
#include <QJsonDocument>
#include <QJsonParseError>

#include <algorithm>
#include <cmath>
#include <limits>
#include <cstdio>

namespace {

// --duration and --timeout stop at a day.
constexpr double kMaxSeconds = 86400;

// Each entry gives the option name, the name of its value (nullptr for a plain switch such as
// force, version and help) and its help text; the same table feeds addOptions, optionsHelp and
// repeatedOption, so an option added here is parsed, shown in the help and checked for repetition.
// The spaces after the embedded newline in the timeout text line its second line up under the help
// column.
const OptionTable kOptions = {
    {"family", "F", "Radar family: 24G, 77G, 1000M or auto (default auto: the radar is asked)."},
    {"force", nullptr, "Run the commands of the named --family without asking the radar for its family."},
    {"serial", "PATH", "Reach the radar over this serial port, e.g. /dev/ttyUSB0 (scan: repeat for several)."},
    {"baud", "N", "Baud rate for --serial, one of the family's list (default 115200)."},
    {"parity", "P", "Parity for --serial: none, even or odd (default none)."},
    {"tcp", "HOST:PORT", "Reach the radar as TCP client."},
    {"can", "PLUGIN:INTERFACE", "Reach the radar over CAN, e.g. socketcan:can0 (24G and 77G only)."},
    {"timeout", "S", "Seconds to wait for each awaited reply, and stream: for each height (default 2;\n"
                     "                             scan: seconds each rate waits for an answer, default 0.3)."},
    {"count", "N", "stream: stop after N heights."},
    {"duration", "S", "stream: stop after S seconds."},
    {"format", "F", "stream: csv (default) or jsonl, one JSON object a line."},
    {"password-file", "F", "update: read the update password from the first line of F."},
    {"version", nullptr, "Show the program's version and exit."},
    {"help", nullptr, "Show this help and exit."},
};

// Fixed help text that helpText places after the generated option list; it is printed as it
// stands, so the exit statuses and group fields written here must be kept in step with the code by
// hand.
const char kCommands[] =
    "Commands:\n"
    "  info                 Read the radar information and every settings group; print one JSON\n"
    "                       object: {family, radar, and one member per group}. radar holds\n"
    "                       24G, 77G: {version, deviceType, model}; 1000M: {model, modelCode,\n"
    "                       version, outputType, outputTypeIndex, antennaScan, period, periodCode,\n"
    "                       outputRate}. This JSON is a profile for apply and verify.\n"
    "  get GROUP            Read one settings group; print it as JSON.\n"
    "  set GROUP JSON       Write one settings group. JSON is an object with any of the group's\n"
    "                       fields as `get` prints them; the others keep the radar's values.\n"
    "                       A text and its index (\"uartBaud\", \"uartBaudIndex\") may be given alone\n"
    "                       or, if they agree, together; a baud rate also as a number. A write\n"
    "                       whose acknowledgement is lost counts once a read shows the values.\n"
    "                       Prints the group as read back.\n"
    "  apply FILE           Write a profile (the JSON of info; FILE - reads standard input): every\n"
    "                       group that differs from the radar, the ports last (following the\n"
    "                       radar to a new rate on --serial), then verify. A profile of another\n"
    "                       family is refused.\n"
    "  verify FILE          Compare the radar with a profile; print {differences: {group: {field:\n"
    "                       {profile, radar}}}}; exit 6 when any differ.\n"
    "  stream               Print heights as CSV (local_time,elapsed_s,height_m,validity,channel,\n"
    "                       device) or JSON lines until interrupted (Ctrl+C, SIGTERM: exit 0), --count\n"
    "                       heights or --duration seconds; exit 4 when no height came for\n"
    "                       --timeout seconds. validity is empty where the output protocol has\n"
    "                       none. Checksum errors go to stderr, and at the end a summary: count,\n"
    "                       min, max and mean in metres, checksum errors, the longest gap\n"
    "                       without a height in seconds.\n"
    "  update FILE          Load firmware over --serial or --tcp (24G: .vdp/.hex; 77G, 1000M:\n"
    "                       .mtp/.hex); progress on stderr. Exit status 3: the radar refused the\n"
    "                       update or reports a failure; 4: an answer did not come, or the result\n"
    "                       is unknown (check the radar's version).\n"
    "                       The password comes from --password-file, else from the \"UpdatePassword\"\n"
    "                       setting of this machine, else from a prompt without echo on a terminal.\n"
    "  scan                 Find radars on the --serial ports (default: every serial port listed):\n"
    "                       each port at each rate of the family's list (every family's without\n"
    "                       --family), 115200 first, parity none, all ports at once; one JSON\n"
    "                       line per radar found {port, baud, family, deviceType, model, version,\n"
    "                       bootLoader}. Exit 0 when one was found, 4 when none.\n"
    "\n"
    "Before anything else the radar is asked for its device type (0x0B, CAN 0x329; the 1000M\n"
    "radar answers 0x70); a radar of another family than --family, one of a type we do not know\n"
    "without --family, and one in its boot loader (but for update) end the run with exit 5.\n"
    "Every JSON result carries port, time (ISO 8601) and tool.\n"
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
    "A ports write that changes the rate of the radar port this --serial link reaches (the first\n"
    "of UART, RS232, RS485 at the link's rate) is followed to the new rate.\n"
    "\n"
    "Exit status: 0 done; 1 link or file failure (the link could not be opened or was lost);\n"
    "2 bad arguments, values or profile, or a wrong password; 3 the radar refused (its status is\n"
    "printed); 4 an awaited reply or height did not come (it is named), or scan found no radar;\n"
    "5 not a radar of the named family, of an unknown type, or in its boot loader; 6 the radar\n"
    "differs from the profile.\n"
    "\n"
    "Examples:\n"
    "  velmoro-cli --serial /dev/ttyUSB0 info > golden.json\n"
    "  velmoro-cli --serial /dev/ttyUSB1 apply golden.json\n"
    "  velmoro-cli --tcp 192.168.1.20:5123 set detection '{\"detectPeriod\":100}'\n"
    "  velmoro-cli --serial /dev/ttyUSB0 --baud 921600 stream --duration 60 > heights.csv\n"
    "  velmoro-cli scan --serial /dev/ttyUSB0 --serial /dev/ttyUSB1\n";

// Every error leaves parse through here: the outcome is Error, the message is the reason, and
// every other field keeps its default.
CliArguments failure(const QString &reason)
{
    CliArguments arguments;
    arguments.outcome = CliArguments::Outcome::Error;
    arguments.message = reason;
    return arguments;
}

// Seconds as milliseconds: above 0 and at most a day.
bool parseSeconds(const QString &text, int *milliseconds)
{
    // NaN and infinity are turned away by std::isfinite, because NaN would pass the comparisons
    // that follow it. Anything at or below 0, or above a day, is refused as well.
    bool ok = false;
    const double seconds = text.toDouble(&ok);
    if (!ok || !std::isfinite(seconds) || seconds <= 0 || seconds > kMaxSeconds)
        return false;
    *milliseconds = qMax(1, int(std::lround(seconds * 1000)));
    return true;
}

// Builds the error for --timeout and --duration from the option name, the text as the user typed
// it and the one-day limit, so both options report the same range.
QString badSeconds(const char *option, const QString &text)
{
    return QStringLiteral("Bad --%1 \"%2\"; expected seconds above 0 and at most %3.")
        .arg(QLatin1String(option), text)
        .arg(kMaxSeconds);
}

// The groups a get or set may name before the family is known.
QStringList anyFamilysGroups()
{
    // Collects the union of the groups of all families, each group kept once and in the order it
    // first appears as RadarFamilies::all() is walked. get and set may then name a group that at
    // least one family has.
    QStringList groups;
    for (RadarFamily family : RadarFamilies::all()) {
        for (const QString &group : SettingsGroups::of(family)) {
            if (!groups.contains(group))
                groups.append(group);
        }
    }
    return groups;
}

// The rates --baud may name: the family's list, or every family's.
QVector<qint32> allowedRates(const std::optional<RadarFamily> &family)
{
    // With a named family, only that family's UART rates are accepted; without one, the search
    // rates of all families are used. A rate that fits one family can therefore pass here without
    // --family.
    return family ? RadarFamilies::uartBaudRates(*family) : RadarFamilies::searchRates(RadarFamilies::all());
}

QString ratesText(const QVector<qint32> &rates)
{
    // Joins the rates with ", " for the message of a bad --baud.
    QStringList texts;
    for (qint32 rate : rates)
        texts.append(QString::number(rate));
    return texts.join(QStringLiteral(", "));
}

} // namespace

QString CliArguments::versionText()
{
    // The version output is the tool string from CliOutput and a newline.
    return CliOutput::tool() + QLatin1Char('\n');
}

QString CliArguments::helpText()
{
    // The help is built from the usage lines, the option list made from kOptions and kCommands,
    // followed by a table of values whose lists are filled in from the same sources the checks
    // use.
    QString text = QStringLiteral("Usage: velmoro-cli [--family F] (--serial PATH | --tcp HOST:PORT | --can PLUGIN:INTERFACE)\n"
                                  "                   [options] COMMAND [ARGUMENTS]\n"
                                  "       velmoro-cli scan [--serial PATH]... [--family F] [--timeout S]\n\n"
                                  "Reads and writes the settings of a radar altimeter, logs its heights and loads\n"
                                  "its firmware, as the device forms of Velmoro do, without a window.\n\n"
                                  "Options:\n");
    text += optionsHelp(kOptions);
    const QString separator = QStringLiteral(", ");
    // The six placeholders are filled in one arg call, in order: 24G rates, 1000M rates, parities,
    // CAN rates, comProtocol and canProtocol.
    return text + QLatin1Char('\n') + QLatin1String(kCommands)
        + QStringLiteral("\nValues (units in brackets; the forms show none for the others):\n"
                         "  24G baud rates:        %1\n"
                         "  77G UART, 1000M baud:  %2\n"
                         "  parities:              %3\n"
                         "  CAN baud rates:        %4\n"
                         "  comProtocol:           %5\n"
                         "  canProtocol:           %6\n"
                         "  24G, 77G: deviceNumber 0 to 65535, detectPeriod 50 to 1000 [ms], detectGate 0 to\n"
                         "    65535 [ms], breakGate 0 to 100, pulseWidth 25 to 1000, speedMin and speedMax 0 to\n"
                         "    250 [km/h], adjust 1 to 100 (gain); description and location at most 32 bytes of\n"
                         "    UTF-8 without NUL; canId up to 1FFFFFFF.\n"
                         "  1000M: detectPeriod 70 to 250 [ms], deviceNumber 0 to 99.\n"
                         "  Baud rates [bit/s] may be given as text or as numbers.\n")
              .arg(RadarFamilies::uartBaudRateTexts(RadarFamily::Radar24g).join(separator),
                   RadarFamilies::uartBaudRateTexts(RadarFamily::Radar1000m).join(separator),
                   ValueLists::parities().join(separator), ValueLists::canBaudRates().join(separator),
                   ValueLists::comProtocols().join(separator), ValueLists::canProtocols().join(separator));
}

CliArguments CliArguments::parse(const QStringList &arguments)
{
    QCommandLineParser parser;
    // A word after a single dash, such as -serial, is read as the long option --serial rather than
    // as a group of one-letter switches.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    addOptions(parser, kOptions);
    // Unknown options or a missing option value stop the parse here, with the parser's own error
    // text.
    if (!parser.parse(arguments))
        return failure(parser.errorText());
    // Help and then version are checked before every other check, so either one wins over bad or
    // missing arguments, though not over an error from the parser itself.
    if (parser.isSet(QStringLiteral("help"))) {
        CliArguments help;
        help.outcome = Outcome::Help;
        help.message = helpText();
        return help;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        CliArguments version;
        version.outcome = Outcome::Version;
        version.message = versionText();
        return version;
    }
    QStringList words = parser.positionalArguments();
    // scan is recognised from the first positional word before the main checks, because it changes
    // which options may repeat and which link options are allowed.
    const bool scan = !words.isEmpty() && words.first() == QLatin1String("scan");
    // A scan takes several ports; every other command reaches one radar.
    OptionTable singleValues = kOptions;
    // Removing serial from the copied table lets repeatedOption accept several --serial for scan
    // only; every option left in singleValues is checked, and any text it returns ends the parse.
    if (scan)
        singleValues.erase(std::remove_if(singleValues.begin(), singleValues.end(),
                                          [](const OptionEntry &entry) { return qstrcmp(entry.name, "serial") == 0; }),
                           singleValues.end());
    const QString repeated = repeatedOption(parser, singleValues);
    if (!repeated.isEmpty())
        return failure(repeated);
    // Small helpers so the checks below can name options with plain C strings.
    const auto isSet = [&parser](const char *name) { return parser.isSet(QLatin1String(name)); };
    const auto value = [&parser](const char *name) { return parser.value(QLatin1String(name)); };

    CliArguments result;
    // "auto" in any letter case leaves family empty, which means the radar is asked; any other
    // name has to be one that RadarFamilies::named knows.
    if (isSet("family") && value("family").compare(QLatin1String("auto"), Qt::CaseInsensitive) != 0) {
        result.family = RadarFamilies::named(value("family"));
        if (!result.family)
            return failure(QStringLiteral("Unknown family \"%1\"; choose 24G, 77G, 1000M or auto.").arg(value("family")));
    }
    result.force = isSet("force");
    // --force means nothing without a named family to force, and scan does not accept it.
    if (result.force && (!result.family || scan))
        return failure(QStringLiteral("--force needs a named --family (24G, 77G or 1000M) and a radar command."));

    if (scan) {
        if (isSet("tcp") || isSet("can"))
            return failure(QStringLiteral("scan searches serial ports only: give --serial PATH or nothing."));
        // scan may get no --serial at all, which leaves an empty list; each path that is given
        // must not be blank.
        result.serialPaths = parser.values(QStringLiteral("serial"));
        for (const QString &path : qAsConst(result.serialPaths)) {
            if (path.trimmed().isEmpty())
                return failure(QStringLiteral("--serial needs a port path."));
        }
    } else {
        // Every command other than scan needs exactly one link. Two links, or none, are refused
        // alike.
        const int links = int(isSet("serial")) + int(isSet("tcp")) + int(isSet("can"));
        if (links != 1)
            return failure(QStringLiteral("Give exactly one of --serial, --tcp and --can."));
    }
    // For scan the serial paths were taken above, and tcp and can were already refused, so none of
    // these branches sets a link for scan.
    if (isSet("serial") && !scan) {
        result.link = LinkKind::Uart;
        result.serialPath = value("serial");
        if (result.serialPath.trimmed().isEmpty())
            return failure(QStringLiteral("--serial needs a port path."));
    } else if (isSet("tcp")) {
        result.link = LinkKind::TcpClient;
        if (!splitHostPort(value("tcp"), &result.host, &result.port))
            return failure(QStringLiteral("Bad --tcp \"%1\"; expected HOST:PORT with a port from 1 to 65535.")
                               .arg(value("tcp")));
    } else if (isSet("can")) {
        result.link = LinkKind::Can;
        const QString bus = value("can");
        // The text is split at the first colon: "socketcan:can0" gives socketcan and can0, and
        // "a:b:c" gives a and b:c. With no colon, indexOf gives -1, left(-1) returns the whole
        // text and the interface is empty, so it is refused. ":can0" is refused because of its
        // empty plugin.
        const int colon = bus.indexOf(QLatin1Char(':'));
        result.canPlugin = bus.left(colon);
        result.canInterface = colon < 0 ? QString() : bus.mid(colon + 1);
        if (result.canPlugin.isEmpty() || result.canInterface.isEmpty())
            return failure(QStringLiteral("Bad --can \"%1\"; expected PLUGIN:INTERFACE.").arg(bus));
        // This is only caught when --family names 1000M; under auto the family is not yet known
        // here.
        if (result.family == RadarFamily::Radar1000m)
            return failure(QStringLiteral("The 1000M radar is not reached over CAN."));
    }
    // --baud and --parity are refused for tcp and can links and for scan, which tries the rates
    // itself.
    if ((isSet("baud") || isSet("parity")) && (result.link != LinkKind::Uart || scan))
        return failure(QStringLiteral("--baud and --parity go with --serial (scan tries every rate itself)."));
    if (isSet("baud")) {
        bool ok = false;
        // The number is read in base 10 and must appear in the allowed list exactly; text that is
        // not a number sets ok false and fails too.
        result.baud = value("baud").toInt(&ok, 10);
        const QVector<qint32> rates = allowedRates(result.family);
        if (!ok || !rates.contains(result.baud))
            return failure(QStringLiteral("Bad baud rate \"%1\"; choose one of %2.").arg(value("baud"), ratesText(rates)));
    }
    if (isSet("parity")) {
        // Parity is matched without regard to case; a value that is not given leaves result.parity
        // at its default.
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
    // Records whether --timeout was given at all, apart from its value, which is only parsed when
    // it was.
    result.timeoutGiven = isSet("timeout");
    if (result.timeoutGiven && !parseSeconds(value("timeout"), &result.timeoutMs))
        return failure(badSeconds("timeout", value("timeout")));

    if (words.isEmpty())
        return failure(QStringLiteral("No command; choose info, get, set, apply, verify, stream, update or scan."));
    // The command word is removed, so expectWords counts only the command's own arguments; too
    // many words are refused just as too few are.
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
    } else if (command == QLatin1String("apply")) {
        result.command = Command::Apply;
        wrongUsage = expectWords(1, "apply FILE");
    } else if (command == QLatin1String("verify")) {
        result.command = Command::Verify;
        wrongUsage = expectWords(1, "verify FILE");
    } else if (command == QLatin1String("stream")) {
        result.command = Command::Stream;
        wrongUsage = expectWords(0, "stream [--count N] [--duration S] [--format csv|jsonl]");
    } else if (command == QLatin1String("update")) {
        result.command = Command::Update;
        wrongUsage = expectWords(1, "update FILE [--password-file F]");
    } else if (command == QLatin1String("scan")) {
        result.command = Command::Scan;
        wrongUsage = expectWords(0, "scan [--serial PATH]... [--family F] [--timeout S]");
    } else {
        return failure(QStringLiteral("Unknown command \"%1\"; choose info, get, set, apply, verify, stream, update or scan.")
                           .arg(command));
    }
    if (!wrongUsage.isEmpty())
        return failure(wrongUsage);

    // Without --family, a group passes if any family has it; SettingsGroups::check finishes the
    // check later in checkValues, and again once the radar is known.
    if (result.command == Command::Get || result.command == Command::Set) {
        result.group = words.at(0);
        const QStringList groups = result.family ? SettingsGroups::of(*result.family) : anyFamilysGroups();
        if (!groups.contains(result.group))
            return failure(QStringLiteral("Unknown group \"%1\"%2; choose %3.")
                               .arg(result.group,
                                    result.family ? QStringLiteral(" for ") + RadarFamilies::name(*result.family) : QString(),
                                    groups.join(QStringLiteral(", "))));
    }
    if (result.command == Command::Set) {
        QJsonParseError error;
        // The values must parse as a JSON object; an array, a scalar or bad JSON all give the same
        // message.
        const QJsonDocument document = QJsonDocument::fromJson(words.at(1).toUtf8(), &error);
        if (error.error != QJsonParseError::NoError || !document.isObject())
            return failure(QStringLiteral("The values must be a JSON object, e.g. '{\"detectPeriod\":100}'."));
        result.values = document.object();
    }
    // These options are refused with any other command, even when their values would be valid.
    if ((isSet("count") || isSet("duration") || isSet("format")) && result.command != Command::Stream)
        return failure(QStringLiteral("--count, --duration and --format go with stream."));
    if (isSet("count")) {
        bool ok = false;
        // The count is read in base 10 and must be at least 1; text that overflows an int sets ok
        // false and is refused.
        result.count = value("count").toInt(&ok, 10);
        if (!ok || result.count <= 0)
            return failure(QStringLiteral("Bad --count \"%1\"; expected a whole number from 1 to %2.")
                               .arg(value("count"))
                               .arg(std::numeric_limits<int>::max()));
    }
    if (isSet("duration") && !parseSeconds(value("duration"), &result.durationMs))
        return failure(badSeconds("duration", value("duration")));
    if (isSet("format")) {
        const QString format = value("format").toLower();
        // "csv" in any case leaves result.format at its default; only "jsonl" changes it.
        if (format == QLatin1String("jsonl"))
            result.format = Format::Jsonl;
        else if (format != QLatin1String("csv"))
            return failure(QStringLiteral("Bad --format \"%1\"; choose csv or jsonl.").arg(value("format")));
    }
    if (isSet("password-file") && result.command != Command::Update)
        return failure(QStringLiteral("--password-file goes with update."));
    // A --can link was allowed above for every command, so update refuses it here. passwordFile
    // stays empty when the option is not given.
    if (result.command == Command::Update) {
        if (result.link == LinkKind::Can)
            return failure(QStringLiteral("The firmware update runs over --serial or --tcp, not over CAN."));
        result.passwordFile = value("password-file");
    }
    // These three commands each took exactly one word above, so words.at(0) exists here.
    if (result.command == Command::Update || result.command == Command::Apply || result.command == Command::Verify)
        result.file = words.at(0);
    return result;
}

QString CliArguments::loadProfile()
{
    QFile source;
    // "-" reads standard input; otherwise the comma expression sets the file name first and then
    // opens the file, all within the ternary.
    const bool opened = file == QLatin1String("-") ? source.open(stdin, QIODevice::ReadOnly)
                                                   : (source.setFileName(file), source.open(QIODevice::ReadOnly));
    if (!opened)
        return QStringLiteral("Cannot read the profile %1: %2.").arg(file, source.errorString());
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(source.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return QStringLiteral("The profile %1 is not a JSON object (as info prints one).").arg(file);
    // profile is set before the family and group checks, so after an error return it may still
    // hold the rejected document.
    profile = document.object();
    const std::optional<RadarFamily> named = RadarFamilies::named(profile.value(QStringLiteral("family")).toString());
    if (!named)
        return QStringLiteral("The profile %1 names no family (24G, 77G or 1000M).").arg(file);
    // A --family given on the command line must match the profile's family; with auto, any named
    // family is accepted.
    if (family && *family != *named)
        return QStringLiteral("The profile %1 is of a %2 radar, not of a %3 one.")
            .arg(file, RadarFamilies::name(*named), RadarFamilies::name(*family));
    const QStringList groups = SettingsGroups::of(*named);
    // Each member must be an information key, a stamp key, or an object named after one of the
    // family's groups. An unknown key or a group that is not an object is refused. A group may be
    // left out, and apply and verify then skip it.
    for (auto member = profile.constBegin(); member != profile.constEnd(); ++member) {
        if (SettingsGroups::informationKeys().contains(member.key()) || CliOutput::stampKeys().contains(member.key()))
            continue;
        if (!groups.contains(member.key()) || !member.value().isObject())
            return QStringLiteral("The profile %1 has no %2 group \"%3\"; its groups are %4.")
                .arg(file, RadarFamilies::name(*named), member.key(), groups.join(QStringLiteral(", ")));
    }
    return QString();
}

QString CliArguments::checkValues() const
{
    // Only groups that are both in the family's list and present in the profile are checked; the
    // first problem found is returned with the file name before it.
    if (command == Command::Apply || command == Command::Verify) {
        const RadarFamily named = profileFamily();
        for (const QString &group : SettingsGroups::of(named)) {
            if (!profile.contains(group))
                continue;
            const QString problem = SettingsGroups::check(named, group, profile.value(group).toObject());
            if (!problem.isEmpty())
                return QStringLiteral("The profile %1: %2").arg(file, problem);
        }
        return QString();
    }
    if (command != Command::Set)
        return QString();
    // While the radar has not said what it is, values that fit one family with
    // the group pass; the run checks them again once it knows.
    QString firstProblem;
    // Families that lack the group are skipped. The first family that accepts the values gives an
    // empty result, even when an earlier family refused them. When none accepts them, the problem
    // from the first family that has the group is returned; with no such family the result is
    // empty.
    for (RadarFamily candidate : family ? QVector<RadarFamily>{*family} : RadarFamilies::all()) {
        if (!SettingsGroups::of(candidate).contains(group))
            continue;
        const QString problem = SettingsGroups::check(candidate, group, values);
        if (problem.isEmpty())
            return QString();
        if (firstProblem.isEmpty())
            firstProblem = problem;
    }
    return firstProblem;
}

RadarFamily CliArguments::profileFamily() const
{
    // Falls back to 24G when the profile names no known family; after a successful loadProfile the
    // family is always named, so the fallback only applies when profile is empty or was not
    // loaded.
    return RadarFamilies::named(profile.value(QStringLiteral("family")).toString()).value_or(RadarFamily::Radar24g);
}
