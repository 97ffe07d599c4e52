#ifndef HEXNUMBERVALIDATOR_H
#define HEXNUMBERVALIDATOR_H

#include <QValidator>

// Hexadecimal text of a number from 0 to a maximum, in either case. Other
// characters and digits beyond those of the maximum are refused as typed; an
// empty text or a number above the maximum stays in the box but is not
// acceptable, so a write can name it.
class HexNumberValidator : public QValidator
{
    Q_OBJECT

public:
    HexNumberValidator(quint32 maximum, QObject *parent);

    quint32 maximum() const { return max; }

    State validate(QString &input, int &pos) const override;

private:
    quint32 max;
    int maxDigits;
};

#endif // HEXNUMBERVALIDATOR_H
