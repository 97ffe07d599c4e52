/*
 * Raises the step QCPAxisTicker would choose to at least the minimum.
 */
#include "minstepaxisticker.h"

#include <algorithm>

MinStepAxisTicker::MinStepAxisTicker(double minStep)
    : m_minStep(minStep)
{
}

double MinStepAxisTicker::getTickStep(const QCPRange &range)
{
    return std::max(m_minStep, QCPAxisTicker::getTickStep(range));
}
