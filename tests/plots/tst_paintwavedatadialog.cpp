/*
 * Drives PaintWaveDataDialog through its public slots and child widgets, found by object name, and
 * checks what its two QCustomPlot views show. Each echo passed to dataReceived or dataReceived2 is
 * split into a near history on graph 0 or 1 of the near plot, and a far history, held farthest
 * first, on the same graph of the far plot. The tests check that split and the depth limits. They
 * also check the spin boxes kept equal to the axis ranges, the timer pacing getWaveDataSignal, PNG
 * export and retranslation. Each test builds its own dialog, so histories start empty, but the
 * depths live in static storage that every new dialog resets from its own spin boxes.
 */
#include "paintwavedatadialog.h"
#include "englishtranslation.h"

#include "graphcontents.h"

#include <qcustomplot.h>

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// from, from + 1, ..., to, or counting down when to is below from.
QVector<double> run(int from, int to)
{
    QVector<double> result;
    const int step = to >= from ? 1 : -1;
    // Both ends are included, and stopping at to + step lets the same loop count down: run(7, 3)
    // gives 7, 6, 5, 4, 3 and run(0, 0) gives just 0.
    for (int value = from; value != to + step; value += step)
        result.append(value);
    return result;
}

// Expected x keys of a graph holding count points, 0 .. count - 1, since every history is expected
// to be keyed from zero.
QVector<double> keysFor(int count)
{
    QVector<double> result;
    for (int key = 0; key < count; ++key)
        result.append(key);
    return result;
}

// Sample i has value i, so each value seen in a graph tells which position of the echo it came
// from.
QVector<quint16> samples(int count)
{
    QVector<quint16> result;
    for (int i = 0; i < count; ++i)
        result.append(quint16(i));
    return result;
}

// Fills both histories of an input: 512 near and 513 far samples of 60000
// reach beyond the default depths of 256 and 257.
const QVector<quint16> fillVector(1024, 60000);

// The plot pointers are initialised from dialog, and members are built in declaration order, so
// dialog must stay the first field.
struct Viewer
{
    PaintWaveDataDialog dialog;
    QCustomPlot *nearPlot = dialog.findChild<QCustomPlot *>(QStringLiteral("widgetNear"));
    QCustomPlot *farPlot = dialog.findChild<QCustomPlot *>(QStringLiteral("widgetFar"));

    QSpinBox *spinBox(const char *name) { return dialog.findChild<QSpinBox *>(QLatin1String(name)); }
    // The graph index is the input number: 0 for dataReceived, 1 for dataReceived2.
    QCPGraph *nearGraph(int input) { return nearPlot->graph(input); }
    QCPGraph *farGraph(int input) { return farPlot->graph(input); }
};

} // namespace

// Lets QCPRange be a QTest data column in rangeBoxesMatchTheAxes_data.
Q_DECLARE_METATYPE(QCPRange)

class tst_PaintWaveDataDialog : public QObject
{
    Q_OBJECT

private slots:
    void splitsNearAndFar_data();
    void splitsNearAndFar();
    void inputsStayOnTheirGraphs_data();
    void inputsStayOnTheirGraphs();
    void loweringDepthShrinksOneValuePerSample();
    void depthZeroKeepsNothing();
    void depthsAreSharedByAllViewers();
    void autoScaleWritesBackSpinBoxes();
    void rangeBoxesMatchTheAxes_data();
    void rangeBoxesMatchTheAxes();
    void requestsEchoDataOnlyWhileVisible();
    void pacesRequestsByReplies_data();
    void pacesRequestsByReplies();
    void savesBothPlotsInOnePicture();
    void retranslateSwitchesLanguage();
};

// Near takes the first half of an echo in order and far takes the rest from the last sample back
// to the middle: for 512 samples near gets 0 .. 255 and far 511 down to 255, so sample 255 lands
// in both. A full history drops its oldest value per put, so with 540 samples near keeps the last
// 256 of 0 .. 269, 14 .. 269, and far the last 257 of 539 .. 269, 525 .. 269.
void tst_PaintWaveDataDialog::splitsNearAndFar_data()
{
    QTest::addColumn<bool>("full");
    QTest::addColumn<QVector<quint16>>("input");
    QTest::addColumn<QVector<double>>("nearValues");
    QTest::addColumn<QVector<double>>("farValues");

    // Contents after fillVector alone: every value 60000 at the default depths.
    const QVector<double> fullNear(256, 60000);
    const QVector<double> fullFar(257, 60000);

    QTest::newRow("540 samples, full") << true << samples(540) << run(14, 269) << run(525, 269);
    // Each history stores the sample that first fills it twice.
    QTest::newRow("540 samples, empty") << false << samples(540)
                                        << (run(15, 255) << 255 << run(256, 269))
                                        << (run(524, 283) << 283 << run(282, 269));
    QTest::newRow("512 samples, full") << true << samples(512) << run(0, 255) << run(511, 255);
    // An odd count leaves the extra sample to far: 3 samples give near 0 and far 2, 1, 0.
    QTest::newRow("3 samples, empty") << false << samples(3) << run(0, 0) << run(2, 0);
    QTest::newRow("2 samples, empty") << false << samples(2) << run(0, 0) << run(1, 0);
    // A single sample makes no near put and one far put.
    QTest::newRow("1 sample, empty") << false << QVector<quint16>{7} << QVector<double>{}
                                     << QVector<double>{7};
    // On a full far history that one put drops the oldest fill value, so 257 values remain with 7
    // last.
    QTest::newRow("1 sample, full") << true << QVector<quint16>{7} << fullNear
                                    << (fullFar.mid(1) << 7);
    QTest::newRow("empty, empty") << false << QVector<quint16>{} << QVector<double>{} << QVector<double>{};
    QTest::newRow("empty, full") << true << QVector<quint16>{} << fullNear << fullFar;
}

void tst_PaintWaveDataDialog::splitsNearAndFar()
{
    QFETCH(bool, full);
    QFETCH(QVector<quint16>, input);
    QFETCH(QVector<double>, nearValues);
    QFETCH(QVector<double>, farValues);

    Viewer viewer;
    // Pre-filling makes every later put replace an old value instead of growing the history.
    if (full)
        viewer.dialog.dataReceived(fillVector);
    viewer.dialog.dataReceived(input);

    QCOMPARE(values(viewer.nearGraph(0)), nearValues);
    QCOMPARE(values(viewer.farGraph(0)), farValues);
    // After every echo the keys must run 0 .. size - 1 on both plots.
    QCOMPARE(keys(viewer.nearGraph(0)), keysFor(nearValues.size()));
    QCOMPARE(keys(viewer.farGraph(0)), keysFor(farValues.size()));
}

void tst_PaintWaveDataDialog::inputsStayOnTheirGraphs_data()
{
    QTest::addColumn<int>("input");
    QTest::newRow("dataReceived") << 0;
    QTest::newRow("dataReceived2") << 1;
}

void tst_PaintWaveDataDialog::inputsStayOnTheirGraphs()
{
    QFETCH(int, input);
    const int other = 1 - input;

    Viewer viewer;
    // The other input gets one echo of 5s first, so any crossing of inputs shows up as 5s or as
    // extra values on the wrong graph.
    const QVector<quint16> otherVector(8, 5);
    if (other == 0)
        viewer.dialog.dataReceived(otherVector);
    else
        viewer.dialog.dataReceived2(otherVector);

    for (int i = 0; i < 3; ++i) {
        if (input == 0)
            viewer.dialog.dataReceived(samples(8));
        else
            viewer.dialog.dataReceived2(samples(8));
    }

    // Each 8-sample echo adds 4 near values 0 .. 3 and 5 far values 7 .. 3, appended after the
    // earlier echoes since the histories are far below their depths.
    QCOMPARE(values(viewer.nearGraph(input)), (run(0, 3) << run(0, 3) << run(0, 3)));
    QCOMPARE(values(viewer.farGraph(input)), (run(7, 3) << run(7, 3) << run(7, 3)));
    // 8 samples of 5 leave 4 near and 5 far values, untouched by the three echoes on the other
    // input.
    QCOMPARE(values(viewer.nearGraph(other)), QVector<double>(4, 5));
    QCOMPARE(values(viewer.farGraph(other)), QVector<double>(5, 5));
    // Input 0 is drawn blue and input 1 red on both plots.
    QCOMPARE(viewer.nearGraph(0)->pen().color(), QColor(Qt::blue));
    QCOMPARE(viewer.nearGraph(1)->pen().color(), QColor(Qt::red));
    QCOMPARE(viewer.farGraph(0)->pen().color(), QColor(Qt::blue));
    QCOMPARE(viewer.farGraph(1)->pen().color(), QColor(Qt::red));
}

void tst_PaintWaveDataDialog::loweringDepthShrinksOneValuePerSample()
{
    Viewer viewer;
    viewer.dialog.dataReceived(fillVector);
    // The box sets the static near depth at once, but the history is not cut on the spot: from 256
    // values, each near put adds one and removes two until 250 is reached.
    viewer.spinBox("spinBoxStorageLength")->setValue(250);
    QCOMPARE(PaintWaveDataDialog::nearDepth(), quint16(250));

    // 8 samples give 4 near puts: 256 -> 252.
    viewer.dialog.dataReceived(samples(8));
    QCOMPARE(viewer.nearGraph(0)->dataCount(), 252);
    // The last eight values are the four newest fill values followed by the new samples 0 .. 3.
    QCOMPARE(values(viewer.nearGraph(0)).mid(244), QVector<double>(4, 60000) << run(0, 3));
    viewer.dialog.dataReceived(samples(8));
    QCOMPARE(viewer.nearGraph(0)->dataCount(), 250);
    // Once at the depth of 250, each put replaces one value and the count stays.
    viewer.dialog.dataReceived(samples(8));
    QCOMPARE(viewer.nearGraph(0)->dataCount(), 250);
    // The far depth was left alone.
    QCOMPARE(viewer.farGraph(0)->dataCount(), 257);
}

void tst_PaintWaveDataDialog::depthZeroKeepsNothing()
{
    Viewer viewer;
    viewer.dialog.dataReceived(fillVector);
    viewer.dialog.dataReceived2(fillVector);
    // The suffixed box sets the far depth; the unsuffixed one sets the near depth.
    viewer.spinBox("spinBoxStorageLength_2")->setValue(0);

    viewer.dialog.dataReceived(samples(512));
    QCOMPARE(viewer.farGraph(0)->dataCount(), 0);
    QCOMPARE(viewer.farGraph(1)->dataCount(), 257); // not fed since
    // 512 samples give 256 near puts, replacing every fill value, with no value doubled since the
    // history was already full.
    QCOMPARE(values(viewer.nearGraph(0)), run(0, 255));

    // At depth zero a single far put empties all 257 values at once.
    viewer.dialog.dataReceived2(QVector<quint16>{9});
    QCOMPARE(viewer.farGraph(1)->dataCount(), 0);
}

void tst_PaintWaveDataDialog::depthsAreSharedByAllViewers()
{
    Viewer first;
    Viewer second;
    // The depths are static, so a box of the second viewer sets the depth the first viewer uses.
    second.spinBox("spinBoxStorageLength_2")->setValue(100);
    QCOMPARE(PaintWaveDataDialog::farDepth(), quint16(100));

    first.dialog.dataReceived(fillVector);
    // The first viewer's own box still shows 257 while its far history stops at 100.
    QCOMPARE(first.spinBox("spinBoxStorageLength_2")->value(), 257);
    QCOMPARE(first.farGraph(0)->dataCount(), 100);
    QCOMPARE(first.nearGraph(0)->dataCount(), 256);

    // A new viewer sets both depths from its own boxes.
    PaintWaveDataDialog third;
    QCOMPARE(PaintWaveDataDialog::nearDepth(), quint16(256));
    QCOMPARE(PaintWaveDataDialog::farDepth(), quint16(257));
}

void tst_PaintWaveDataDialog::autoScaleWritesBackSpinBoxes()
{
    Viewer viewer;
    // Only the near plot's auto-scale box is ticked; checkBoxAutoScale_2 stays off.
    viewer.dialog.findChild<QCheckBox *>(QStringLiteral("checkBoxAutoScale"))->setChecked(true);
    QVector<quint16> vector;
    // The near half, samples 0 .. 255, becomes 100 .. 355; the far half is 4000 throughout.
    for (int i = 0; i < 512; ++i)
        vector.append(quint16(i < 256 ? 100 + i : 4000));
    viewer.dialog.dataReceived(vector);

    // The near history holds 101 .. 355 (355 twice, as it filled the
    // history) on keys 0 .. 255; the far plot does not scale.
    QCOMPARE(viewer.nearPlot->yAxis->range(), QCPRange(101, 355));
    QCOMPARE(viewer.nearPlot->xAxis->range(), QCPRange(0, 255));
    // The boxes get start = lower bound and range = width: 355 - 101 = 254.
    QCOMPARE(viewer.spinBox("spinBoxHeightStart")->value(), 101);
    QCOMPARE(viewer.spinBox("spinBoxHeightRange")->value(), 254);
    QCOMPARE(viewer.spinBox("spinBoxWindowStart")->value(), 0);
    QCOMPARE(viewer.spinBox("spinBoxWindowRange")->value(), 255);
    // The far plot keeps its default height range of 4096 from 0.
    QCOMPARE(viewer.spinBox("spinBoxHeightRange_2")->value(), 4096);
    QCOMPARE(viewer.farPlot->yAxis->range(), QCPRange(0, 4096));
}

void tst_PaintWaveDataDialog::rangeBoxesMatchTheAxes_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QCPRange>("x");
    QTest::addColumn<QCPRange>("y");
    // A whole half of a 512-sample echo, and samples up to 4096.
    QTest::newRow("at start") << "" << QCPRange(0, 270) << QCPRange(0, 4096);
    // moveRange shifts both bounds: 0 .. 270 by 30 and 0 .. 4096 by 100.
    QTest::newRow("dragged") << "drag" << QCPRange(30, 300) << QCPRange(100, 4196);
    // scaleRange(0.5, centre) halves the width around the centre: x around 0 gives 0 .. 135, y
    // around 2048 gives 2048 ± 1024.
    QTest::newRow("zoomed in") << "zoom" << QCPRange(0, 135) << QCPRange(1024, 3072);
    // Typed values: x start 10 with width 100, y start 500 with width 1000.
    QTest::newRow("typed into the boxes") << "type" << QCPRange(10, 110) << QCPRange(500, 1500);
}

// Start = the axis' lower bound, range = its width, on both plots.
void tst_PaintWaveDataDialog::rangeBoxesMatchTheAxes()
{
    QFETCH(QString, change);
    QFETCH(QCPRange, x);
    QFETCH(QCPRange, y);
    Viewer viewer;
    // The same change runs on both plots; the far plot's boxes carry the suffix _2.
    const struct {
        QCustomPlot *plot;
        const char *suffix;
    } plots[] = {{viewer.nearPlot, ""}, {viewer.farPlot, "_2"}};
    for (const auto &view : plots) {
        auto box = [&](const char *name) { return viewer.spinBox(qPrintable(QLatin1String(name) + QLatin1String(view.suffix))); };
        if (change == QLatin1String("drag")) {
            view.plot->xAxis->moveRange(30);
            view.plot->yAxis->moveRange(100);
        } else if (change == QLatin1String("zoom")) {
            view.plot->xAxis->scaleRange(0.5, 0);
            view.plot->yAxis->scaleRange(0.5, 2048);
        } else if (change == QLatin1String("type")) {
            // Start is typed before range, and the expected 10 .. 110 shows that the range box
            // sets the width from the current lower bound.
            box("spinBoxWindowStart")->setValue(10);
            box("spinBoxWindowRange")->setValue(100);
            box("spinBoxHeightStart")->setValue(500);
            box("spinBoxHeightRange")->setValue(1000);
        }
        QCOMPARE(view.plot->xAxis->range(), x);
        QCOMPARE(view.plot->yAxis->range(), y);
        // int() is exact here because every expected bound and width is whole.
        QCOMPARE(box("spinBoxWindowStart")->value(), int(x.lower));
        QCOMPARE(box("spinBoxWindowRange")->value(), int(x.size()));
        QCOMPARE(box("spinBoxHeightStart")->value(), int(y.lower));
        QCOMPARE(box("spinBoxHeightRange")->value(), int(y.size()));
    }
}

void tst_PaintWaveDataDialog::requestsEchoDataOnlyWhileVisible()
{
    Viewer viewer;
    // The timer must exist and stay stopped until the dialog is shown.
    QTimer *timer = viewer.dialog.findChild<QTimer *>(QStringLiteral("requestTimer"));
    QVERIFY(timer);
    QVERIFY(!timer->isActive());

    QSignalSpy requests(&viewer.dialog, &PaintWaveDataDialog::getWaveDataSignal);
    viewer.dialog.show();
    QCOMPARE(requests.size(), 1); // at once
    QVERIFY(timer->isActive());
    QVERIFY(requests.wait(5000)); // no reply: asks again after the time-out

    viewer.dialog.hide();
    // Hiding stops the timer, so no further requests follow.
    QVERIFY(!timer->isActive());

    // Echo data still arriving while hidden fills the histories and asks nothing.
    viewer.dialog.dataReceived(samples(4));
    // 4 samples give near 0, 1 and far 3, 2, 1, the usual split, even while hidden.
    QCOMPARE(values(viewer.nearGraph(0)), run(0, 1));
    QCOMPARE(values(viewer.farGraph(0)), run(3, 1));
    QVERIFY(!timer->isActive());
}

void tst_PaintWaveDataDialog::pacesRequestsByReplies_data()
{
    // By these rows the pending interval is the reply time-out but not below 200 ms, as the 50 ms
    // row shows; after a reply the next request comes within 200 ms even on the 1700 ms link.
    QTest::addColumn<int>("replyTimeout");
    QTest::addColumn<bool>("reply");
    QTest::addColumn<int>("pendingInterval"); // the timer while the reply is awaited
    QTest::addColumn<int>("longestNextInterval"); // the timer once the reply arrived

    QTest::newRow("fast link, reply") << 200 << true << 200 << 200;
    QTest::newRow("fast link, no reply") << 200 << false << 200 << 200;
    QTest::newRow("time-out below the interval") << 50 << false << 200 << 200;
    QTest::newRow("9600 baud, reply") << 1700 << true << 1700 << 200;
    QTest::newRow("9600 baud, no reply") << 1700 << false << 1700 << 1700;
}

// Drives the request timer by hand: the interval it is started with says when
// the next request goes out.
void tst_PaintWaveDataDialog::pacesRequestsByReplies()
{
    QFETCH(int, replyTimeout);
    QFETCH(bool, reply);
    QFETCH(int, pendingInterval);
    QFETCH(int, longestNextInterval);

    Viewer viewer;
    // The default reply time-out is 200 ms.
    QCOMPARE(viewer.dialog.replyTimeout(), 200);
    viewer.dialog.setReplyTimeout(replyTimeout);
    QTimer *timer = viewer.dialog.findChild<QTimer *>(QStringLiteral("requestTimer"));
    QSignalSpy requests(&viewer.dialog, &PaintWaveDataDialog::getWaveDataSignal);
    viewer.dialog.show();
    QCOMPARE(requests.size(), 1);
    // The single-shot timer is re-armed for each request, so the interval it was last armed with
    // tells when the next request goes out.
    QVERIFY(timer->isSingleShot());
    QCOMPARE(timer->interval(), pendingInterval);

    if (reply) {
        // An echo on input 1 counts as the reply and leaves the timer running with at most
        // longestNextInterval.
        viewer.dialog.dataReceived2(samples(512));
        QVERIFY(timer->isActive());
        QVERIFY(timer->interval() <= longestNextInterval);
        // A second echo before the next request does not move the timer.
        const int interval = timer->interval();
        viewer.dialog.dataReceived(samples(512));
        QCOMPARE(timer->interval(), interval);
    }
    QCOMPARE(requests.size(), 1); // nothing before the timer fires
    // Five seconds covers the 1700 ms rows; after firing, the timer is armed again with the
    // pending interval.
    QVERIFY(requests.wait(5000));
    QCOMPARE(requests.size(), 2);
    QCOMPARE(timer->interval(), pendingInterval);
}

void tst_PaintWaveDataDialog::savesBothPlotsInOnePicture()
{
    Viewer viewer;
    // Sized and shown so both plots have real widget sizes to render into the picture.
    viewer.dialog.resize(600, 500);
    viewer.dialog.show();
    viewer.dialog.dataReceived(samples(512));
    QTemporaryDir dir;
    QString suggested;
    PlotExport::Prompts prompts;
    // Records the suggested name and filter and answers with a path in the temporary directory, so
    // no file dialog opens.
    prompts.chooseSaveFile = [&](QWidget *, const QString &, const QString &name, const QString &filter) {
        suggested = name + QLatin1Char(' ') + filter;
        return dir.filePath(QStringLiteral("echo.png"));
    };
    // Any warning fails the test with its text.
    prompts.warn = [](QWidget *, const QString &, const QString &text) { QFAIL(qPrintable(text)); };
    viewer.dialog.setExportPrompts(prompts);

    viewer.dialog.findChild<QAction *>(QStringLiteral("actionSavePng"))->trigger();

    // The suggested name is Wave. followed by three dot-separated two-digit fields and .png, then
    // a space and the PNG filter.
    QVERIFY2(QRegularExpression(QStringLiteral("^Wave\\.\\d\\d\\.\\d\\d\\.\\d\\d\\.png PNG \\(\\*\\.png\\)$")).match(suggested).hasMatch(),
             qPrintable(suggested));
    const QImage image(dir.filePath(QStringLiteral("echo.png")));
    // The plots are stacked: the picture is as wide as the wider plot and as tall as both
    // together.
    QCOMPARE(image.width(), qMax(viewer.farPlot->width(), viewer.nearPlot->width()));
    QCOMPARE(image.height(), viewer.farPlot->height() + viewer.nearPlot->height());
}

void tst_PaintWaveDataDialog::retranslateSwitchesLanguage()
{
    Viewer viewer;
    // Loads the English .qm file named by VELMORO_ENGLISH_QM; retranslate must then pick up its
    // texts.
    EnglishTranslation english(QStringLiteral(VELMORO_ENGLISH_QM));
    QVERIFY(english.isLoaded());
    viewer.dialog.retranslate();
    QCOMPARE(viewer.dialog.windowTitle(), QStringLiteral("Echo Data"));
    QCOMPARE(viewer.dialog.findChild<QLabel *>(QStringLiteral("label_9"))->text(), QStringLiteral("Memorial Depth"));
    QCOMPARE(viewer.dialog.findChild<QLabel *>(QStringLiteral("label_3"))->text(), QStringLiteral("Memorial Depth"));
    QCOMPARE(viewer.dialog.findChild<QCheckBox *>(QStringLiteral("checkBoxAutoScale_2"))->text(),
             QStringLiteral("Auto Scale"));
    QCOMPARE(viewer.nearPlot->xAxis->label(), QStringLiteral("Near samples"));
    QCOMPARE(viewer.farPlot->xAxis->label(), QStringLiteral("Far samples (farthest first)"));
    QCOMPARE(viewer.nearPlot->yAxis->label(), QStringLiteral("Amplitude (raw)"));
    QCOMPARE(viewer.farPlot->yAxis->label(), QStringLiteral("Amplitude (raw)"));

    // With the translation removed, retranslate restores the untranslated source texts.
    english.remove();
    viewer.dialog.retranslate();
    QCOMPARE(viewer.dialog.windowTitle(), QStringLiteral("回波数据"));
    QCOMPARE(viewer.nearPlot->xAxis->label(), QStringLiteral("近区采样点"));
    QCOMPARE(viewer.farPlot->xAxis->label(), QStringLiteral("远区采样点(由远及近)"));
    QCOMPARE(viewer.farPlot->yAxis->label(), QStringLiteral("幅度(原始值)"));
}

// QTEST_MAIN rather than the GUI-less form, because the dialog and plots are widgets.
QTEST_MAIN(tst_PaintWaveDataDialog)
#include "tst_paintwavedatadialog.moc"
