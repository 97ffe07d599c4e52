#include "paintheightform.h"
#include "ui_paintheightform.h"

#include "heightcsv.h"
#include "minstepaxisticker.h"
#include "secondsaxisticker.h"
#include "serverroster.h"

#include <QMenu>
#include <QSaveFile>
#include <QShowEvent>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Ticks the x axis aims for: one a second in the 15 s window the form opens with.
constexpr int TimeTickCount = 15;

// Curve 0 is blue and curve 1 red; the radars after them take these in turn.
const QColor kFurtherColours[] = {Qt::darkGreen, Qt::magenta,  Qt::darkCyan,    QColor(255, 140, 0), Qt::darkYellow,
                                  Qt::black,     Qt::darkRed,  Qt::darkMagenta, Qt::gray,            Qt::darkBlue};
constexpr int kFurtherColourCount = int(sizeof kFurtherColours / sizeof kFurtherColours[0]);
// Curve 0, curve 1 and a curve for each of the ten device digits.
constexpr size_t kMostCurves = 12;

constexpr double kGap = std::numeric_limits<double>::quiet_NaN();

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

    m_curves.reserve(kMostCurves);
    addCurve();
    addCurve();
    plot->legend->setFont(QFont(QStringLiteral("Arial"), 8));
    // The curves end on the right with their value labels; the legend keeps clear of them.
    plot->axisRect()->insetLayout()->setInsetAlignment(0, Qt::AlignTop | Qt::AlignLeft);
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

double PaintHeightForm::sampleOf(const Curve &curve, qint64 at)
{
    if (curve.latestAt >= 0 && at - curve.latestAt > GapAfterMs)
        return kGap;
    return curve.latest;
}

void PaintHeightForm::takeSample(qint64 at)
{
    for (Curve &curve : m_curves)
        curve.history.put(sampleOf(curve, at), s_sampleLimit);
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
    // Receive times are monotonic; the wall clock of now dates them.
    const QDateTime wallNow = QDateTime::currentDateTime();
    const qint64 now = m_clock.elapsed();
    // Heights drop out of the ring only as others come: a radar that fell
    // silent leaves older ones behind, which the curves no longer hold either.
    int first = 0;
    while (first < m_received.size() && now - m_received.at(first).atMs > retentionMs())
        ++first;
    const qint64 start = first < m_received.size() ? m_received.at(first).atMs : 0;
    for (int i = first; i < m_received.size(); ++i) {
        const ReceivedHeights::Height &height = m_received.at(i);
        file.write(HeightCsv::row(wallNow.addMSecs(height.atMs - now), height.atMs - start, height.metres,
                                  height.validity >= 0 ? std::optional<int>(height.validity) : std::nullopt,
                                  height.channel,
                                  height.device >= 0 ? std::optional<int>(height.device) : std::nullopt));
    }
    return file.commit();
}

void PaintHeightForm::dataReceived(double val, std::optional<int> validity)
{
    receive(0, val, validity);
}

void PaintHeightForm::dataReceived2(double val, std::optional<int> validity)
{
    receive(1, val, validity);
}

void PaintHeightForm::dataReceivedFrom(int device, double val, std::optional<int> validity)
{
    receive(curveIndexOf(device), val, validity);
}

// The samples due before a height arrived hold the height before it.
void PaintHeightForm::receive(size_t index, double val, std::optional<int> validity)
{
    catchUpWhileHidden();
    Curve &curve = m_curves[index];
    curve.latest = val;
    curve.latestAt = m_clock.elapsed();
    ReceivedHeights::Height height;
    height.atMs = curve.latestAt;
    height.metres = val;
    height.validity = validity ? qint16(*validity) : qint16(-1);
    height.channel = index == 0 ? 1 : 2;
    height.device = qint8(curve.device);
    m_received.add(height, retentionMs());
}

qint64 PaintHeightForm::retentionMs()
{
    return qint64(s_sampleLimit) * SampleIntervalMs;
}

void PaintHeightForm::setRoster(const ServerRoster *roster)
{
    m_curves[0].device = roster->currentDevice();
    connect(roster, &ServerRoster::currentDeviceChanged, this, &PaintHeightForm::switchCurrentDevice);
    connect(roster, &ServerRoster::radarLeft, this, &PaintHeightForm::radarLeft);
    showLegend();
}

int PaintHeightForm::indexOfDevice(int device) const
{
    for (size_t i = 1; i < m_curves.size(); ++i) {
        if (m_curves[i].device == device)
            return int(i);
    }
    return -1;
}

size_t PaintHeightForm::curveIndexOf(int device)
{
    const int listed = indexOfDevice(device);
    if (listed >= 0)
        return size_t(listed);
    // A curve that draws nothing is taken first: curve 1 before any height,
    // or the curve a radar left when it became the current device.
    size_t free = 1;
    while (free < m_curves.size() && (m_curves[free].device >= 0 || m_curves[free].latestAt >= 0))
        ++free;
    if (free == m_curves.size())
        addCurve();
    m_curves[free].device = device;
    showLegend();
    return free;
}

// Every curve keeps as many samples as the others, gaps where it had no radar.
void PaintHeightForm::addCurve()
{
    const size_t index = m_curves.size();
    const int samples = m_curves.empty() ? 0 : m_curves.front().history.size();
    m_curves.emplace_back();
    Curve &curve = m_curves.back();
    const QColor colour = index == 0 ? QColor(Qt::blue)
                        : index == 1 ? QColor(Qt::red)
                                     : kFurtherColours[(index - 2) % kFurtherColourCount];
    setUpCurve(curve, colour);
    clearDrawing(curve);
    while (curve.history.size() < samples)
        curve.history.put(kGap, samples);
}

void PaintHeightForm::clearDrawing(Curve &curve)
{
    curve.latest = kGap;
    curve.latestAt = -1;
    const int samples = curve.history.size();
    for (int i = 0; i < samples; ++i)
        curve.history.put(kGap, samples);
}

// What curve 0 drew belongs to the previous radar: it moves to that radar's
// own curve, taking the place of the new current device's history, which
// curve 0 draws on. Before any device was chosen curve 0 drew no radar.
void PaintHeightForm::switchCurrentDevice(int previous, int current)
{
    catchUpWhileHidden();
    int other = indexOfDevice(current);
    if (previous >= 0 && other < 0)
        other = int(curveIndexOf(previous));
    if (other >= 0) {
        Curve &main = m_curves[0];
        Curve &moved = m_curves[size_t(other)];
        std::swap(main.latest, moved.latest);
        std::swap(main.latestAt, moved.latestAt);
        std::swap(main.history, moved.history);
        moved.device = previous;
        if (previous < 0)
            clearDrawing(moved);
    }
    m_curves[0].device = current;
    showLegend();
    if (isVisible())
        showCurves();
}

// Its height is not current any more: a gap from the next sample on.
void PaintHeightForm::radarLeft(int device)
{
    catchUpWhileHidden();
    const int index = device == m_curves[0].device ? 0 : indexOfDevice(device);
    if (index >= 0)
        m_curves[size_t(index)].latest = kGap;
}

// Only radars of the TCP server have names; a plot without them needs no legend.
void PaintHeightForm::showLegend()
{
    bool named = false;
    for (const Curve &curve : m_curves) {
        if (curve.device >= 0) {
            curve.graph->setName(QString::number(curve.device));
            curve.graph->addToLegend();
            named = true;
        } else {
            curve.graph->removeFromLegend();
        }
    }
    ui->widget->legend->setVisible(named);
    PlotControls::requestReplot(ui->widget);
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

void PaintHeightForm::setUpCurve(Curve &curve, const QColor &color)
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
    curve.label->setPen(QPen(color, 1));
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
        // A curve that ends in a gap has no current value to name.
        if (curve.history.isEmpty() || std::isnan(curve.history.last())) {
            curve.label->setVisible(false);
            continue;
        }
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

// Fits the plot to every curve (gaps do not count) and writes the fitted
// ranges into the spin boxes; their slots then run for every value that changes.
void PaintHeightForm::autoScale()
{
    QCustomPlot *plot = ui->widget;
    double top = m_curves[0].history.max();
    for (size_t i = 1; i < m_curves.size(); ++i) {
        if (m_curves[i].latestAt >= 0)
            top = std::max(top, m_curves[i].history.max());
    }
    plot->yAxis->setRange(0, top + 1);
    plot->xAxis->setRange(0, m_curves[0].history.size());
    m_controls.showFittedRanges();
}
