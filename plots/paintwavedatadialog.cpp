#include "paintwavedatadialog.h"
#include "ui_paintwavedatadialog.h"

#include "plotcontrols.h"

#include <QHideEvent>
#include <QShowEvent>

quint16 PaintWaveDataDialog::s_nearDepth = 0;
quint16 PaintWaveDataDialog::s_farDepth = 0;

PaintWaveDataDialog::PaintWaveDataDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::PaintWaveDataDialog)
    , m_requestTimer(this)
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);

    m_near = {ui->widgetNear, ui->spinBoxWindowStart, ui->spinBoxWindowRange,
              ui->spinBoxHeightStart, ui->spinBoxHeightRange, ui->checkBoxAutoScale};
    m_far = {ui->widgetFar, ui->spinBoxWindowStart_2, ui->spinBoxWindowRange_2,
             ui->spinBoxHeightStart_2, ui->spinBoxHeightRange_2, ui->checkBoxAutoScale_2};
    setUpPlot(ui->widgetNear);
    setUpPlot(ui->widgetFar);

    m_requestTimer.setObjectName(QStringLiteral("requestTimer"));
    m_requestTimer.setInterval(RequestIntervalMs);
    connect(&m_requestTimer, &QTimer::timeout, this, [this] {
        if (isVisible())
            emit getWaveDataSignal();
    });

    s_nearDepth = static_cast<quint16>(ui->spinBoxStorageLength->value());
    s_farDepth = static_cast<quint16>(ui->spinBoxStorageLength_2->value());
}

PaintWaveDataDialog::~PaintWaveDataDialog()
{
    delete ui;
}

quint16 PaintWaveDataDialog::nearDepth()
{
    return s_nearDepth;
}

quint16 PaintWaveDataDialog::farDepth()
{
    return s_farDepth;
}

void PaintWaveDataDialog::retranslate()
{
    ui->retranslateUi(this);
    PlotControls::requestReplot(ui->widgetNear);
    PlotControls::requestReplot(ui->widgetFar);
}

void PaintWaveDataDialog::dataReceived(const QVector<quint16> &yVector)
{
    showEcho(yVector, 0);
}

void PaintWaveDataDialog::dataReceived2(const QVector<quint16> &yVector)
{
    showEcho(yVector, 1);
}

// The graphs are already up to date (they are fed while hidden too); the
// plots only need drawing, and the radar asking.
void PaintWaveDataDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    ui->widgetNear->replot(QCustomPlot::rpQueuedReplot);
    ui->widgetFar->replot(QCustomPlot::rpQueuedReplot);
    m_requestTimer.start();
}

void PaintWaveDataDialog::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    m_requestTimer.stop();
}

void PaintWaveDataDialog::on_spinBoxHeightStart_valueChanged(int arg1)
{
    setYRange(m_near, arg1, ui->spinBoxHeightRange->value());
}

void PaintWaveDataDialog::on_spinBoxHeightRange_valueChanged(int arg1)
{
    setYRange(m_near, ui->spinBoxHeightStart->value(), arg1);
}

void PaintWaveDataDialog::on_spinBoxStorageLength_valueChanged(int arg1)
{
    s_nearDepth = static_cast<quint16>(arg1);
}

void PaintWaveDataDialog::on_spinBoxWindowRange_valueChanged(int arg1)
{
    setXRange(m_near, ui->spinBoxWindowStart->value(), arg1);
}

void PaintWaveDataDialog::on_spinBoxWindowStart_valueChanged(int arg1)
{
    setXRange(m_near, arg1, ui->spinBoxWindowRange->value());
}

void PaintWaveDataDialog::on_spinBoxHeightStart_2_valueChanged(int arg1)
{
    setYRange(m_far, arg1, ui->spinBoxHeightRange_2->value());
}

void PaintWaveDataDialog::on_spinBoxHeightRange_2_valueChanged(int arg1)
{
    setYRange(m_far, ui->spinBoxHeightStart_2->value(), arg1);
}

void PaintWaveDataDialog::on_spinBoxStorageLength_2_valueChanged(int arg1)
{
    s_farDepth = static_cast<quint16>(arg1);
}

void PaintWaveDataDialog::on_spinBoxWindowRange_2_valueChanged(int arg1)
{
    setXRange(m_far, ui->spinBoxWindowStart_2->value(), arg1);
}

void PaintWaveDataDialog::on_spinBoxWindowStart_2_valueChanged(int arg1)
{
    setXRange(m_far, arg1, ui->spinBoxWindowRange_2->value());
}

void PaintWaveDataDialog::setUpPlot(QCustomPlot *plot)
{
    for (Qt::GlobalColor color : {Qt::blue, Qt::red}) {
        QCPGraph *graph = plot->addGraph();
        graph->setPen(QPen(color));
        graph->setAdaptiveSampling(true);
    }
    plot->yAxis->setRange(0, 4096);
    plot->xAxis->setRange(0, 270);
    plot->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
    plot->setNotAntialiasedElements(QCP::aeAll);
}

// Near part: samples 0 .. h - 1, h being half the length rounded down. Far
// part: samples s - 1 down to h - 1, so both parts end with sample h - 1;
// a single sample is all far part.
void PaintWaveDataDialog::showEcho(const QVector<quint16> &yVector, int input)
{
    Input &histories = m_inputs[input];
    const int size = yVector.size();
    const int half = size / 2;

    for (int i = 0; i < half; ++i)
        histories.nearHistory.put(yVector.at(i), s_nearDepth);
    showHistory(m_near, input, histories.nearHistory);

    for (int j = size - 1; j >= qMax(half - 1, 0); --j)
        histories.farHistory.put(yVector.at(j), s_farDepth);
    showHistory(m_far, input, histories.farHistory);
}

// Graph data is handed over even while the viewer is hidden: a vector is a
// few hundred points, and auto scaling fits the axes to the graphs' data.
void PaintWaveDataDialog::showHistory(const View &view, int graph, const BoundedHistory &history)
{
    history.writeTo(*view.plot->graph(graph)->data());
    if (view.autoScale->isChecked()) {
        view.plot->rescaleAxes();
        const QCPRange y = view.plot->yAxis->range();
        const QCPRange x = view.plot->xAxis->range();
        PlotControls::setTruncated(view.heightRange, y.upper);
        PlotControls::setTruncated(view.heightStart, y.lower);
        PlotControls::setTruncated(view.windowRange, x.upper);
        PlotControls::setTruncated(view.windowStart, x.lower);
    }
    PlotControls::requestReplot(view.plot);
}

void PaintWaveDataDialog::setXRange(const View &view, int start, int range)
{
    view.plot->xAxis->setRange(start, start + range);
    PlotControls::requestReplot(view.plot);
}

void PaintWaveDataDialog::setYRange(const View &view, int start, int range)
{
    view.plot->yAxis->setRange(start, start + range);
    PlotControls::requestReplot(view.plot);
}
