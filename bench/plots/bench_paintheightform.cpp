// Cost of one sampling tick of the height window with both histories at the
// longest storage time (2000 s, 40000 values each).
#include "paintheightform.h"

#include <benchmark/benchmark.h>
#include <qcustomplot.h>

#include <QApplication>
#include <QCheckBox>
#include <QSpinBox>
#include <QTimer>

#include <cmath>

namespace {

double heightAt(int sample)
{
    return 50.0 + 40.0 * std::sin(sample * 0.01);
}

// A window whose timer is stopped (the benchmark drives the tick) and whose
// two histories are full.
void fill(PaintHeightForm &form)
{
    form.findChild<QTimer *>(QStringLiteral("sampleTimer"))->stop();
    form.findChild<QSpinBox *>(QStringLiteral("spinBoxStorageLength"))->setValue(2000);
    for (int i = 0; i < PaintHeightForm::MaxSamples; ++i) {
        form.dataReceived(heightAt(i));
        form.dataReceived2(heightAt(i) / 2);
        form.sampleTick();
    }
}

void tick(PaintHeightForm &form, int &sample)
{
    form.dataReceived(heightAt(sample));
    form.dataReceived2(heightAt(sample) / 2);
    ++sample;
    form.sampleTick();
}

// Shown window with the whole history in view: the tick, the queued replot it
// asks for and the repaint, as the event loop runs them.
void BM_VisibleTickWithReplot(benchmark::State &state)
{
    int replots = 0; // outlives the form, the context of the connection that counts
    PaintHeightForm form;
    fill(form);
    form.findChild<QSpinBox *>(QStringLiteral("spinBoxWindowRange"))->setValue(2000);
    form.show();
    QCoreApplication::processEvents();
    QCustomPlot *plot = form.findChild<QCustomPlot *>();
    QObject::connect(plot, &QCustomPlot::afterReplot, &form, [&replots] { ++replots; });
    int sample = 0;
    for (auto _ : state) {
        tick(form, sample);
        QCoreApplication::processEvents();
    }
    state.counters["points"] = plot->graph(0)->dataCount() + plot->graph(1)->dataCount();
    state.counters["replots"] = benchmark::Counter(replots, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_VisibleTickWithReplot)->Unit(benchmark::kMillisecond);

// The rendering alone, for comparison with the tick above.
void BM_VisibleReplotOnly(benchmark::State &state)
{
    PaintHeightForm form;
    fill(form);
    form.findChild<QSpinBox *>(QStringLiteral("spinBoxWindowRange"))->setValue(2000);
    form.show();
    QCoreApplication::processEvents();
    QCustomPlot *plot = form.findChild<QCustomPlot *>();
    for (auto _ : state)
        plot->replot();
}
BENCHMARK(BM_VisibleReplotOnly)->Unit(benchmark::kMillisecond);

void BM_HiddenTick(benchmark::State &state)
{
    PaintHeightForm form;
    fill(form);
    int sample = 0;
    for (auto _ : state)
        tick(form, sample);
}
BENCHMARK(BM_HiddenTick)->Unit(benchmark::kMicrosecond);

// Auto scale looks for the largest of the 40000 values every tick.
void BM_HiddenTickAutoScale(benchmark::State &state)
{
    PaintHeightForm form;
    fill(form);
    form.findChild<QCheckBox *>(QStringLiteral("checkBoxAutoReflash"))->setChecked(true);
    int sample = 0;
    for (auto _ : state)
        tick(form, sample);
}
BENCHMARK(BM_HiddenTickAutoScale)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
