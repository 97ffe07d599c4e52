#ifndef UTF8LIMITVALIDATOR_H
#define UTF8LIMITVALIDATOR_H

#include <QValidator>

// Text that takes at most a number of bytes in UTF-8, as the radar stores it:
// an edit that would need more is refused, so nothing is cut off on the way to
// the radar. A longer text set by the program stays but is not acceptable.
class Utf8LimitValidator : public QValidator
{
    Q_OBJECT

public:
    Utf8LimitValidator(int maxBytes, QObject *parent);

    int maxBytes() const { return limit; }
    // The bytes that text leaves free; negative when it is too long.
    int bytesLeft(const QString &text) const { return limit - int(text.toUtf8().size()); }

    State validate(QString &input, int &pos) const override;

private:
    int limit;
};

#endif // UTF8LIMITVALIDATOR_H
