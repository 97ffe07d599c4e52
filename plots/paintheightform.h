#ifndef PAINTHEIGHTFORM_H
#define PAINTHEIGHTFORM_H

#include "boundedhistory.h"
#include "plotcontrols.h"
#include "plotexport.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <array>

class QCPGraph;
class QCPItemText;

namespace Ui {
class PaintHeightForm;
}

// Height-versus-time window of a device form. Heights given to dataReceived
// (curve 0, blue) and dataReceived2 (curve 1, red) are only stored; every
// 50 ms the window samples both latest values into its histories, so the
// curves advance at 20 samples per second whether or not heights arrive.
// Curve 1 belongs to a second radar: until one has sent a height it holds
// gaps, and neither it nor its label is drawn.
// Sampling goes on while the window is hidden, in arrears: a hidden window
// takes the samples it is due when a height arrives, once a second and when it
// is shown, at the times the 50 ms ticks would have taken them, so the hidden
// windows of all forms do not wake the process 20 times a second. Only a
// shown window hands its histories to the plot, fits its axes (auto scale
// starts on) and redraws.
class PaintHeightForm : public QWidget
{
    Q_OBJECT

public:
    static constexpr int SampleIntervalMs = 50;
    static constexpr int SamplesPerSecond = 1000 / SampleIntervalMs;
    // How often a hidden window catches up when no height arrives.
    static constexpr int HiddenCatchUpIntervalMs = 1000;
    // The storage spin box offers at most 2000 s.
    static constexpr int MaxSamples = 2000 * SamplesPerSecond;

    explicit PaintHeightForm(QWidget *parent = nullptr);
    ~PaintHeightForm() override;

    // Number of samples a history keeps: the storage time x 20. One value for
    // every height window of the process, set by each window's constructor
    // and by a change of any window's storage spin box.
    static quint16 sampleLimit();

    // One sampling step, taken now; the timer of a shown window calls it every
    // 50 ms. Stopping the timer (findChild "sampleTimer") leaves all sampling
    // to the caller, in arrears too.
    void sampleTick();

    // Re-applies the texts of the current language (the device forms call it).
    void retranslate();

    // The file chooser and warning the save actions use.
    void setExportPrompts(const PlotExport::Prompts &prompts);

    // Writes the histories as a height table (HeightCsv), one row per sample
    // and curve, oldest first; curve 1 only where a second radar had sent a
    // height. The elapsed column counts from the oldest sample. False when the
    // file could not be written.
    bool exportCsv(const QString &fileName) const;

public slots:
    void dataReceived(double val);
    void dataReceived2(double val);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private slots:
    void on_spinBoxHeightStart_valueChanged(int arg1);
    void on_spinBoxHeightRange_valueChanged(int arg1);
    void on_spinBoxStorageLength_valueChanged(int arg1);
    void on_spinBoxWindowRange_valueChanged(int arg1);
    void on_spinBoxWindowStart_valueChanged(int arg1);
    void on_actionSavePng_triggered();
    void on_actionSavePdf_triggered();
    void on_actionExportCsv_triggered();

private:
    struct Curve
    {
        double latest = 0.0;
        BoundedHistory history{MaxSamples};
        QCPGraph *graph = nullptr;
        QCPItemText *label = nullptr;
    };

    bool samplesByItself() const;
    void takeSample(qint64 at);
    void catchUp();
    // Before a height: a hidden window takes the samples due with the old one.
    void catchUpWhileHidden();
    void setUpCurve(Curve &curve, Qt::GlobalColor color);
    void setAxisLabels();
    void showCurves();
    void autoScale();
    void saveImageAs(const QString &suffix);

    Ui::PaintHeightForm *ui;
    PlotControls m_controls;
    PlotExport::Prompts m_prompts = PlotExport::dialogPrompts();
    QTimer m_sampleTimer;
    std::array<Curve, 2> m_curves;
    // When each sample was taken, in ms of m_clock; kept beside the histories.
    BoundedHistory m_sampleTimes{MaxSamples};
    QElapsedTimer m_clock;
    qint64 m_lastSampleAt = 0;

    static quint16 s_sampleLimit;
};

#endif // PAINTHEIGHTFORM_H
