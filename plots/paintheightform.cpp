#include "paintheightform.h"
#include "ui_paintheightform.h"

#include "heightcsv.h"
#include "minstepaxisticker.h"
#include "secondsaxisticker.h"

#include <QMenu>
#include <QSaveFile>
#include <QShowEvent>

#include <algorithm>
#include <cmath>
#include <limits>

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
    m_controls = PlotControls({plot, ui->spinBoxWindowStart, ui->spinBoxWindowRange, ui->spinBoxHeightStart,
                               ui->spinBoxHeightRange, ui->checkBoxAutoReflash},
                              SamplesPerSecond);

    setUpCurve(m_curves[0], Qt::blue);
    setUpCurve(m_curves[1], Qt::red);
    // No second radar yet: its curve holds gaps, not invented zeros.
    m_curves[1].latest = std::numeric_limits<double>::quiet_NaN();
    setAxisLabels();
    plot->yAxis->setRange(0, 1200);
    // The x range follows the window spin boxes from the start, so the plot
    // shows the 15 s that "X Range" reads rather than 15 samples.
    m_controls.applyXRange();
    // A radar a few metres up would be a flat line on the axis of the fixed
    // 0 .. 1200 m start; fit the axes to the curves until the user says otherwise.
    ui->checkBoxAutoReflash->setChecked(true);
    plot->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);

    s_sampleLimit = static_cast<quint16>(ui->spinBoxStorageLength->value() * SamplesPerSecond);

    plot->yAxis->setTicker(QSharedPointer<QCPAxisTicker>(new MinStepAxisTicker(1.0)));

    m_sampleTimer.setObjectName(QStringLiteral("sampleTimer"));
    connect(&m_sampleTimer, &QTimer::timeout, this, [this] {
        if (isVisible())
            sampleTick();
        else
            catchUp();
    });
    m_sampleTimer.start(HiddenCatchUpIntervalMs);

    QSharedPointer<QCPAxisTicker> timeTicker(new SecondsAxisTicker(SamplesPerSecond));
    timeTicker->setTickCount(TimeTickCount);
    plot->xAxis->setTicker(timeTicker);

    auto *saveMenu = new QMenu(this);
    saveMenu->addActions({ui->actionSavePng, ui->actionSavePdf, ui->actionExportCsv});
    ui->pushButtonSave->setMenu(saveMenu);
    m_clock.start();
}

PaintHeightForm::~PaintHeightForm()
{
    delete ui;
}

quint16 PaintHeightForm::sampleLimit()
{
    return s_sampleLimit;
}

bool PaintHeightForm::samplesByItself() const
{
    return m_sampleTimer.isActive();
}

void PaintHeightForm::takeSample(qint64 at)
{
    for (Curve &curve : m_curves)
        curve.history.put(curve.latest, s_sampleLimit);
    m_sampleTimes.put(double(at), s_sampleLimit);
    m_lastSampleAt = at;
}

void PaintHeightForm::catchUp()
{
    const qint64 since = m_lastSampleAt;
    const qint64 due = (m_clock.elapsed() - since) / SampleIntervalMs;
    // Samples older than the storage time would leave the histories at once.
    const qint64 kept = std::min<qint64>(due, s_sampleLimit);
    for (qint64 sample = due - kept + 1; sample <= due; ++sample)
        takeSample(since + sample * SampleIntervalMs);
}

void PaintHeightForm::catchUpWhileHidden()
{
    if (samplesByItself() && !isVisible())
        catchUp();
}

void PaintHeightForm::sampleTick()
{
    takeSample(m_clock.elapsed());
    if (!isVisible())
        return;
    showCurves();
    if (m_controls.autoScale())
        autoScale();
}

void PaintHeightForm::retranslate()
{
    ui->retranslateUi(this);
    setAxisLabels();
    PlotControls::requestReplot(ui->widget);
}

void PaintHeightForm::setExportPrompts(const PlotExport::Prompts &prompts)
{
    m_prompts = prompts;
}

bool PaintHeightForm::exportCsv(const QString &fileName) const
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    file.write(HeightCsv::header());
    // Sample times are monotonic; the wall clock of now dates them.
    const QDateTime wallNow = QDateTime::currentDateTime();
    const qint64 now = m_clock.elapsed();
    const qint64 first = m_sampleTimes.isEmpty() ? 0 : qint64(m_sampleTimes.at(0));
    for (int i = 0; i < m_sampleTimes.size(); ++i) {
        const qint64 taken = qint64(m_sampleTimes.at(i));
        const QDateTime when = wallNow.addMSecs(taken - now);
        for (int curve = 0; curve < int(m_curves.size()); ++curve) {
            const double height = m_curves[size_t(curve)].history.at(i);
            if (!std::isnan(height))
                file.write(HeightCsv::row(when, taken - first, height, std::nullopt, curve + 1));
        }
    }
    return file.commit();
}

// The samples due before a height arrived hold the height before it.
void PaintHeightForm::dataReceived(double val)
{
    catchUpWhileHidden();
    m_curves[0].latest = val;
}

void PaintHeightForm::dataReceived2(double val)
{
    catchUpWhileHidden();
    m_curves[1].latest = val;
}

void PaintHeightForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (samplesByItself()) {
        catchUp();
        m_sampleTimer.start(SampleIntervalMs);
    }
    showCurves();
    if (m_controls.autoScale())
        autoScale();
}

void PaintHeightForm::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (samplesByItself())
        m_sampleTimer.start(HiddenCatchUpIntervalMs);
}

void PaintHeightForm::on_spinBoxHeightStart_valueChanged(int)
{
    m_controls.applyYRange();
}

void PaintHeightForm::on_spinBoxHeightRange_valueChanged(int)
{
    m_controls.applyYRange();
}

void PaintHeightForm::on_spinBoxStorageLength_valueChanged(int arg1)
{
    s_sampleLimit = static_cast<quint16>(arg1 * SamplesPerSecond);
}

void PaintHeightForm::on_spinBoxWindowRange_valueChanged(int)
{
    m_controls.applyXRange();
}

void PaintHeightForm::on_spinBoxWindowStart_valueChanged(int)
{
    m_controls.applyXRange();
}

void PaintHeightForm::on_actionSavePng_triggered()
{
    saveImageAs(QStringLiteral(".png"));
}

void PaintHeightForm::on_actionSavePdf_triggered()
{
    saveImageAs(QStringLiteral(".pdf"));
}

void PaintHeightForm::on_actionExportCsv_triggered()
{
    PlotExport::saveAs(m_prompts, this, tr("导出数据"), QStringLiteral("Height"), QStringLiteral(".csv"),
                       [this](const QString &fileName) { return exportCsv(fileName); });
}

void PaintHeightForm::saveImageAs(const QString &suffix)
{
    PlotExport::saveAs(m_prompts, this, tr("保存图片"), QStringLiteral("Height"), suffix,
                       [this](const QString &fileName) { return PlotExport::saveImage({ui->widget}, fileName); });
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
        if (curve.history.isEmpty() || std::isnan(curve.history.last()))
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

// Fits the plot to both curves (curve 1 once a second radar has sent a height)
// and writes the fitted ranges into the spin boxes; their slots then run for
// every value that changes.
void PaintHeightForm::autoScale()
{
    QCustomPlot *plot = ui->widget;
    double top = m_curves[0].history.max();
    if (!std::isnan(m_curves[1].latest))
        top = std::max(top, m_curves[1].history.max());
    plot->yAxis->setRange(0, top + 1);
    plot->xAxis->setRange(0, m_curves[0].history.size());
    m_controls.showFittedRanges();
}
