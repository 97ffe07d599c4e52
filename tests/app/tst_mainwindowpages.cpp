/*
 * Tests the main window as shown on screen. init shows a new window and waits until it is active,
 * so focus and key clicks reach it; cleanup destroys it. Tests pick models and links through the
 * named menu actions found by the action helper. They then press Esc, grab the scroll bar's
 * pixels, open the about box, or run a radar simulator on a pseudo-terminal and let the serial
 * page's search switch the model. Checks read MainWindow's ui members and forms directly.
 */
#include "mainwindow.h"
#include "radarsimprocess.h"
#include "ui_basedialog.h"
#include "ui_comform.h"
#include "ui_mainwindow.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QScrollBar>
#include <QtTest>

#include <algorithm>
#include <memory>

// What the main window does with its pages and menus as a user works with it.
class TestMainWindowPages : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void escapeKeepsThePages_data();
    void escapeKeepsThePages();
    void escapeStillClosesRealDialogs();
    void modelSwitchClosesThePreviousPlotWindows_data();
    void modelSwitchClosesThePreviousPlotWindows();
    void scrollBarHandleShowsWhereTheViewIs_data();
    void scrollBarHandleShowsWhereTheViewIs();
    void languageMenuMarksTheLanguage();
    void aboutShowsVersionBuildAndQt();
    void foundRadarOfAnotherFamilySwitchesModel();

private:
    // Looks a menu action up by object name; an unknown name gives nullptr.
    QAction *action(const QString &name) const { return window->findChild<QAction *>(name); }

    std::unique_ptr<MainWindow> window;
};

void TestMainWindowPages::init()
{
    window = std::make_unique<MainWindow>();
    window->show();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
}

void TestMainWindowPages::cleanup()
{
    window.reset();
}

void TestMainWindowPages::escapeKeepsThePages_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("field"); // in the device form or its shown link page
    QTest::newRow("1000M, 检测周期") << "action1000M" << "actionUART" << "spinBoxPeriod";
    QTest::newRow("800M 77G, 位置描述") << "action800M_77G" << "actionUART" << "lineEditLocationDesc";
    QTest::newRow("500M 24G, 检测周期") << "action500M_24G" << "actionUART" << "spinBoxDetectPeriod";
    QTest::newRow("500M 24G, CAN ID") << "action500M_24G" << "actionUART" << "lineEditCanId";
    QTest::newRow("24G serial page, 波特率") << "action500M_24G" << "actionUART" << "comboBoxComPortBaud";
    QTest::newRow("1000M TCP client page, IP") << "action1000M" << "actionNet" << "lineEditIP";
    QTest::newRow("77G TCP server page, 端口号") << "action1000M_77G" << "actionNetServer" << "spinBoxPort";
    QTest::newRow("24G CAN page, 设备") << "action500M_24G" << "actionCAN" << "comboBoxCanDeviceName";
}

// Esc rejects a dialog; the forms and their link pages are dialogs shown
// inside the window, and rejecting one would blank the device area.
void TestMainWindowPages::escapeKeepsThePages()
{
    QFETCH(QString, model);
    QFETCH(QString, link);
    QFETCH(QString, field);
    // Checking the link first sets the link page on every form, so the model's form appears with
    // that page already current.
    action(link)->setChecked(true);
    action(model)->setChecked(true);
    auto *form = qobject_cast<BaseDialog *>(window->ui->stackedWidget->currentWidget());
    QVERIFY(form);
    QWidget *linkPage = form->ui->stackedWidget->currentWidget();
    QWidget *widget = nullptr;
    // Several pages can hold children of the same name; only a visible one is used, the last found
    // if more than one is.
    for (QWidget *candidate : form->findChildren<QWidget *>(field)) {
        if (candidate->isVisible())
            widget = candidate;
    }
    QVERIFY2(widget, qPrintable(field));
    widget->setFocus();
    QTRY_VERIFY(widget->hasFocus());

    QTest::keyClick(widget, Qt::Key_Escape);
    QTest::keyClick(widget, Qt::Key_Escape);

    QVERIFY(form->isVisible());
    QVERIFY(linkPage->isVisible());
    QVERIFY(widget->isVisible());
}

void TestMainWindowPages::escapeStillClosesRealDialogs()
{
    action(QStringLiteral("action500M_24G"))->setChecked(true);
    AdvanceDetectParamDialog &dialog = window->model2Form.advanceDialog;
    // The slot is called directly instead of through its button, and it opens the advanced dialog
    // as a window of its own.
    window->model2Form.on_pushButtonDetectParamAdvance_clicked();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QWidget *field = dialog.findChild<QWidget *>(QStringLiteral("spinBoxPulseWidth"));
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    field->setFocus();

    QTest::keyClick(field, Qt::Key_Escape);

    // A real dialog is rejected by Esc and hidden, unlike the embedded pages in the test above.
    QTRY_VERIFY(!dialog.isVisible());
}

void TestMainWindowPages::modelSwitchClosesThePreviousPlotWindows_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::newRow("24G to 1000M") << "action500M_24G" << "action1000M";
    QTest::newRow("77G to 24G") << "action800M_77G" << "action100M_24G";
    QTest::newRow("1000M to 77G") << "action1000M" << "action1000M_77G";
}

void TestMainWindowPages::modelSwitchClosesThePreviousPlotWindows()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    action(from)->trigger();
    QWidget *previous = window->ui->stackedWidget->currentWidget();
    QList<QWidget *> windows;
    // The 1000M form is no RadarConfigForm, so for it only model1Form's height plot is opened.
    if (auto *form = qobject_cast<RadarConfigForm *>(previous)) {
        form->on_pushButtonHeightPaint_clicked();
        form->on_pushButtonShowWavData_clicked();
        windows = {&form->heightPlot, &form->waveDataDialog};
    } else {
        window->model1Form.on_pushButtonHeightPaint_clicked();
        windows = {&window->model1Form.heightPlot};
    }
    for (QWidget *plotWindow : windows)
        QVERIFY(plotWindow->isVisible());
    // Another model of the same family keeps them.
    if (from == QLatin1String("action800M_77G")) {
        // 800M and 1000M 77G share the 77G form, so its plot windows stay open.
        action(QStringLiteral("action1000M_77G"))->trigger();
        QVERIFY(windows.first()->isVisible());
    }

    action(to)->trigger();

    for (QWidget *plotWindow : windows)
        QVERIFY(!plotWindow->isVisible());
}

void TestMainWindowPages::scrollBarHandleShowsWhereTheViewIs_data()
{
    QTest::addColumn<double>("position"); // of the view, 0 the top of the form, 1 its bottom
    QTest::newRow("top") << 0.0;
    QTest::newRow("middle") << 0.5;
    QTest::newRow("bottom") << 1.0;
}

// What the eye takes for the handle is the darker part of the bar: it must be
// the handle, as long as the view is against the form, where the view is.
void TestMainWindowPages::scrollBarHandleShowsWhereTheViewIs()
{
    QFETCH(double, position);
    window->resize(900, 500);
    action(QStringLiteral("action500M_24G"))->trigger();
    QScrollBar *bar = window->ui->scrollArea->verticalScrollBar();
    QTRY_VERIFY(bar->maximum() > 0);
    // position scales the range: 0.5 with a maximum of 1000 sets the value 500.
    bar->setValue(qRound(position * bar->maximum()));

    // The bar is rendered to an image, and a column down its middle gives one lightness value per
    // pixel row.
    const QImage image = bar->grab().toImage();
    QVector<int> lightness;
    for (int y = 0; y < image.height(); ++y)
        lightness << image.pixelColor(image.width() / 2, y).lightness();
    const auto [darkest, lightest] = std::minmax_element(lightness.cbegin(), lightness.cend());
    // A spread of at least 60 on QColor's 0 to 255 lightness scale is required before the midpoint
    // serves as the threshold.
    QVERIFY2(*lightest - *darkest >= 60, "the handle stands out from its groove");
    const int threshold = (*darkest + *lightest) / 2;
    // first is the first row darker than the midpoint; last is the last such row, found by
    // searching backwards.
    const int first = int(std::find_if(lightness.cbegin(), lightness.cend(), [threshold](int l) { return l < threshold; }) - lightness.cbegin());
    const int last = int(lightness.crend() - std::find_if(lightness.crbegin(), lightness.crend(), [threshold](int l) { return l < threshold; })) - 1;

    const double length = image.height();
    // The handle's share of the bar is the page step over the whole range plus one page. For
    // example, a maximum of 1000 and a page step of 500 give 1/3, so at position 0.5 the handle
    // starts at 0.5 × 2/3 = 1/3 of the length.
    const double fraction = double(bar->pageStep()) / (bar->maximum() - bar->minimum() + bar->pageStep());
    const double start = position * (1.0 - fraction) * length;
    // Each end of the dark run may be off by up to 5% of the bar's length.
    const double tolerance = 0.05 * length;
    QVERIFY2(qAbs(first - start) <= tolerance, qPrintable(QStringLiteral("dark from %1, handle from %2").arg(first).arg(start)));
    QVERIFY2(qAbs(last + 1 - (start + fraction * length)) <= tolerance,
             qPrintable(QStringLiteral("dark to %1, handle to %2").arg(last + 1).arg(start + fraction * length)));
}

void TestMainWindowPages::languageMenuMarksTheLanguage()
{
    // Chinese is marked at start, and the two entries stay exclusive in both directions.
    QVERIFY(window->ui->actionCN->isChecked());
    QVERIFY(!window->ui->actionEN->isChecked());
    window->ui->actionEN->trigger();
    QVERIFY(window->ui->actionEN->isChecked());
    QVERIFY(!window->ui->actionCN->isChecked());
    window->ui->actionCN->trigger();
    QVERIFY(window->ui->actionCN->isChecked());
    QVERIFY(!window->ui->actionEN->isChecked());
}

void TestMainWindowPages::aboutShowsVersionBuildAndQt()
{
    QCOMPARE(window->ui->menu_5->title(), QStringLiteral("帮助"));
    QVERIFY(window->ui->menu_5->actions().contains(window->ui->actionAbout));

    window->ui->actionAbout->trigger();

    QMessageBox *box = nullptr;
    QTRY_VERIFY((box = window->findChild<QMessageBox *>()) && box->isVisible());
    // The title is the program name, a space and the build stamp. Skipping that prefix leaves the
    // stamp alone, which is then matched against the box's second line.
    const QString stamp = window->windowTitle().mid(int(qstrlen("Velmoro ")));
    QVERIFY(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$")).match(stamp).hasMatch());
    const QStringList lines = box->text().split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 3);
    QVERIFY2(QRegularExpression(QStringLiteral("^Velmoro \\d+\\.\\d+")).match(lines.at(0)).hasMatch(), qPrintable(lines.at(0)));
    QCOMPARE(lines.at(1), QStringLiteral("构建时间: ") + stamp);
    QCOMPARE(lines.at(2), QStringLiteral("Qt ") + QLatin1String(qVersion()));
    box->button(QMessageBox::Ok)->click();
    // After OK the box must be gone, not just hidden, or findChild would still find it.
    QTRY_VERIFY(!window->findChild<QMessageBox *>());
}

void TestMainWindowPages::foundRadarOfAnotherFamilySwitchesModel()
{
    // The simulated radar is of the 77G family at 57600 baud, while the search starts from the 24G
    // form.
    RadarSimProcess radar({ QStringLiteral("--family"), QStringLiteral("77G"), QStringLiteral("--baud"),
                            QStringLiteral("57600"), QStringLiteral("--strict-baud") });
    QVERIFY2(radar.start(), qPrintable(radar.errorString()));
    action(QStringLiteral("action300M_24G"))->trigger();
    Ui::ComForm *searched = window->model2Form.comForm.ui;
    // Only the simulator's pseudo-terminal is offered to the search.
    searched->comboBoxComPortNum->clear();
    searched->comboBoxComPortNum->addItem(radar.ptyPath());
    searched->pushButtonFindRadar->click();
    // The search may take a while, so up to 30 s is allowed for it to finish.
    QTRY_VERIFY_WITH_TIMEOUT(!window->model2Form.comForm.isSearching(), 30000);

    // The 77G form is on screen with the radar's port and rate chosen, as if
    // picked from the menu.
    QVERIFY(action(QStringLiteral("action1000M_77G"))->isChecked());
    QCOMPARE(window->ui->stackedWidget->currentWidget(), &window->model77gForm);
    const Ui::ComForm *chosen = window->model77gForm.comForm.ui;
    QCOMPARE(chosen->comboBoxComPortNum->currentText(), radar.ptyPath());
    QCOMPARE(chosen->comboBoxComPortBaud->currentText(), QStringLiteral("57600"));
    QVERIFY(chosen->labelFindRadar->text().startsWith(QStringLiteral("找到雷达: ")));
    // The switch is also stored under LastModel, the setting a new window reads to restore its
    // model.
    QCOMPARE(QSettings(QStringLiteral("KLV"), QStringLiteral("Velmoro")).value(QStringLiteral("LastModel")).toString(),
             QStringLiteral("action1000M_77G"));
    QVERIFY(window->labelReport.text().startsWith(QStringLiteral("找到雷达: ")));
}

QTEST_MAIN(TestMainWindowPages)
#include "tst_mainwindowpages.moc"
