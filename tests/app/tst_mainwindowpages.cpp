#include "mainwindow.h"
#include "ui_basedialog.h"
#include "ui_mainwindow.h"

#include <QLineEdit>
#include <QtTest>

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

private:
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
    action(link)->setChecked(true);
    action(model)->setChecked(true);
    auto *form = qobject_cast<BaseDialog *>(window->ui->stackedWidget->currentWidget());
    QVERIFY(form);
    QWidget *linkPage = form->ui->stackedWidget->currentWidget();
    QWidget *widget = nullptr;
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
    window->model2Form.on_pushButtonDetectParamAdvance_clicked();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QWidget *field = dialog.findChild<QWidget *>(QStringLiteral("spinBoxPulseWidth"));
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    field->setFocus();

    QTest::keyClick(field, Qt::Key_Escape);

    QTRY_VERIFY(!dialog.isVisible());
}

QTEST_MAIN(TestMainWindowPages)
#include "tst_mainwindowpages.moc"
