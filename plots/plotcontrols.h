#ifndef PLOTCONTROLS_H
#define PLOTCONTROLS_H

class QCheckBox;
class QCustomPlot;
class QSpinBox;

// The row of range controls under a plot: X start / X range and Y start /
// Y range spin boxes that set the axis ranges, and an auto-scale check box.
// Each axis range is "start .. start + range" of its two boxes; the x boxes
// count in units of xUnit axis steps (the height plot's x axis counts 20
// samples a second, its boxes seconds).
class PlotControls
{
public:
    struct Widgets
    {
        QCustomPlot *plot = nullptr;
        QSpinBox *xStart = nullptr;
        QSpinBox *xRange = nullptr;
        QSpinBox *yStart = nullptr;
        QSpinBox *yRange = nullptr;
        QCheckBox *autoScale = nullptr;
    };

    PlotControls() = default;
    PlotControls(const Widgets &widgets, double xUnit);

    QCustomPlot *plot() const { return m_widgets.plot; }
    bool autoScale() const;

    // Set an axis from its two boxes and queue a replot.
    void applyXRange() const;
    void applyYRange() const;

    // Writes the fitted axes back into the boxes, in the order Y range = upper
    // y bound, Y start = lower y bound, X range = upper x bound, X start = lower
    // x bound; the boxes' slots then apply each value that changed.
    void showFittedRanges() const;

    // Shows the axes' ranges in the boxes (start = lower bound, range = width)
    // without applying them again, after the user dragged or zoomed the plot
    // or auto scaling fitted it.
    void showAxisRanges() const;

    // Writes an axis bound back into a range spin box, truncated toward zero.
    // Bounds beyond the box's limits land on the limit (converting a huge or
    // non-finite double to int straight away would be undefined).
    static void setTruncated(QSpinBox *box, double value);

    // Queues one replot for the next event-loop pass, only while the plot is on
    // screen: a hidden plot is brought up to date when its window is shown.
    static void requestReplot(QCustomPlot *plot);

private:
    Widgets m_widgets;
    double m_xUnit = 1.0;
};

#endif // PLOTCONTROLS_H
