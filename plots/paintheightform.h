#ifndef PAINTHEIGHTFORM_H
#define PAINTHEIGHTFORM_H

#include "boundedhistory.h"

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
// Sampling goes on while the window is hidden; only a shown window hands its
// histories to the plot and redraws.
class PaintHeightForm : public QWidget
{
    Q_OBJECT

public:
    static constexpr int SampleIntervalMs = 50;
    static constexpr int SamplesPerSecond = 1000 / SampleIntervalMs;
    // The storage spin box offers at most 2000 s.
    static constexpr int MaxSamples = 2000 * SamplesPerSecond;

    explicit PaintHeightForm(QWidget *parent = nullptr);
    ~PaintHeightForm() override;

    // Number of samples a history keeps: the storage time x 20. One value for
    // every height window of the process, set by each window's constructor
    // and by a change of any window's storage spin box.
    static quint16 sampleLimit();

    // One sampling step; the window's 50 ms timer calls it.
    void sampleTick();

    // Re-applies the texts of the current language (the device forms call it).
    void retranslate();

public slots:
    void dataReceived(double val);
    void dataReceived2(double val);

protected:
    void showEvent(QShowEvent *event) override;

private slots:
    void on_spinBoxHeightStart_valueChanged(int arg1);
    void on_spinBoxHeightRange_valueChanged(int arg1);
    void on_spinBoxStorageLength_valueChanged(int arg1);
    void on_spinBoxWindowRange_valueChanged(int arg1);
    void on_spinBoxWindowStart_valueChanged(int arg1);

private:
    struct Curve
    {
        double latest = 0.0;
        BoundedHistory history{MaxSamples};
        QCPGraph *graph = nullptr;
        QCPItemText *label = nullptr;
    };

    void setUpCurve(Curve &curve, Qt::GlobalColor color);
    void setAxisLabels();
    void setXRange(int startSeconds, int rangeSeconds);
    void setYRange(int start, int range);
    void showCurves();
    void autoScale();

    Ui::PaintHeightForm *ui;
    QTimer m_sampleTimer;
    std::array<Curve, 2> m_curves;

    static quint16 s_sampleLimit;
};

#endif // PAINTHEIGHTFORM_H
