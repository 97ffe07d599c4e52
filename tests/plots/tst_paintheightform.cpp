/*
 * Drives PaintHeightForm by calling its height slots and sampleTick() directly, with the sample
 * timer stopped. It then checks what lands in the plot's two graphs and their text items, the
 * axes, the spin boxes and the exported files. HeightWindow finds the plot, timer and spin boxes
 * by object name, so those names in the form must stay as they are. Each sample adds one point per
 * curve at the next key, 20 keys a second, and a curve with no height yet, or one silent too long,
 * gets a NaN point. Export tests replace the file dialog and the warning box with
 * PlotExport::Prompts callbacks, so nothing blocks.
 */
#include "paintheightform.h"
#include "englishtranslation.h"

#include "graphcontents.h"

#include <qcustomplot.h>

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cmath>

namespace {

// Returns whole numbers from `from` to `to` inclusive; for example, sequence(1, 19) has 19 values.
QVector<double> sequence(double from, double to)
{
    QVector<double> result;
    for (double value = from; value <= to; ++value)
        result.append(value);
    return result;
}

// Returns the distance between the first two laid-out ticks, or 0 when fewer than two exist. The
// tick vector is filled when the plot is laid out, so call replot() first.
double tickSpacing(const QCPAxis *axis)
{
    const QVector<double> ticks = axis->tickVector();
    return ticks.size() >= 2 ? ticks.at(1) - ticks.at(0) : 0.0;
}

// The window's parts as the user and the device forms reach them.
struct HeightWindow
{
    // Declared before plot and timer so that the form exists when their initializers search its
    // children; reordering these members would search an unbuilt form.
    PaintHeightForm form;
    QCustomPlot *plot = form.findChild<QCustomPlot *>(QStringLiteral("widget"));
    QTimer *timer = form.findChild<QTimer *>(QStringLiteral("sampleTimer"));

    HeightWindow() { timer->stop(); } // the tests drive the tick

    QSpinBox *spinBox(const char *name) { return form.findChild<QSpinBox *>(QLatin1String(name)); }
    // Assumes that item i of the plot is the label of curve i; qobject_cast gives null for an item
    // of another type.
    QCPItemText *label(int curve) { return qobject_cast<QCPItemText *>(plot->item(curve)); }
    QCPGraph *graph(int curve) { return plot->graph(curve); }

    // One sample with fresh heights from both radars: the heights are set first, then the tick
    // records them.
    void tick(double height, double height2)
    {
        form.dataReceived(height);
        form.dataReceived2(height2);
        form.sampleTick();
    }
};

// The rows of the window's CSV export, header first, without the empty end.
QList<QByteArray> exported(const PaintHeightForm &form)
{
    // The temporary directory and the file are removed on return, after the contents have been
    // read.
    QTemporaryDir dir;
    const QString fileName = dir.filePath(QStringLiteral("history.csv"));
    // A failure gives an empty list, which is distinct from a header-only export of size 1.
    if (!form.exportCsv(fileName))
        return {};
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<QByteArray> lines = file.readAll().split('\n');
    // A trailing newline makes split() yield an empty last element, which is dropped here.
    if (lines.value(lines.size() - 1).isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

class tst_PaintHeightForm : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs each private slot as a test; a name_data() slot supplies the rows that its
    // name() slot fetches.
    void samplesEvery50msFromConstruction();
    void drawsNothingBeforeTheFirstHeight();
    void firstFillAppendsTwice();
    void loweringStorageShrinksOneValuePerTick();
    void hiddenWindowCatchesUpWhenShown();
    void sampleLimitIsSharedByAllWindows();
    void windowSpinBoxesSetRanges_data();
    void windowSpinBoxesSetRanges();
    void autoScaleStartsOnAndFitsWhenShown();
    void autoScaleCoversBothCurves_data();
    void autoScaleCoversBothCurves();
    void secondCurveAppearsWithTheSecondRadar();
    void silenceLeavesAGapNotAFlatLine();
    void labelSitsBesideCurveEnd_data();
    void labelSitsBesideCurveEnd();
    void retranslateSwitchesLanguage();
    void savesPicture_data();
    void savesPicture();
    void exportsEveryReceivedHeightOnce();
    void exportKeepsTheStorageTime();
    void cancelledOrFailedExport();
};

// Hidden, the window takes its 50 ms samples in arrears (when a height comes,
// once a second, when shown) instead of waking the process every 50 ms; the
// histories are the same.
void tst_PaintHeightForm::samplesEvery50msFromConstruction()
{
    QElapsedTimer sinceConstruction;
    sinceConstruction.start();
    PaintHeightForm form;
    QTimer *timer = form.findChild<QTimer *>(QStringLiteral("sampleTimer"));
    QVERIFY(timer);
    QVERIFY(timer->isActive());
    // The timer fires every second while the window is hidden and every 50 ms once it is shown.
    // The limit of 200 is 10 s at 20 samples a second.
    QCOMPARE(timer->interval(), 1000);
    QCOMPARE(PaintHeightForm::sampleLimit(), quint16(200));

    QTest::qWait(260);
    form.dataReceived(4.0);
    // Read after the height arrives, elapsed/50 bounds the number of samples due before it;
    // waiting 260 ms first makes at least 5 due.
    const qint64 gapsAtMost = sinceConstruction.elapsed() / 50;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(timer->interval(), 50);

    // Samples until the height came are gaps, the later ones the height.
    const QVector<double> samples = values(form.findChild<QCustomPlot *>()->graph(0));
    // If 4.0 never shows up, every sample counts as a gap, so the bounds check fails instead of
    // using indexOf's -1.
    const int gaps = int(samples.indexOf(4.0) < 0 ? samples.size() : samples.indexOf(4.0));
    QVERIFY2(gaps >= 5 && gaps <= gapsAtMost, qPrintable(QString::number(gaps)));
    QVERIFY(std::all_of(samples.cbegin(), samples.cbegin() + gaps, [](double v) { return std::isnan(v); }));
    QCOMPARE(samples.mid(gaps), QVector<double>(samples.size() - gaps, 4.0));

    form.hide();
    QCOMPARE(timer->interval(), 1000);
}

// Nothing is drawn before the first height: no point at 0 m that the first
// height would join with a vertical stroke, and no "0.000" label.
void tst_PaintHeightForm::drawsNothingBeforeTheFirstHeight()
{
    HeightWindow window;
    window.form.show();
    for (int i = 0; i < 3; ++i)
        window.form.sampleTick();

    for (int curve : {0, 1}) {
        // Ticks without heights still add points, NaN ones at keys 0, 1 and 2, which keeps the
        // time axis running.
        QCOMPARE(window.graph(curve)->dataCount(), 3);
        QCOMPARE(keys(window.graph(curve)), (QVector<double>{0, 1, 2}));
        const QVector<double> drawn = values(window.graph(curve));
        QVERIFY(std::all_of(drawn.cbegin(), drawn.cend(), [](double v) { return std::isnan(v); }));
        QVERIFY(!window.label(curve)->visible());
    }

    window.form.dataReceived(2.5);
    window.form.sampleTick();
    QCOMPARE(values(window.graph(0)).last(), 2.5);
    // The first height does not back-fill: the sample at key 2 stays NaN.
    QVERIFY(std::isnan(values(window.graph(0)).at(2)));
    QVERIFY(window.label(0)->visible());
    // Labels print three decimals.
    QCOMPARE(window.label(0)->text(), QStringLiteral("2.500"));
    QVERIFY(!window.label(1)->visible());
}

void tst_PaintHeightForm::firstFillAppendsTwice()
{
    HeightWindow window;
    window.spinBox("spinBoxStorageLength")->setValue(1); // 20 samples
    window.form.show();

    for (int i = 0; i < 19; ++i)
        window.tick(i, 100 + i);
    QCOMPARE(values(window.graph(0)), sequence(0, 18));

    window.tick(19, 119);
    // The twentieth sample reaches the 20-sample limit from one below it, so 0 drops and 19 is
    // stored twice, 20 values in all.
    QCOMPARE(values(window.graph(0)), sequence(1, 19) << 19);
    QCOMPARE(values(window.graph(1)), sequence(101, 119) << 119);

    window.tick(20, 120);
    // The history is full now: 1 drops and 20 appends, and keys are renumbered from 0 rather than
    // carried on from 20.
    QCOMPARE(values(window.graph(0)), sequence(2, 19) << 19 << 20);
    QCOMPARE(keys(window.graph(0)), sequence(0, 19));
}

void tst_PaintHeightForm::loweringStorageShrinksOneValuePerTick()
{
    HeightWindow window;
    // 20 s is 400 samples, reached after 400 of the 450 ticks.
    window.spinBox("spinBoxStorageLength")->setValue(20);
    window.form.show();
    for (int i = 0; i < 450; ++i)
        window.tick(i, i);
    QCOMPARE(window.graph(0)->dataCount(), 400);

    // 10 s is 200 samples. Each tick over the limit drops two values and adds one, so the count
    // falls 399, 398 and so on, until it holds at 200 from the 200th tick.
    window.spinBox("spinBoxStorageLength")->setValue(10);
    QVector<int> sizes;
    QVector<int> expected;
    for (int i = 0; i < 202; ++i) {
        window.tick(450 + i, 450 + i);
        sizes << window.graph(0)->dataCount();
        expected << qMax(399 - i, 200);
        QCOMPARE(window.graph(1)->dataCount(), sizes.last());
    }
    QCOMPARE(sizes, expected);
    // After 202 ticks the last 200 heights remain, 452 through 651.
    QCOMPARE(values(window.graph(0)), sequence(452, 651));
}

void tst_PaintHeightForm::hiddenWindowCatchesUpWhenShown()
{
    HeightWindow window;
    // While the window is hidden, the ticks only fill the histories; the graphs and labels are
    // brought up to date when it is shown.
    for (double height : {1.5, 2.5, 3.5})
        window.tick(height, -height);
    QVERIFY(!window.form.isVisible());

    window.form.show();
    QCOMPARE(values(window.graph(0)), (QVector<double>{1.5, 2.5, 3.5}));
    QCOMPARE(values(window.graph(1)), (QVector<double>{-1.5, -2.5, -3.5}));
    QCOMPARE(window.label(0)->text(), QStringLiteral("3.500"));
    QCOMPARE(window.label(1)->text(), QStringLiteral("-3.500"));

    window.form.hide();
    // After hiding again and ticking once more, showing adds the missed sample.
    window.tick(4.5, 0);
    window.form.show();
    QCOMPARE(values(window.graph(0)), (QVector<double>{1.5, 2.5, 3.5, 4.5}));
}

void tst_PaintHeightForm::sampleLimitIsSharedByAllWindows()
{
    HeightWindow first;
    HeightWindow second;
    second.spinBox("spinBoxStorageLength")->setValue(1);
    // 1 s at 20 samples a second is 20, and the static limit now bounds every window.
    QCOMPARE(PaintHeightForm::sampleLimit(), quint16(20));

    // The first window's own box still reads 10 s, yet it keeps 20 samples.
    first.form.show();
    for (int i = 0; i < 25; ++i)
        first.tick(i, i);
    QCOMPARE(first.spinBox("spinBoxStorageLength")->value(), 10);
    QCOMPARE(first.graph(0)->dataCount(), 20);

    // A new window sets the limit from its own box.
    PaintHeightForm third;
    QCOMPARE(PaintHeightForm::sampleLimit(), quint16(200));
}

void tst_PaintHeightForm::windowSpinBoxesSetRanges_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("xAxis");
    QTest::addColumn<double>("lower");
    QTest::addColumn<double>("upper");

    // Starting from X start 0, X range 15, Y start 0, Y range 1000; x counts 20 samples a second.
    QTest::newRow("x start 2") << "spinBoxWindowStart" << 2 << true << 40.0 << 340.0;
    QTest::newRow("x range 30") << "spinBoxWindowRange" << 30 << true << 0.0 << 600.0;
    QTest::newRow("y start 5") << "spinBoxHeightStart" << 5 << false << 5.0 << 1005.0;
    QTest::newRow("y range 100") << "spinBoxHeightRange" << 100 << false << 0.0 << 100.0;
}

void tst_PaintHeightForm::windowSpinBoxesSetRanges()
{
    QFETCH(QString, name);
    QFETCH(int, value);
    QFETCH(bool, xAxis);
    QFETCH(double, lower);
    QFETCH(double, upper);

    HeightWindow window;
    // Default x range: 15 s of 20 samples is 300 keys.
    QCOMPARE(window.plot->xAxis->range(), QCPRange(0, 300));
    // Spin boxes are looked up by object name; a wrong name gives a null pointer here.
    window.spinBox(name.toLatin1().constData())->setValue(value);
    const QCPRange range = xAxis ? window.plot->xAxis->range() : window.plot->yAxis->range();
    QCOMPARE(range.lower, lower);
    QCOMPARE(range.upper, upper);
}

void tst_PaintHeightForm::autoScaleStartsOnAndFitsWhenShown()
{
    HeightWindow window;
    QVERIFY(window.form.findChild<QCheckBox *>(QStringLiteral("checkBoxAutoReflash"))->isChecked());
    for (int i = 0; i < 40; ++i)
        window.tick(5.0, 0);
    // Hidden, the window only samples.
    QCOMPARE(window.plot->yAxis->range(), QCPRange(0, 1200));

    window.form.show();
    // Fitted when shown: y runs from 0 to the peak of 5 plus 1, x spans the 40 samples, and the
    // height-range box follows with 6.
    QCOMPARE(window.plot->yAxis->range(), QCPRange(0, 6));
    QCOMPARE(window.plot->xAxis->range(), QCPRange(0, 40));
    QCOMPARE(window.spinBox("spinBoxHeightRange")->value(), 6);
}

void tst_PaintHeightForm::autoScaleCoversBothCurves_data()
{
    QTest::addColumn<bool>("secondRadar");
    QTest::addColumn<double>("secondHeight");
    QTest::addColumn<double>("upper");
    QTest::addColumn<int>("heightRange");

    // Curve 0 peaks at 3.4.
    QTest::newRow("no second radar") << false << 0.0 << 4.4 << 4;
    QTest::newRow("second radar above") << true << 500.0 << 501.0 << 501;
    QTest::newRow("second radar below") << true << 1.0 << 4.4 << 4;
}

void tst_PaintHeightForm::autoScaleCoversBothCurves()
{
    QFETCH(bool, secondRadar);
    QFETCH(double, secondHeight);
    QFETCH(double, upper);
    QFETCH(int, heightRange);

    HeightWindow window;
    window.form.show();
    // A height start of 100 set by hand is overridden: autoscale puts both starts back to 0.
    window.spinBox("spinBoxHeightStart")->setValue(100);
    for (int i = 0; i < 50; ++i) {
        window.form.dataReceived(i == 10 ? 3.4 : 1.0);
        if (secondRadar)
            window.form.dataReceived2(secondHeight);
        window.form.sampleTick();
    }

    QCOMPARE(window.plot->yAxis->range().lower, 0.0);
    QCOMPARE(window.plot->yAxis->range().upper, upper);
    QCOMPARE(window.spinBox("spinBoxHeightRange")->value(), heightRange);
    QCOMPARE(window.spinBox("spinBoxHeightStart")->value(), 0);
    QCOMPARE(window.plot->xAxis->range().lower, 0.0);
    QCOMPARE(window.plot->xAxis->range().upper, 50.0);
    // 50 samples is 2.5 s, and the window-range box shows 2.
    QCOMPARE(window.spinBox("spinBoxWindowRange")->value(), 2);
    QCOMPARE(window.spinBox("spinBoxWindowStart")->value(), 0);
}

// A radar that falls silent for more than a second is not drawn on as if its
// last height still held: its curve breaks off, its label goes, and the next
// height starts the curve anew.
void tst_PaintHeightForm::silenceLeavesAGapNotAFlatLine()
{
    HeightWindow window;
    window.form.show();
    QElapsedTimer silence;
    window.form.dataReceived(5.0);
    window.form.dataReceived2(3.5);
    silence.start();
    window.form.sampleTick();
    QCOMPARE(values(window.graph(0)).last(), 5.0);
    QCOMPARE(values(window.graph(1)).last(), 3.5);

    // QTRY re-evaluates the condition while spinning the event loop, so the comma operator takes
    // one more sample on each try until curve 0's newest point is NaN, failing after 10 s.
    QTRY_VERIFY_WITH_TIMEOUT((window.form.sampleTick(), std::isnan(values(window.graph(0)).last())), 10000);
    // The gap must not appear before GapAfterMs has passed since the last heights.
    QVERIFY2(silence.elapsed() > PaintHeightForm::GapAfterMs, qPrintable(QString::number(silence.elapsed())));
    QVERIFY(std::isnan(values(window.graph(1)).last()));
    QVERIFY(!window.label(0)->visible());
    QVERIFY(!window.label(1)->visible());
    // Before the gap the height held, never a gap.
    const QVector<double> before = values(window.graph(0));
    // Index of the first NaN, or the vector's size if there is none.
    const int gapStart = int(std::find_if(before.cbegin(), before.cend(), [](double v) { return std::isnan(v); })
                             - before.cbegin());
    QVERIFY(gapStart >= 1);
    QCOMPARE(before.mid(0, gapStart), QVector<double>(gapStart, 5.0));

    window.form.dataReceived(6.0);
    window.form.sampleTick();
    QCOMPARE(values(window.graph(0)).last(), 6.0);
    QVERIFY(window.label(0)->visible());
    // The point before the new height is still the gap, so no stroke joins 5.0 to 6.0.
    QVERIFY(std::isnan(values(window.graph(0)).at(values(window.graph(0)).size() - 2)));
    // The silent second radar stays a gap.
    QVERIFY(std::isnan(values(window.graph(1)).last()));
}

void tst_PaintHeightForm::secondCurveAppearsWithTheSecondRadar()
{
    HeightWindow window;
    window.form.show();
    window.form.dataReceived(2.0);
    // Two samples while only the first radar speaks.
    window.form.sampleTick();
    window.form.sampleTick();
    QVERIFY(!window.label(1)->visible());

    window.form.dataReceived2(7.25);
    window.form.sampleTick();
    QVERIFY(window.label(1)->visible());
    QCOMPARE(window.label(1)->text(), QStringLiteral("7.250"));
    // The time before the second radar stays a gap: its curve starts where it spoke.
    const QCPGraphDataContainer &data = *window.graph(1)->data();
    // Three samples give one point each; the two taken before the second radar spoke stay NaN.
    QCOMPARE(data.size(), 3);
    QVERIFY(std::isnan(data.at(0)->value));
    QVERIFY(std::isnan(data.at(1)->value));
    QCOMPARE(data.at(2)->value, 7.25);
}

void tst_PaintHeightForm::labelSitsBesideCurveEnd_data()
{
    QTest::addColumn<double>("height");
    QTest::addColumn<double>("labelY");
    QTest::addColumn<QString>("text");

    // Ticks 1 m apart on y and 1 s (20 samples) apart on x.
    QTest::newRow("0.2 flips above") << 0.2 << 0.7 << QStringLiteral("0.200");
    QTest::newRow("0.5 lands on the axis") << 0.5 << 0.0 << QStringLiteral("0.500");
    QTest::newRow("3 sits below") << 3.0 << 2.5 << QStringLiteral("3.000");
    // Heights above the visible 0..5 still get a placed label, and the text rounds to 12.346.
    QTest::newRow("12.3456 rounds") << 12.3456 << 11.8456 << QStringLiteral("12.346");
}

void tst_PaintHeightForm::labelSitsBesideCurveEnd()
{
    QFETCH(double, height);
    QFETCH(double, labelY);
    QFETCH(QString, text);

    HeightWindow window;
    // Autoscale is off so that the y range set next is not refitted.
    window.form.findChild<QCheckBox *>(QStringLiteral("checkBoxAutoReflash"))->setChecked(false);
    window.spinBox("spinBoxHeightRange")->setValue(5); // y 0 .. 5
    window.form.show();
    window.plot->replot(); // lays the ticks out
    QCOMPARE(tickSpacing(window.plot->yAxis), 1.0);
    QCOMPARE(tickSpacing(window.plot->xAxis), 20.0);

    for (int i = 0; i < 10; ++i)
        window.tick(height, 0);

    const QPointF position = window.label(0)->position->coords();
    // Ten ticks end the curve at key 9, and the label sits a fifth of the 20-key x tick spacing
    // before it, at 5.
    QCOMPARE(position.x(), 9.0 - 20.0 / 5);
    QCOMPARE(position.y(), labelY);
    QCOMPARE(window.label(0)->text(), text);
    QVERIFY(window.label(0)->visible());
}

void tst_PaintHeightForm::retranslateSwitchesLanguage()
{
    HeightWindow window;
    // Loads the English translation from the path given by the build's macro; after remove(),
    // retranslate() brings back the untranslated source texts.
    EnglishTranslation english(QStringLiteral(VELMORO_ENGLISH_QM));
    QVERIFY(english.isLoaded());
    window.form.retranslate();
    QCOMPARE(window.form.windowTitle(), QStringLiteral("Height"));
    QCOMPARE(window.plot->xAxis->label(), QStringLiteral("Time(s)"));
    QCOMPARE(window.plot->yAxis->label(), QStringLiteral("Height(m)"));
    QCOMPARE(window.form.findChild<QLabel *>(QStringLiteral("label_3"))->text(), QStringLiteral("Memorial Time(s)"));
    QCOMPARE(window.form.findChild<QCheckBox *>()->text(), QStringLiteral("Auto Scale"));

    english.remove();
    window.form.retranslate();
    QCOMPARE(window.form.windowTitle(), QStringLiteral("高度"));
    QCOMPARE(window.plot->xAxis->label(), QStringLiteral("时间(s)"));
}

void tst_PaintHeightForm::savesPicture_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QByteArray>("magic");
    QTest::newRow("png") << "actionSavePng" << ".png" << QByteArray("\x89PNG");
    QTest::newRow("pdf") << "actionSavePdf" << ".pdf" << QByteArray("%PDF");
}

void tst_PaintHeightForm::savesPicture()
{
    QFETCH(QString, action);
    QFETCH(QString, suffix);
    QFETCH(QByteArray, magic);

    HeightWindow window;
    window.form.resize(600, 400);
    window.form.show();
    window.tick(3.0, 4.0);
    QTemporaryDir dir;
    QString suggested;
    PlotExport::Prompts prompts;
    // Replaces the save dialog: it records the suggested file name and answers with a path in the
    // temporary directory.
    prompts.chooseSaveFile = [&](QWidget *, const QString &, const QString &name, const QString &) {
        suggested = name;
        return dir.filePath(QStringLiteral("plot") + suffix);
    };
    // Any warning is reported as a failure, together with its text.
    prompts.warn = [](QWidget *, const QString &, const QString &text) { QFAIL(qPrintable(text)); };
    window.form.setExportPrompts(prompts);

    window.form.findChild<QAction *>(action)->trigger();

    // The trailing backslash escapes the dot that starts suffix, so "\.png" matches a literal dot;
    // the name is Height followed by three two-digit fields.
    QVERIFY2(QRegularExpression(QStringLiteral("^Height\\.\\d\\d\\.\\d\\d\\.\\d\\d\\") + suffix + QLatin1Char('$'))
                 .match(suggested)
                 .hasMatch(),
             qPrintable(suggested));
    QFile file(dir.filePath(QStringLiteral("plot") + suffix));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The first bytes must be the format's file signature.
    QVERIFY(file.read(magic.size()) == magic);
    if (suffix == QLatin1String(".png")) {
        const QImage image(file.fileName());
        // The PNG is saved at the plot widget's own pixel size.
        QCOMPARE(image.size(), window.plot->size());
    }
}

// The export holds each received height once, as it came, not the 50 ms
// samples: heights between two ticks are all there, a height sampled many
// times is there once.
void tst_PaintHeightForm::exportsEveryReceivedHeightOnce()
{
    HeightWindow window;
    window.form.sampleTick();
    // The second argument fills the validity column: 0 is written as 0, while a call without it
    // leaves the field empty.
    window.form.dataReceived(1.5, 3);
    window.form.dataReceived(1.75, 0);
    window.form.sampleTick();
    window.form.sampleTick();
    window.form.sampleTick();
    window.form.dataReceived2(2.25);
    // Going by the expected row, this reading has device 4, height 9.5 and validity 1, on channel
    // 2.
    window.form.dataReceivedFrom(4, 9.5, 1);
    window.form.dataReceived(1.875);
    window.form.sampleTick();

    const QList<QByteArray> lines = exported(window.form);
    QCOMPARE(lines.value(0), QByteArray("local_time,elapsed_s,height_m,validity,channel,device"));
    // Matches each row after the header: local ISO time with milliseconds and an offset or Z, then
    // elapsed seconds with three decimals, and captures the rest.
    const QRegularExpression row(QStringLiteral(
        "^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}(Z|[+-]\\d\\d:\\d\\d),(\\d+\\.\\d{3}),(.*)$"));
    QStringList heights;
    double previousElapsed = 0;
    for (const QByteArray &line : lines.mid(1)) {
        const QRegularExpressionMatch match = row.match(QString::fromLatin1(line));
        QVERIFY2(match.hasMatch(), line.constData());
        heights << match.captured(3);
        // Rows come in arrival order, so elapsed seconds never decrease.
        QVERIFY(match.captured(2).toDouble() >= previousElapsed);
        previousElapsed = match.captured(2).toDouble();
    }
    // height, validity, channel, device
    QCOMPARE(heights, (QStringList{"1.500,3,1,", "1.750,0,1,", "2.250,,2,", "9.500,1,2,4", "1.875,,1,"}));
    QCOMPARE(lines.at(1).split(',').at(1), QByteArray("0.000"));
}

// Heights older than the storage time leave the export as they leave the curves.
void tst_PaintHeightForm::exportKeepsTheStorageTime()
{
    HeightWindow window;
    // 1 s of storage, so a row older than a second leaves the export.
    window.spinBox("spinBoxStorageLength")->setValue(1);
    window.form.dataReceived(1.0);
    // The header plus the one row.
    QCOMPARE(exported(window.form).size(), 2);
    QTRY_COMPARE_WITH_TIMEOUT(exported(window.form).size(), 1, 10000);

    window.form.dataReceived(2.0);
    const QList<QByteArray> lines = exported(window.form);
    QCOMPARE(lines.size(), 2);
    // The new first row again reads 0.000 elapsed, with height 2.000, no validity, channel 1 and
    // no device.
    QVERIFY(lines.at(1).endsWith(",0.000,2.000,,1,"));
}

void tst_PaintHeightForm::cancelledOrFailedExport()
{
    HeightWindow window;
    QStringList warnings;
    QString answer;
    PlotExport::Prompts prompts;
    // The answer returned by the dialog callback is set for each step; an empty answer means the
    // user cancelled.
    prompts.chooseSaveFile = [&](QWidget *, const QString &, const QString &, const QString &) { return answer; };
    prompts.warn = [&](QWidget *, const QString &, const QString &text) { warnings << text; };
    window.form.setExportPrompts(prompts);
    QAction *exportCsv = window.form.findChild<QAction *>(QStringLiteral("actionExportCsv"));

    exportCsv->trigger(); // cancelled
    QVERIFY(warnings.isEmpty());

    // A path in a directory that does not exist makes the write fail.
    answer = QStringLiteral("/nonexistent-directory/history.csv");
    exportCsv->trigger();
    // A single warning naming the path, in the untranslated source language.
    QCOMPARE(warnings, QStringList{QStringLiteral("无法写入文件 /nonexistent-directory/history.csv")});
}

QTEST_MAIN(tst_PaintHeightForm)
#include "tst_paintheightform.moc"
