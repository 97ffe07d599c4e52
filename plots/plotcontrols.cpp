#include "plotcontrols.h"

#include <qcustomplot.h>

#include <QSpinBox>

#include <cmath>

namespace PlotControls {

void setTruncated(QSpinBox *box, double value)
{
    if (std::isnan(value))
        return;
    const double bounded = qBound(double(box->minimum()), std::trunc(value), double(box->maximum()));
    box->setValue(static_cast<int>(bounded));
}

void requestReplot(QCustomPlot *plot)
{
    if (plot->isVisible())
        plot->replot(QCustomPlot::rpQueuedReplot);
}

} // namespace PlotControls
