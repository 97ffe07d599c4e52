/*
 * Accepts text only while its UTF-8 size fits the limit; the cursor position plays no part.
 */
#include "utf8limitvalidator.h"

Utf8LimitValidator::Utf8LimitValidator(int maxBytes, QObject *parent)
    : QValidator(parent)
    , limit(maxBytes)
{
}

QValidator::State Utf8LimitValidator::validate(QString &input, int &) const
{
    return bytesLeft(input) >= 0 ? Acceptable : Invalid;
}
