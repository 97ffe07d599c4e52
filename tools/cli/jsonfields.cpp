/*
 * Validates the fields of one JSON group and copies each valid value onto the caller's variable.
 * Every take method first records its name through has(), present or not, so error() can later
 * name any key that no take call asked for. fail() keeps only the first problem, and a field that
 * fails leaves its variable unchanged. All take calls must come before error() is read.
 */
#include "jsonfields.h"

#include "clioutput.h"

#include <cmath>
#include <optional>

JsonFields::JsonFields(const QJsonObject &object, const QString &group)
    : object(object)
    , group(group)
{
}

// The name is recorded even when absent. An absent field is simply left alone; only keys nobody
// asked for are unknown.
bool JsonFields::has(const QString &name)
{
    taken.insert(name);
    return object.contains(name);
}

void JsonFields::fail(const QString &reason)
{
    // Later problems are dropped, so the caller sees the earliest one in the order of the take
    // calls.
    if (firstError.isEmpty())
        firstError = reason;
}

void JsonFields::takeNumber(const QString &name, int min, int max, int &value)
{
    if (!has(name))
        return;
    const QJsonValue field = object.value(name);
    // The NaN default makes a non-number fail every comparison, and isDouble() rejects text such
    // as "5". A value of 5.5 fails the floor test. The range is tested before the int cast.
    const double number = field.toDouble(std::nan(""));
    if (!field.isDouble() || number != std::floor(number) || number < min || number > max) {
        fail(QStringLiteral("%1 must be a whole number from %2 to %3.").arg(name).arg(min).arg(max));
        return;
    }
    value = int(number);
}

void JsonFields::takeFlag(const QString &name, bool &value)
{
    if (!has(name))
        return;
    if (!object.value(name).isBool()) {
        fail(QStringLiteral("%1 must be true or false.").arg(name));
        return;
    }
    value = object.value(name).toBool();
}

void JsonFields::takeText(const QString &name, int maxBytes, QString &value)
{
    if (!has(name))
        return;
    const QJsonValue field = object.value(name);
    // The radar's field ends at its first zero byte: a NUL would cut the text.
    if (!field.isString() || field.toString().toUtf8().size() > maxBytes || field.toString().contains(QChar(0))) {
        fail(QStringLiteral("%1 must be a text of at most %2 bytes of UTF-8 without NUL.").arg(name).arg(maxBytes));
        return;
    }
    value = field.toString();
}

void JsonFields::takeHex(const QString &name, quint32 max, quint32 &value)
{
    if (!has(name))
        return;
    const QString text = object.value(name).toString();
    bool ok = false;
    // Base 16 turns "1F" into 31. A non-string gives empty text, which parsing rejects, and a
    // number above max fails as well.
    const qulonglong number = text.toULongLong(&ok, 16);
    if (!object.value(name).isString() || !ok || number > max) {
        fail(QStringLiteral("%1 must be hexadecimal text up to %2.").arg(name, QString::number(max, 16).toUpper()));
        return;
    }
    value = quint32(number);
}

void JsonFields::takeChoice(const QString &name, const QStringList &texts, int &index)
{
    // Plain choices use each text's position as its code: texts A, B, C take codes 0, 1, 2 under
    // name + "Index".
    QList<int> codes;
    for (int i = 0; i < texts.size(); ++i)
        codes.append(i);
    takeListValue(name, name + QStringLiteral("Index"), texts, codes, index);
}

void JsonFields::takeCodedChoice(const QString &name, const QStringList &texts, const QList<int> &codes, int &code)
{
    takeListValue(name, name + QStringLiteral("Code"), texts, codes, code);
}

void JsonFields::takeListValue(const QString &name, const QString &codeName, const QStringList &texts,
                               const QList<int> &codes, int &code)
{
    std::optional<int> byText;
    std::optional<int> byCode;
    if (has(name)) {
        // A list of numbers (the baud rates) takes its values as numbers too.
        const QJsonValue field = object.value(name);
        const double number = field.toDouble(std::nan(""));
        // A whole JSON number becomes its decimal text, so 9600 matches a list entry "9600". The
        // 1e15 bound keeps the value inside qint64 before the cast.
        const bool wholeNumber = field.isDouble() && number == std::floor(number) && std::abs(number) < 1e15;
        const QString text = wholeNumber ? QString::number(qint64(number)) : field.toString();
        // Booleans, objects, arrays and null never match any entry.
        const int position = field.isString() || field.isDouble() ? texts.indexOf(text) : -1;
        if (position < 0) {
            fail(QStringLiteral("%1 must be one of %2.").arg(name, texts.join(QStringLiteral(", "))));
            return;
        }
        // The text's position is turned into its code, so the two keys are compared as codes.
        byText = codes.at(position);
    }
    if (has(codeName)) {
        const QJsonValue field = object.value(codeName);
        const double number = field.toDouble(std::nan(""));
        // Tested whole and small before it becomes an int: 1e300 has no int.
        if (!field.isDouble() || number != std::floor(number) || std::abs(number) > 65535
            || !codes.contains(int(number))) {
            // The message lists the allowed codes, for example "modeIndex must be one of 0, 1, 2."
            QStringList allowed;
            for (int allowedCode : codes)
                allowed.append(QString::number(allowedCode));
            fail(QStringLiteral("%1 must be one of %2.").arg(codeName, allowed.join(QStringLiteral(", "))));
            return;
        }
        byCode = int(number);
    }
    // When both keys are given they must agree. Text B with index 1 passes; text B with index 2
    // fails and leaves the variable unchanged.
    if (byText && byCode && *byText != *byCode) {
        fail(QStringLiteral("%1 and %2 disagree.").arg(name, codeName));
        return;
    }
    // With neither key present, the variable keeps its value.
    if (byText)
        code = *byText;
    else if (byCode)
        code = *byCode;
}

QString JsonFields::error() const
{
    // An unknown key is reported before any validation error, and only the first one in the
    // object's key order.
    for (auto field = object.constBegin(); field != object.constEnd(); ++field) {
        // The stamp of a printed result comes back with it.
        if (!taken.contains(field.key()) && !CliOutput::stampKeys().contains(field.key()))
            return QStringLiteral("The group %1 has no field \"%2\".").arg(group, field.key());
    }
    return firstError;
}
