#ifndef PAINTWAVEDATADIALOG_H
#define PAINTWAVEDATADIALOG_H

#include "boundedhistory.h"
#include "plotcontrols.h"
#include "plotexport.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>
#include <QVector>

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
//
// The range boxes under each plot always show its axes: they set them, and
// they follow a drag, a zoom and auto scaling.
//
// A shown viewer asks at once, then asks again when both the reply has
// arrived (an echo on either input) and RequestIntervalMs have passed since
// the request; without a reply it asks again after the reply time-out. So a
// slow link is never asked faster than it answers.
class PaintWaveDataDialog : public QDialog
{
    Q_OBJECT

public:
    // The depth spin boxes offer at most 2000 samples.
    static constexpr int MaxDepth = 2000;
    // A 1033-byte echo reply takes about 90 ms at 115200 baud; asking at most
    // every 200 ms leaves such a link half free for the height stream and the
    // other requests, and still refreshes the waveform five times a second.
    static constexpr int RequestIntervalMs = 200;
    static constexpr int DefaultReplyTimeoutMs = 200;

    explicit PaintWaveDataDialog(QWidget *parent = nullptr);
    ~PaintWaveDataDialog() override;

    // Storage depths, in samples: one near and one far value for every echo
    // viewer of the process, set by each viewer's constructor and by a change
    // of any viewer's depth spin box. A depth of 0 keeps nothing.
    static quint16 nearDepth();
    static quint16 farDepth();

    // Re-applies the texts of the current language (the device forms call it).
    void retranslate();

    // How long to wait for an echo reply before asking again; the device form
    // derives it from the link's baud rate. Values below RequestIntervalMs act
    // as RequestIntervalMs.
    void setReplyTimeout(int ms);
    int replyTimeout() const { return m_replyTimeoutMs; }

    // The file chooser and warning the save actions use.
    void setExportPrompts(const PlotExport::Prompts &prompts);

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
    void on_actionSavePng_triggered();
    void on_actionSavePdf_triggered();

private:
    // The near and far histories of one input.
    struct Input
    {
        BoundedHistory nearHistory{MaxDepth};
        BoundedHistory farHistory{MaxDepth};
    };

    void setUpPlot(PlotControls &view);
    void setAxisLabels();
    void showEcho(const QVector<quint16> &yVector, int input);
    void showHistory(const PlotControls &view, int graph, const BoundedHistory &history);
    void requestEcho();
    void replyArrived();
    void saveImageAs(const QString &suffix);

    Ui::PaintWaveDataDialog *ui;
    PlotControls m_near;
    PlotControls m_far;
    Input m_inputs[2];
    PlotExport::Prompts m_prompts = PlotExport::dialogPrompts();
    // Single shot: the time-out of the pending request, or the rest of the
    // request interval once its reply has arrived.
    QTimer m_requestTimer;
    QElapsedTimer m_sinceRequest;
    bool m_replyPending = false;
    int m_replyTimeoutMs = DefaultReplyTimeoutMs;

    static quint16 s_nearDepth;
    static quint16 s_farDepth;
};

#endif // PAINTWAVEDATADIALOG_H
