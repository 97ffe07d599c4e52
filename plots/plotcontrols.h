#ifndef PLOTCONTROLS_H
#define PLOTCONTROLS_H

class QCustomPlot;
class QSpinBox;

// Helpers shared by the height plot and the echo viewer.
namespace PlotControls {

// Writes an axis bound back into a range spin box, truncated toward zero.
// Bounds beyond the box's limits land on the limit (converting a huge or
// non-finite double to int straight away would be undefined).
void setTruncated(QSpinBox *box, double value);

// Queues one replot for the next event-loop pass, only while the plot is on
// screen: a hidden plot is brought up to date when its window is shown.
void requestReplot(QCustomPlot *plot);

} // namespace PlotControls

#endif // PLOTCONTROLS_H
