#ifndef RANGESPINBOX_H
#define RANGESPINBOX_H

#include <QSpinBox>

// A spin box for a number the radar takes only within a range. A plain
// QSpinBox puts its last value back when the focus leaves a number outside its
// range or an emptied box, and refuses digits beyond its maximum, so a write
// sent a value the user never chose. This box keeps what is typed, so that a
// write can refuse it by name (FieldCheck); values the program sets are shown
// as they are, also outside the range. The arrows and the wheel step within it.
//
// The accepted range comes from the form description (acceptedMinimum and
// acceptedMaximum). minimum() and maximum() only bound what the box holds:
// one digit more than the accepted maximum, and -1, which is the empty box.
class RangeSpinBox : public QSpinBox
{
    Q_OBJECT
    Q_PROPERTY(int acceptedMinimum READ acceptedMinimum WRITE setAcceptedMinimum)
    Q_PROPERTY(int acceptedMaximum READ acceptedMaximum WRITE setAcceptedMaximum)

public:
    explicit RangeSpinBox(QWidget *parent = nullptr);

    int acceptedMinimum() const { return acceptedMin; }
    int acceptedMaximum() const { return acceptedMax; }
    // Like QSpinBox's own range, setting it brings the value into it.
    void setAcceptedMinimum(int minimum);
    void setAcceptedMaximum(int maximum);

    bool isEmpty() const { return value() < 0; }
    // A number within the accepted range.
    bool holdsAcceptedValue() const;

    void stepBy(int steps) override;

protected:
    QValidator::State validate(QString &input, int &pos) const override;
    int valueFromText(const QString &text) const override;
    QString textFromValue(int value) const override;
    StepEnabled stepEnabled() const override;

private:
    void applyRange();

    int acceptedMin = 0;
    int acceptedMax = 99;
    int maxDigits = 3;
};

#endif // RANGESPINBOX_H
