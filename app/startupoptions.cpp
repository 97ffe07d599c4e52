/*
 * Turns the command line into a StartupOptions value: an optional leading log switch, then named
 * options parsed by QCommandLineParser from one option table. Every rule failure returns at once
 * through failure(), so an Error outcome carries one message. --help is honoured before every
 * check except a parse error. On success the model is the canonical menu name and at most one link
 * is set, with the host and port, path or CAN pair it needs.
 */
#include "startupoptions.h"

#include "hostport.h"
#include "optiontable.h"

#include <QCommandLineParser>
#include <QHostAddress>
#include <QRegularExpression>

namespace {

// The device-model menu entries, in menu order.
const QStringList kModels = {
    QStringLiteral("1000M"),    QStringLiteral("1000M 77G"), QStringLiteral("800M 77G"), QStringLiteral("500M 24G"),
    QStringLiteral("300M 24G"), QStringLiteral("200M 24G"),  QStringLiteral("100M 24G"),
};

// The same table feeds the parser, the help text and the repeated-option check, so an option added
// here appears in all three.
const OptionTable kOptions = {
    {"model", "NAME", "Device model to show, as in the model menu: \"1000M\", \"1000M 77G\", \"800M 77G\", "
                      "\"500M 24G\", \"300M 24G\", \"200M 24G\" or \"100M 24G\"."},
    {"serial", "PATH", "Open this serial port (UART) on the model's form, e.g. /dev/ttyUSB0."},
    {"baud", "N", "Baud rate for --serial, one of the model's list (default: the last one used)."},
    {"tcp", "HOST:PORT", "Connect to a radar as TCP client."},
    {"server", "ADDRESS:PORT", "Open the TCP server on this local IPv4 address."},
    {"can", "PLUGIN:INTERFACE", "Open this CAN interface, e.g. virtualcan:can0 or socketcan:can0."},
    {"plot", nullptr, "Also open the model's height plot window."},
    {"help", nullptr, "Show this help and exit."},
};

QString helpText()
{
    QString text = QStringLiteral("Usage: velmoro [1] [options]\n\n"
                                  "Configures and watches radar height sensors. A first argument beginning\n"
                                  "with 1 writes the diagnostic log ./debug.txt from the start.\n\n"
                                  "Options:\n");
    text += optionsHelp(kOptions);
    text += QStringLiteral("\nExample: velmoro --model \"500M 24G\" --serial /dev/pts/3 --baud 115200\n");
    return text;
}

// The value is built fresh, so nothing parsed before the failure reaches the caller.
StartupOptions failure(const QString &reason)
{
    StartupOptions options;
    options.outcome = StartupOptions::Outcome::Error;
    options.message = reason;
    return options;
}

} // namespace

StartupOptions StartupOptions::parse(const QStringList &arguments)
{
    QStringList rest = arguments;
    bool log = false;
    // The log switch keeps its place in front of the options; "-1" is a value
    // there, not an option.
    static const QRegularExpression negativeNumber(QStringLiteral("^-\\d"));
    // Index 0 is the program name. ["velmoro","10",...] takes "10" as the switch with log on. "-1"
    // matches the digit pattern and is taken with log off. "abc" is also consumed with log off.
    // "--plot" is left for the parser.
    if (rest.size() > 1 && (!rest.at(1).startsWith(QLatin1Char('-')) || negativeNumber.match(rest.at(1)).hasMatch())) {
        log = rest.at(1).startsWith(QLatin1Char('1'));
        rest.removeAt(1);
    }

    QCommandLineParser parser;
    // In this mode "-model" is read as "--model" rather than as a bundle of single-letter options.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    addOptions(parser, kOptions);
    if (!parser.parse(rest))
        return failure(parser.errorText());
    if (parser.isSet(QStringLiteral("help"))) {
        StartupOptions options;
        options.outcome = Outcome::Help;
        options.message = helpText();
        return options;
    }
    // This runs after the help check, so "--help --help" still shows help.
    const QString repeated = repeatedOption(parser, kOptions);
    if (!repeated.isEmpty())
        return failure(repeated);

    StartupOptions options;
    options.log = log;
    if (parser.isSet(QStringLiteral("model"))) {
        // simplified collapses the spacing, so " 500m   24g " becomes "500m 24g". The escaped,
        // case-insensitive pattern must then match a whole list entry. It finds "500M 24G", and
        // that canonical spelling is stored.
        const QString model = parser.value(QStringLiteral("model")).simplified();
        const int index = kModels.indexOf(QRegularExpression(QRegularExpression::escape(model),
                                                             QRegularExpression::CaseInsensitiveOption));
        if (index < 0) {
            return failure(QStringLiteral("Unknown model \"%1\"; choose one of: %2.")
                               .arg(model, kModels.join(QStringLiteral(", "))));
        }
        options.model = kModels.at(index);
    }

    // Each link option bumps this count and overwrites options.link. The last one given wins until
    // the count check below refuses any combination.
    int links = 0;
    if (parser.isSet(QStringLiteral("serial"))) {
        ++links;
        options.link = Link::Serial;
        options.serialPath = parser.value(QStringLiteral("serial"));
        if (options.serialPath.trimmed().isEmpty())
            return failure(QStringLiteral("--serial needs a port path."));
    }
    if (parser.isSet(QStringLiteral("baud"))) {
        // This must follow the --serial check, because it reads options.link to learn whether
        // --serial was given.
        if (options.link != Link::Serial)
            return failure(QStringLiteral("--baud goes with --serial."));
        bool ok = false;
        // With base 10, "9600" passes, while "9600x", "0" and "-5" are refused.
        options.baud = parser.value(QStringLiteral("baud")).toInt(&ok, 10);
        if (!ok || options.baud <= 0)
            return failure(QStringLiteral("Bad baud rate \"%1\".").arg(parser.value(QStringLiteral("baud"))));
    }
    if (parser.isSet(QStringLiteral("tcp"))) {
        ++links;
        options.link = Link::TcpClient;
        if (!splitHostPort(parser.value(QStringLiteral("tcp")), &options.host, &options.port))
            return failure(QStringLiteral("Bad --tcp \"%1\"; expected HOST:PORT with a port from 1 to 65535.")
                               .arg(parser.value(QStringLiteral("tcp"))));
    }
    if (parser.isSet(QStringLiteral("server"))) {
        ++links;
        options.link = Link::TcpServer;
        const QString value = parser.value(QStringLiteral("server"));
        if (!splitHostPort(value, &options.host, &options.port)
            || QHostAddress(options.host).protocol() != QAbstractSocket::IPv4Protocol)
            return failure(QStringLiteral("Bad --server \"%1\"; expected an IPv4 ADDRESS:PORT with a port from 1 to 65535.")
                               .arg(value));
    }
    if (parser.isSet(QStringLiteral("can"))) {
        ++links;
        options.link = Link::Can;
        const QString value = parser.value(QStringLiteral("can"));
        // The value is split at the first colon. "socketcan:can0" gives "socketcan" and "can0",
        // and "a:b:c" gives "a" and "b:c". With no colon, left(-1) keeps the whole text, the
        // interface stays empty and the value is refused. ":can0" is refused for its empty
        // plug-in.
        const int colon = value.indexOf(QLatin1Char(':'));
        options.canPlugin = value.left(colon);
        options.canInterface = colon < 0 ? QString() : value.mid(colon + 1);
        if (options.canPlugin.isEmpty() || options.canInterface.isEmpty())
            return failure(QStringLiteral("Bad --can \"%1\"; expected PLUGIN:INTERFACE.").arg(value));
    }
    if (links > 1)
        return failure(QStringLiteral("Give only one of --serial, --tcp, --server and --can."));
    if (links == 1 && options.model.isEmpty())
        return failure(QStringLiteral("A link option needs --model: the family whose form opens the link."));
    options.showPlot = parser.isSet(QStringLiteral("plot"));
    // The plot flag is read from the parser before this check, so --plot without --model fails
    // even when no link is given.
    if (options.showPlot && options.model.isEmpty())
        return failure(QStringLiteral("--plot needs --model: the family whose height window opens."));
    return options;
}
