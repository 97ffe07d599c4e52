/*
 * Turns an OptionTable into parser options, a repeated-value check and help text. Each walks the
 * table in order, so the parser and the help list the options alike.
 */
#include "optiontable.h"

#include <QCommandLineParser>

void addOptions(QCommandLineParser &parser, const OptionTable &options)
{
    for (const OptionEntry &entry : options) {
        QStringList names{QLatin1String(entry.name)};
        // Only the option named help gets the short alias, and -h comes first among its names.
        if (names.first() == QLatin1String("help"))
            names.prepend(QStringLiteral("h"));
        QCommandLineOption option(names, QLatin1String(entry.description));
        if (entry.valueName)
            option.setValueName(QLatin1String(entry.valueName));
        parser.addOption(option);
    }
}

QString repeatedOption(const QCommandLineParser &parser, const OptionTable &options)
{
    for (const OptionEntry &entry : options) {
        // Switches are skipped: only entries with a value name can carry a value twice.
        if (entry.valueName && parser.values(QLatin1String(entry.name)).size() > 1)
            return QStringLiteral("--%1 is given more than once.").arg(QLatin1String(entry.name));
    }
    return QString();
}

QString optionsHelp(const OptionTable &options)
{
    QString text;
    for (const OptionEntry &entry : options) {
        QString left = QStringLiteral("  --") + QLatin1String(entry.name);
        if (entry.valueName)
            left += QLatin1Char(' ') + QLatin1String(entry.valueName);
        // Pads the name column to 28 characters. leftJustified does not cut a longer column, so
        // its description follows after a single space.
        text += left.leftJustified(28) + QLatin1Char(' ') + QLatin1String(entry.description) + QLatin1Char('\n');
    }
    return text;
}
