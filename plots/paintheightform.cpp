#include "paintheightform.h"
#include "ui_paintheightform.h"

#include "minstepaxisticker.h"
#include "plotcontrols.h"
#include "secondsaxisticker.h"

#include <QShowEvent>

namespace {

// Ticks the x axis aims for: one a second in the 15 s window the form opens with.
constexpr int TimeTickCount = 15;

// Distance between the first two ticks of the axis's last layout, 0 when it
// had fewer than two.
double tickSpacing(const QCPAxis *axis)
{
    const QVector<double> ticks = axis->tickVector();
    return ticks.size() >= 2 ? ticks.at(1) - ticks.at(0) : 0.0;
}

} // namespace

quint16 PaintHeightForm::s_sampleLimit = 0;

PaintHeightForm::PaintHeightForm(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::PaintHeightForm)
    , m_sampleTimer(this)
{
    ui->setupUi(this);
    QCustomPlot *plot = ui->widget;

    setUpCurve(m_curves[0], Qt::blue);
    setUpCurve(m_curves[1], Qt::red);
    setAxisLabels();
    plot->yAxis->setRange(0, 1200);
    // The x range follows the window spin boxes from the start, so the plot
    // shows the 15 s that "X Range" reads rather than 15 samples.
    setXRange(ui->spinBoxWindowStart->value(), ui->spinBoxWindowRange->value());
    plot->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);

    s_sampleLimit = static_cast<quint16>(ui->spinBoxStorageLength->value() * SamplesPerSecond);

    plot->yAxis->setTicker(QSharedPointer<QCPAxisTicker>(new MinStepAxisTicker(1.0)));

    m_sampleTimer.setObjectName(QStringLiteral("sampleTimer"));
    connect(&m_sampleTimer, &QTimer::timeout, this, &PaintHeightForm::sampleTick);
    m_sampleTimer.start(SampleIntervalMs);

    QSharedPointer<QCPAxisTicker> timeTicker(new SecondsAxisTicker(SamplesPerSecond));
    timeTicker->setTickCount(TimeTickCount);
    plot->xAxis->setTicker(timeTicker);
}

PaintHeightForm::~PaintHeightForm()
{
    delete ui;
}

quint16 PaintHeightForm::sampleLimit()
{
    return s_sampleLimit;
}

void PaintHeightForm::sampleTick()
{
    for (Curve &curve : m_curves)
        curve.history.put(curve.latest, s_sampleLimit);
    if (isVisible())
        showCurves();
    if (ui->checkBoxAutoReflash->isChecked())
        autoScale();
}

void PaintHeightForm::retranslate()
{
    ui->retranslateUi(this);
    setAxisLabels();
    PlotControls::requestReplot(ui->widget);
}

void PaintHeightForm::dataReceived(double val)
{
    m_curves[0].latest = val;
}

void PaintHeightForm::dataReceived2(double val)
{
    m_curves[1].latest = val;
}

void PaintHeightForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    showCurves();
}

void PaintHeightForm::on_spinBoxHeightStart_valueChanged(int arg1)
{
    setYRange(arg1, ui->spinBoxHeightRange->value());
}

void PaintHeightForm::on_spinBoxHeightRange_valueChanged(int arg1)
{
    setYRange(ui->spinBoxHeightStart->value(), arg1);
}

void PaintHeightForm::on_spinBoxStorageLength_valueChanged(int arg1)
{
    s_sampleLimit = static_cast<quint16>(arg1 * SamplesPerSecond);
}

void PaintHeightForm::on_spinBoxWindowRange_valueChanged(int arg1)
{
    setXRange(ui->spinBoxWindowStart->value(), arg1);
}

void PaintHeightForm::on_spinBoxWindowStart_valueChanged(int arg1)
{
    setXRange(arg1, ui->spinBoxWindowRange->value());
}

void PaintHeightForm::setUpCurve(Curve &curve, Qt::GlobalColor color)
{
    QCustomPlot *plot = ui->widget;
    curve.graph = plot->addGraph();
    curve.graph->setPen(QPen(color));
    curve.graph->setAdaptiveSampling(true);

    // The label stays hidden until its curve has a point to stand beside.
    curve.label = new QCPItemText(plot);
    curve.label->setVisible(false);
    curve.label->setFont(QFont(QStringLiteral("Arial"), 8, QFont::Bold));
    curve.label->setColor(color);
    curve.label->setBrush(QBrush(Qt::white));
    curve.label->setPen(QPen(QColor(color), 1));
    curve.label->setPadding(QMargins(5, 5, 5, 5));
    curve.label->position->setType(QCPItemPosition::ptPlotCoords);
}

void PaintHeightForm::setAxisLabels()
{
    ui->widget->xAxis->setLabel(tr("时间(s)"));
    ui->widget->yAxis->setLabel(tr("高度(m)"));
}

void PaintHeightForm::setXRange(int startSeconds, int rangeSeconds)
{
    const double start = startSeconds * SamplesPerSecond;
    ui->widget->xAxis->setRange(start, start + rangeSeconds * SamplesPerSecond);
    PlotControls::requestReplot(ui->widget);
}

void PaintHeightForm::setYRange(int start, int range)
{
    ui->widget->yAxis->setRange(start, start + range);
    PlotControls::requestReplot(ui->widget);
}

// Hands the histories to the graphs and puts each value label beside the end
// of its curve: a fifth of an x tick to the left and half a y tick below the
// last point, or half a y tick above it where below would leave the axis.
void PaintHeightForm::showCurves()
{
    QCustomPlot *plot = ui->widget;
    const double xSpacing = tickSpacing(plot->xAxis);
    const double ySpacing = tickSpacing(plot->yAxis);
    for (Curve &curve : m_curves) {
        curve.history.writeTo(*curve.graph->data());
        if (curve.history.isEmpty())
            continue;
        const double key = curve.history.size() - 1;
        const double value = curve.history.last();
        double y = value - ySpacing * 0.5;
        if (y < 0)
            y = value + ySpacing * 0.5;
        curve.label->position->setCoords(key - xSpacing / 5, y);
        curve.label->setText(QString::number(value, 'f', 3));
        curve.label->setVisible(true);
    }
    plot->replot(QCustomPlot::rpQueuedReplot);
}

// Fits the plot to curve 0 and writes the fitted ranges into the spin boxes;
// their slots then run for every value that changes.
void PaintHeightForm::autoScale()
{
    QCustomPlot *plot = ui->widget;
    const BoundedHistory &history = m_curves[0].history;
    plot->yAxis->setRange(0, history.max() + 1);
    plot->xAxis->setRange(0, history.size());
    const QCPRange y = plot->yAxis->range();
    const QCPRange x = plot->xAxis->range();
    PlotControls::setTruncated(ui->spinBoxHeightRange, y.upper);
    PlotControls::setTruncated(ui->spinBoxHeightStart, y.lower);
    PlotControls::setTruncated(ui->spinBoxWindowRange, x.upper / SamplesPerSecond);
    PlotControls::setTruncated(ui->spinBoxWindowStart, x.lower / SamplesPerSecond);
}
