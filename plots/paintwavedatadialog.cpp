#include "paintwavedatadialog.h"
#include "ui_paintwavedatadialog.h"

#include <QHideEvent>
#include <QMenu>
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

    m_near = PlotControls({ui->widgetNear, ui->spinBoxWindowStart, ui->spinBoxWindowRange, ui->spinBoxHeightStart,
                           ui->spinBoxHeightRange, ui->checkBoxAutoScale},
                          1.0);
    m_far = PlotControls({ui->widgetFar, ui->spinBoxWindowStart_2, ui->spinBoxWindowRange_2, ui->spinBoxHeightStart_2,
                          ui->spinBoxHeightRange_2, ui->checkBoxAutoScale_2},
                         1.0);
    setUpPlot(m_near);
    setUpPlot(m_far);
    setAxisLabels();

    m_requestTimer.setObjectName(QStringLiteral("requestTimer"));
    m_requestTimer.setSingleShot(true);
    connect(&m_requestTimer, &QTimer::timeout, this, [this] {
        if (isVisible())
            requestEcho();
    });

    auto *saveMenu = new QMenu(this);
    saveMenu->addActions({ui->actionSavePng, ui->actionSavePdf});
    ui->pushButtonSave->setMenu(saveMenu);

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
    setAxisLabels();
    PlotControls::requestReplot(ui->widgetNear);
    PlotControls::requestReplot(ui->widgetFar);
}

void PaintWaveDataDialog::setReplyTimeout(int ms)
{
    m_replyTimeoutMs = ms;
}

void PaintWaveDataDialog::setExportPrompts(const PlotExport::Prompts &prompts)
{
    m_prompts = prompts;
}

void PaintWaveDataDialog::dataReceived(const QVector<quint16> &yVector)
{
    showEcho(yVector, 0);
    replyArrived();
}

void PaintWaveDataDialog::dataReceived2(const QVector<quint16> &yVector)
{
    showEcho(yVector, 1);
    replyArrived();
}

void PaintWaveDataDialog::requestEcho()
{
    m_replyPending = true;
    m_sinceRequest.start();
    m_requestTimer.start(qMax(m_replyTimeoutMs, RequestIntervalMs));
    emit getWaveDataSignal();
}

// The next request waits for the rest of the interval, so a fast link keeps
// the pace of one echo per RequestIntervalMs.
void PaintWaveDataDialog::replyArrived()
{
    if (!m_replyPending || !isVisible())
        return;
    m_replyPending = false;
    m_requestTimer.start(int(qMax<qint64>(0, RequestIntervalMs - m_sinceRequest.elapsed())));
}

// The graphs are already up to date (they are fed while hidden too); the
// plots only need drawing, and the radar asking.
void PaintWaveDataDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    ui->widgetNear->replot(QCustomPlot::rpQueuedReplot);
    ui->widgetFar->replot(QCustomPlot::rpQueuedReplot);
    requestEcho();
}

void PaintWaveDataDialog::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    m_requestTimer.stop();
    m_replyPending = false;
}

void PaintWaveDataDialog::on_spinBoxHeightStart_valueChanged(int)
{
    m_near.applyYRange();
}

void PaintWaveDataDialog::on_spinBoxHeightRange_valueChanged(int)
{
    m_near.applyYRange();
}

void PaintWaveDataDialog::on_spinBoxStorageLength_valueChanged(int arg1)
{
    s_nearDepth = static_cast<quint16>(arg1);
}

void PaintWaveDataDialog::on_spinBoxWindowRange_valueChanged(int)
{
    m_near.applyXRange();
}

void PaintWaveDataDialog::on_spinBoxWindowStart_valueChanged(int)
{
    m_near.applyXRange();
}

void PaintWaveDataDialog::on_spinBoxHeightStart_2_valueChanged(int)
{
    m_far.applyYRange();
}

void PaintWaveDataDialog::on_spinBoxHeightRange_2_valueChanged(int)
{
    m_far.applyYRange();
}

void PaintWaveDataDialog::on_spinBoxStorageLength_2_valueChanged(int arg1)
{
    s_farDepth = static_cast<quint16>(arg1);
}

void PaintWaveDataDialog::on_spinBoxWindowRange_2_valueChanged(int)
{
    m_far.applyXRange();
}

void PaintWaveDataDialog::on_spinBoxWindowStart_2_valueChanged(int)
{
    m_far.applyXRange();
}

void PaintWaveDataDialog::on_actionSavePng_triggered()
{
    saveImageAs(QStringLiteral(".png"));
}

void PaintWaveDataDialog::on_actionSavePdf_triggered()
{
    saveImageAs(QStringLiteral(".pdf"));
}

// The far plot above the near one, as on screen.
void PaintWaveDataDialog::saveImageAs(const QString &suffix)
{
    PlotExport::saveAs(m_prompts, this, tr("保存图片"), QStringLiteral("Wave"), suffix, [this](const QString &fileName) {
        return PlotExport::saveImage({ui->widgetFar, ui->widgetNear}, fileName);
    });
}

// The axes start as the range boxes say: 270 samples show a whole part of a
// 512-sample echo, and 0 .. 4096 the scale the echo samples come in.
void PaintWaveDataDialog::setUpPlot(PlotControls &view)
{
    QCustomPlot *plot = view.plot();
    for (Qt::GlobalColor color : {Qt::blue, Qt::red}) {
        QCPGraph *graph = plot->addGraph();
        graph->setPen(QPen(color));
        graph->setAdaptiveSampling(true);
    }
    view.applyXRange();
    view.applyYRange();
    for (QCPAxis *axis : {plot->xAxis, plot->yAxis})
        connect(axis, qOverload<const QCPRange &>(&QCPAxis::rangeChanged), this, [&view] { view.showAxisRanges(); });
    plot->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
    plot->setNotAntialiasedElements(QCP::aeAll);
}

// The far part runs from the last sample back to the middle of the echo.
void PaintWaveDataDialog::setAxisLabels()
{
    ui->widgetNear->xAxis->setLabel(tr("近区采样点"));
    ui->widgetFar->xAxis->setLabel(tr("远区采样点(由远及近)"));
    for (QCustomPlot *plot : {ui->widgetNear, ui->widgetFar})
        plot->yAxis->setLabel(tr("幅度(原始值)"));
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
// few hundred points, and auto scaling fits the axes to the graphs' data (the
// range boxes follow the axes).
void PaintWaveDataDialog::showHistory(const PlotControls &view, int graph, const BoundedHistory &history)
{
    history.writeTo(*view.plot()->graph(graph)->data());
    if (view.autoScale())
        view.plot()->rescaleAxes();
    PlotControls::requestReplot(view.plot());
}
