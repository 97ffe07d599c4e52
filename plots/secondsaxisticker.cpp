/*
 * Wraps QCPAxisTicker for an axis counted in samples: ranges, steps and ticks are divided by
 * samplesPerSecond before the base ticker sees them.
 */
#include "secondsaxisticker.h"

#include <algorithm>

SecondsAxisTicker::SecondsAxisTicker(int samplesPerSecond)
    : m_samplesPerSecond(samplesPerSecond)
{
}

double SecondsAxisTicker::getTickStep(const QCPRange &range)
{
    const QCPRange seconds(range.lower / m_samplesPerSecond, range.upper / m_samplesPerSecond);
    // The step is chosen in seconds, floored at one second and turned back into samples; e.g. at
    // 20 samples/s a 0.5 s step becomes 20 samples.
    return std::max(1.0, QCPAxisTicker::getTickStep(seconds)) * m_samplesPerSecond;
}

int SecondsAxisTicker::getSubTickCount(double tickStep)
{
    return QCPAxisTicker::getSubTickCount(tickStep / m_samplesPerSecond);
}

QString SecondsAxisTicker::getTickLabel(double tick, const QLocale &locale, QChar formatChar, int precision)
{
    return QCPAxisTicker::getTickLabel(tick / m_samplesPerSecond, locale, formatChar, precision);
}
