/*
 * Checks typed text as a hexadecimal number no larger than a maximum, and refuses outright any
 * text with other characters or more digits than the maximum has.
 */
#include "hexnumbervalidator.h"

#include <algorithm>

namespace {
bool isHexDigit(QChar character)
{
    return (character >= QLatin1Char('0') && character <= QLatin1Char('9'))
        || (character >= QLatin1Char('a') && character <= QLatin1Char('f'))
        || (character >= QLatin1Char('A') && character <= QLatin1Char('F'));
}
}

HexNumberValidator::HexNumberValidator(quint32 maximum, QObject *parent)
    : QValidator(parent)
    , max(maximum)
    , maxDigits(QString::number(maximum, 16).size())
{
}

QValidator::State HexNumberValidator::validate(QString &input, int &) const
{
    if (input.size() > maxDigits || !std::all_of(input.cbegin(), input.cend(), isHexDigit))
        return Invalid;
    if (input.isEmpty())
        return Intermediate;
    // With maximum 0x1FFFFFFF (8 digits), "20000000" passes the length check but parses above the
    // maximum, so it stays in the box as Intermediate.
    return input.toUInt(nullptr, 16) <= max ? Acceptable : Intermediate;
}
