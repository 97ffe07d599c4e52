#ifndef OPTIONTABLE_H
#define OPTIONTABLE_H

#include <QString>
#include <QVector>

class QCommandLineParser;

// The long options of one of Velmoro's programs as a table, from which the
// parser, the check for repeated values and the --help lines are all made.
struct OptionEntry
{
    const char *name;
    const char *valueName; // nullptr for a switch
    const char *description;
};
using OptionTable = QVector<OptionEntry>;

// Adds every option to parser; "help" also answers to -h.
void addOptions(QCommandLineParser &parser, const OptionTable &options);
// The reason to refuse a command line that gives a value option twice, or empty.
QString repeatedOption(const QCommandLineParser &parser, const OptionTable &options);
// One "  --name VALUE   description" line per option.
QString optionsHelp(const OptionTable &options);

#endif // OPTIONTABLE_H
