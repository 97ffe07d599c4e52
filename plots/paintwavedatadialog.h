#ifndef PAINTWAVEDATADIALOG_H
#define PAINTWAVEDATADIALOG_H

#include "boundedhistory.h"

#include <QDialog>
#include <QTimer>
#include <QVector>

class QCheckBox;
class QCustomPlot;
class QSpinBox;

namespace Ui {
class PaintWaveDataDialog;
}

// Echo data viewer of a 24G or 77G device form. Every echo vector is split
// into a near part (its first half, drawn in widgetNear) and a far part (its
// second half, last sample first, drawn in widgetFar); each part scrolls
// through a history bounded by that plot's storage depth. Vectors given to
// dataReceived are drawn in blue (graph 0), those given to dataReceived2 in
// red (graph 1). Histories keep filling while the viewer is hidden; only a
// shown viewer redraws and asks the radar for echo data.
class PaintWaveDataDialog : public QDialog
{
    Q_OBJECT

public:
    // The depth spin boxes offer at most 2000 samples.
    static constexpr int MaxDepth = 2000;
    // A 1033-byte echo reply takes about 90 ms at 115200 baud; asking every
    // 200 ms leaves the link half free for the height stream and the other
    // requests, and still refreshes the waveform five times a second.
    static constexpr int RequestIntervalMs = 200;

    explicit PaintWaveDataDialog(QWidget *parent = nullptr);
    ~PaintWaveDataDialog() override;

    // Storage depths, in samples: one near and one far value for every echo
    // viewer of the process, set by each viewer's constructor and by a change
    // of any viewer's depth spin box. A depth of 0 keeps nothing.
    static quint16 nearDepth();
    static quint16 farDepth();

    // Re-applies the texts of the current language (the device forms call it).
    void retranslate();

signals:
    // Asks the owning device form for one echo-data read.
    void getWaveDataSignal();

public slots:
    void dataReceived(const QVector<quint16> &yVector);
    void dataReceived2(const QVector<quint16> &yVector);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private slots:
    void on_spinBoxHeightStart_valueChanged(int arg1);
    void on_spinBoxHeightRange_valueChanged(int arg1);
    void on_spinBoxStorageLength_valueChanged(int arg1);
    void on_spinBoxWindowRange_valueChanged(int arg1);
    void on_spinBoxWindowStart_valueChanged(int arg1);
    void on_spinBoxHeightStart_2_valueChanged(int arg1);
    void on_spinBoxHeightRange_2_valueChanged(int arg1);
    void on_spinBoxStorageLength_2_valueChanged(int arg1);
    void on_spinBoxWindowRange_2_valueChanged(int arg1);
    void on_spinBoxWindowStart_2_valueChanged(int arg1);

private:
    // One plot with its row of controls.
    struct View
    {
        QCustomPlot *plot;
        QSpinBox *windowStart;
        QSpinBox *windowRange;
        QSpinBox *heightStart;
        QSpinBox *heightRange;
        QCheckBox *autoScale;
    };

    // The near and far histories of one input.
    struct Input
    {
        BoundedHistory nearHistory{MaxDepth};
        BoundedHistory farHistory{MaxDepth};
    };

    void setUpPlot(QCustomPlot *plot);
    void showEcho(const QVector<quint16> &yVector, int input);
    void showHistory(const View &view, int graph, const BoundedHistory &history);
    void setXRange(const View &view, int start, int range);
    void setYRange(const View &view, int start, int range);

    Ui::PaintWaveDataDialog *ui;
    View m_near;
    View m_far;
    Input m_inputs[2];
    QTimer m_requestTimer;

    static quint16 s_nearDepth;
    static quint16 s_farDepth;
};

#endif // PAINTWAVEDATADIALOG_H
