/*
 * Keeps a plot's axis ranges and its row of spin boxes in step in both directions. applyXRange and
 * applyYRange read the boxes into the axes and queue a replot. showFittedRanges writes the axes
 * back with the boxes' signals live, so their slots apply each changed value again. showAxisRanges
 * writes them back with those signals blocked. setTruncated turns every written bound into a box
 * value.
 */
#include "plotcontrols.h"

#include <qcustomplot.h>

#include <QCheckBox>
#include <QSignalBlocker>
#include <QSpinBox>

#include <cmath>

PlotControls::PlotControls(const Widgets &widgets, double xUnit)
    : m_widgets(widgets)
    , m_xUnit(xUnit)
{
}

bool PlotControls::autoScale() const
{
    return m_widgets.autoScale->isChecked();
}

void PlotControls::applyXRange() const
{
    // The x boxes count in xUnit steps: with xUnit 20, start 3 and range 10, the axis runs 60 ..
    // 260.
    const double start = m_widgets.xStart->value() * m_xUnit;
    m_widgets.plot->xAxis->setRange(start, start + m_widgets.xRange->value() * m_xUnit);
    requestReplot(m_widgets.plot);
}

void PlotControls::applyYRange() const
{
    const double start = m_widgets.yStart->value();
    m_widgets.plot->yAxis->setRange(start, start + m_widgets.yRange->value());
    requestReplot(m_widgets.plot);
}

void PlotControls::showFittedRanges() const
{
    const QCPRange y = m_widgets.plot->yAxis->range();
    const QCPRange x = m_widgets.plot->xAxis->range();
    setTruncated(m_widgets.yRange, y.upper);
    setTruncated(m_widgets.yStart, y.lower);
    setTruncated(m_widgets.xRange, x.upper / m_xUnit);
    setTruncated(m_widgets.xStart, x.lower / m_xUnit);
}

void PlotControls::showAxisRanges() const
{
    // The blockers keep the boxes' slots from applying the truncated values back to the axes,
    // which would move a dragged or fitted range. They lift when the method returns.
    const QSignalBlocker blockXStart(m_widgets.xStart);
    const QSignalBlocker blockXRange(m_widgets.xRange);
    const QSignalBlocker blockYStart(m_widgets.yStart);
    const QSignalBlocker blockYRange(m_widgets.yRange);
    const QCPRange y = m_widgets.plot->yAxis->range();
    const QCPRange x = m_widgets.plot->xAxis->range();
    setTruncated(m_widgets.yStart, y.lower);
    setTruncated(m_widgets.yRange, y.size());
    setTruncated(m_widgets.xStart, x.lower / m_xUnit);
    setTruncated(m_widgets.xRange, x.size() / m_xUnit);
}

void PlotControls::setTruncated(QSpinBox *box, double value)
{
    // A NaN bound leaves the box at its value.
    if (std::isnan(value))
        return;
    // Truncation comes before clamping, so the double is in int range when it is cast: on a 0 ..
    // 100 box, -3.7 gives -3, then 0.
    const double bounded = qBound(double(box->minimum()), std::trunc(value), double(box->maximum()));
    box->setValue(static_cast<int>(bounded));
}

void PlotControls::requestReplot(QCustomPlot *plot)
{
    if (plot->isVisible())
        plot->replot(QCustomPlot::rpQueuedReplot);
}
