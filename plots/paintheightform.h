#ifndef PAINTHEIGHTFORM_H
#define PAINTHEIGHTFORM_H

#include "boundedhistory.h"
#include "plotcontrols.h"
#include "plotexport.h"
#include "receivedheights.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <optional>
#include <vector>

class QCPGraph;
class QCPItemText;
class ServerRoster;

namespace Ui {
class PaintHeightForm;
}

// Height-versus-time window of a device form. Heights given to dataReceived
// (curve 0, blue) and dataReceived2 (curve 1, red) are only stored; every
// 50 ms the window samples the latest values into its histories, so the
// curves advance at 20 samples per second whether or not heights arrive.
// A curve holds gaps until its radar has sent a height, and neither it nor its
// label is drawn: nothing is plotted before the first height. Curve 1 belongs
// to a second radar. A curve whose radar sent no height for more than a
// second, or left, holds gaps too, not a flat line through the outage.
//
// On the TCP server (setRoster) every radar has a curve of its own, named by
// its digit in the legend: curve 0 is the current device's, the first other
// radar's is curve 1 and each further radar gets one in a colour of its own
// (dataReceivedFrom). When another device is chosen the histories follow
// their radars: the new current device's history becomes curve 0's and the
// previous one's moves to a curve of its own.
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

    // Writes every height received within the storage time as a height table
    // (HeightCsv), each once and as it came (not the 50 ms samples), oldest
    // first, with its validity, channel and device. The elapsed column counts
    // from the oldest height. False when the file could not be written.
    bool exportCsv(const QString &fileName) const;

    // The radars of the TCP server link whose heights this window draws.
    void setRoster(const ServerRoster *roster);

    // A height counts as current until this long without another.
    static constexpr int GapAfterMs = 1000;

public slots:
    // validity: the radar's validity byte where its protocol has one.
    void dataReceived(double val, std::optional<int> validity = std::nullopt);
    void dataReceived2(double val, std::optional<int> validity = std::nullopt);
    // A height of the TCP server radar device, which is not the current device.
    void dataReceivedFrom(int device, double val, std::optional<int> validity = std::nullopt);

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
        // What is drawn follows the radar.
        double latest = 0.0;
        qint64 latestAt = -1; // ms of m_clock; -1: no height yet
        BoundedHistory history{MaxSamples};
        // How it is drawn stays with the curve.
        QCPGraph *graph = nullptr;
        QCPItemText *label = nullptr;
        int device = -1; // the server radar drawn, -1: none (or not known)
    };

    bool samplesByItself() const;
    void takeSample(qint64 at);
    static double sampleOf(const Curve &curve, qint64 at);
    void receive(size_t index, double val, std::optional<int> validity);
    // The storage time: how long the histories and the received heights reach back.
    static qint64 retentionMs();
    // The curve of a radar that is not the current device, made on its first height.
    size_t curveIndexOf(int device);
    int indexOfDevice(int device) const;
    void addCurve();
    // The curve draws no radar: gaps all along.
    void clearDrawing(Curve &curve);
    // Follows a new current device with the histories.
    void switchCurrentDevice(int previous, int current);
    void radarLeft(int device);
    void showLegend();
    void catchUp();
    // Before a height: a hidden window takes the samples due with the old one.
    void catchUpWhileHidden();
    void setUpCurve(Curve &curve, const QColor &color);
    void setAxisLabels();
    void showCurves();
    void autoScale();
    void saveImageAs(const QString &suffix);

    Ui::PaintHeightForm *ui;
    PlotControls m_controls;
    PlotExport::Prompts m_prompts = PlotExport::dialogPrompts();
    QTimer m_sampleTimer;
    // Curve 0 and 1 always; the others as radars come.
    std::vector<Curve> m_curves;
    ReceivedHeights m_received;
    QElapsedTimer m_clock;
    qint64 m_lastSampleAt = 0;

    static quint16 s_sampleLimit;
};

#endif // PAINTHEIGHTFORM_H
