/*
 * Keeps a spin box that holds more than it accepts: from -1 up to an all-nines number one digit
 * longer than the accepted maximum. Typed out-of-range numbers therefore stay in the box. -1 and
 * empty text map to each other both ways, and stepping clamps into the accepted range.
 */
#include "rangespinbox.h"

namespace {
constexpr int kEmpty = -1;
// Nine digits always fit an int.
constexpr int kMostDigits = 9;
}

RangeSpinBox::RangeSpinBox(QWidget *parent)
    : QSpinBox(parent)
{
    applyRange();
}

void RangeSpinBox::setAcceptedMinimum(int minimum)
{
    acceptedMin = qMax(0, minimum);
    // Keeping minimum at most maximum is what qBound in applyRange needs; e.g. minimum 150 with
    // maximum 99 lifts the maximum to 150.
    acceptedMax = qMax(acceptedMax, acceptedMin);
    applyRange();
}

void RangeSpinBox::setAcceptedMaximum(int maximum)
{
    acceptedMax = qMax(0, maximum);
    acceptedMin = qMin(acceptedMin, acceptedMax);
    applyRange();
}

void RangeSpinBox::applyRange()
{
    // Example: maximum 99 gives 2 + 1 = 3 digits, so the loop builds 999 and the box holds -1 to
    // 999.
    maxDigits = qMin(int(QString::number(acceptedMax).size()) + 1, kMostDigits);
    int holdable = 9;
    for (int digit = 1; digit < maxDigits; ++digit)
        holdable = holdable * 10 + 9;
    setRange(kEmpty, holdable);
    setValue(qBound(acceptedMin, value(), acceptedMax));
}

bool RangeSpinBox::holdsAcceptedValue() const
{
    return value() >= acceptedMin && value() <= acceptedMax;
}

void RangeSpinBox::stepBy(int steps)
{
    // From empty any step lands on the minimum; e.g. 500 with maximum 99 steps down to 99, not
    // 499.
    setValue(isEmpty() ? acceptedMin : qBound(acceptedMin, value() + steps * singleStep(), acceptedMax));
    selectAll();
}

QAbstractSpinBox::StepEnabled RangeSpinBox::stepEnabled() const
{
    if (isReadOnly())
        return StepNone;
    if (isEmpty())
        return StepUpEnabled | StepDownEnabled;
    StepEnabled enabled = StepNone;
    if (value() < acceptedMax)
        enabled |= StepUpEnabled;
    if (value() > acceptedMin)
        enabled |= StepDownEnabled;
    return enabled;
}

QValidator::State RangeSpinBox::validate(QString &input, int &) const
{
    // Only digits pass, with no sign; the empty string passes too and reads as -1.
    if (input.size() > maxDigits)
        return QValidator::Invalid;
    for (const QChar character : input) {
        if (character < QLatin1Char('0') || character > QLatin1Char('9'))
            return QValidator::Invalid;
    }
    return QValidator::Acceptable;
}

int RangeSpinBox::valueFromText(const QString &text) const
{
    return text.isEmpty() ? kEmpty : text.toInt();
}

QString RangeSpinBox::textFromValue(int value) const
{
    return value == kEmpty ? QString() : QString::number(value);
}
