/*
 * Tests what a user sees on a first start and after a restart. Each test begins by clearing the
 * application's stored settings, then builds MainWindow objects and inspects their generated ui
 * members. One test destroys a window after choosing a model and a link, so that a second window
 * can be checked for restoring them. The others check the empty device-area hint, the scroll
 * position when a form is shown, and that Qt's own button texts switch with the language menu.
 * After the settings are cleared, each window starts in Chinese.
 */
#include "mainwindow.h"
#include "ui_basedialog.h"
#include "ui_mainwindow.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QtTest>

#include <memory>

// What a user meets at the first start and at the next one.
class TestFirstStart : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void emptyAreaSaysWhatToDo();
    void lastChoicesComeBack_data();
    void lastChoicesComeBack();
    void formOpensAtItsTop();
    void qtTextsFollowTheLanguage();
};

void TestFirstStart::init()
{
    // Clearing the settings makes every window start as on a first run. lastChoicesComeBack writes
    // into these same settings, so without this its rows would leak into one another and into the
    // other tests.
    QSettings(QStringLiteral("KLV"), QStringLiteral("Velmoro")).clear();
}

void TestFirstStart::emptyAreaSaysWhatToDo()
{
    MainWindow window;
    QCOMPARE(window.ui->stackedWidget->currentWidget(), window.ui->page);
    auto *hint = window.ui->page->findChild<QLabel *>(QStringLiteral("labelChooseModel"));
    QVERIFY(hint);
    QCOMPARE(hint->text(), QStringLiteral("请选择设备型号"));
    // The label is looked up once, so the language switch must retranslate this same object in
    // place.
    window.ui->actionEN->trigger();
    QCOMPARE(hint->text(), QStringLiteral("Choose a device model"));
    window.ui->actionCN->trigger();
    QCOMPARE(hint->text(), QStringLiteral("请选择设备型号"));
}

void TestFirstStart::lastChoicesComeBack_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("link");
    QTest::addColumn<int>("formIndex");
    QTest::addColumn<int>("linkPage"); // BaseDialog's link page index

    // formIndex is the main stacked widget's page: 0 for the 1000M form, 1 for the 77G forms, 2
    // for the 24G forms. linkPage is 0 for serial, 1 for TCP client, 2 for CAN and 3 for TCP
    // server.
    QTest::newRow("800M 77G over CAN") << "action800M_77G" << "actionCAN" << 1 << 2;
    QTest::newRow("100M 24G as TCP client") << "action100M_24G" << "actionNet" << 2 << 1;
    QTest::newRow("1000M over RS485") << "action1000M" << "actionRS485" << 0 << 0;
    QTest::newRow("300M 24G as TCP server") << "action300M_24G" << "actionNetServer" << 2 << 3;
}

void TestFirstStart::lastChoicesComeBack()
{
    QFETCH(QString, model);
    QFETCH(QString, link);
    QFETCH(int, formIndex);
    QFETCH(int, linkPage);

    {
        // The inner scope destroys this window before the next one is built, so the second window
        // can only learn the choices from what the first one saved.
        MainWindow first;
        first.findChild<QAction *>(model)->trigger();
        first.findChild<QAction *>(link)->trigger();
    }
    MainWindow next;
    QVERIFY(next.findChild<QAction *>(model)->isChecked());
    QVERIFY(next.findChild<QAction *>(link)->isChecked());
    QCOMPARE(next.ui->stackedWidget->currentIndex(), formIndex);
    auto *form = qobject_cast<BaseDialog *>(next.ui->stackedWidget->currentWidget());
    QVERIFY(form);
    QCOMPARE(form->ui->stackedWidget->currentIndex(), linkPage);
}

void TestFirstStart::formOpensAtItsTop()
{
    MainWindow window;
    window.resize(900, 400); // the 24G form is far taller
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QScrollBar *scroll = window.ui->scrollArea->verticalScrollBar();

    window.ui->action500M_24G->trigger();
    // QTRY waits until the taller form is laid out and the bar has a range; a value of 0 before
    // that would prove nothing.
    QTRY_VERIFY(scroll->maximum() > 0);
    QTest::qWait(50); // the layout pass after showing the form
    QCOMPARE(scroll->value(), 0);

    // Scrolled down in one form, a form not seen before still starts at its top.
    scroll->setValue(scroll->maximum() / 2);
    // Confirms the bar really moved, so the check after the model switch shows a reset and not an
    // untouched value.
    QVERIFY(scroll->value() > 0);
    window.ui->action800M_77G->trigger();
    QTest::qWait(50);
    QCOMPARE(scroll->value(), 0);
}

void TestFirstStart::qtTextsFollowTheLanguage()
{
    MainWindow window;
    // A new box on each call reads the standard Cancel text from the translators installed at that
    // moment.
    const auto cancelText = [] {
        QDialogButtonBox box(QDialogButtonBox::Cancel);
        return box.button(QDialogButtonBox::Cancel)->text();
    };
    QCOMPARE(cancelText(), QStringLiteral("取消"));
    window.ui->actionEN->trigger();
    QCOMPARE(cancelText(), QStringLiteral("Cancel"));
    // The application's own translations load with Qt's: this context's string now comes out in
    // English.
    QCOMPARE(QCoreApplication::translate("NetServerDialog", "蓝"), QStringLiteral("Blue"));
    window.ui->actionCN->trigger();
    window.ui->actionCN->trigger(); // twice stacks nothing
    QCOMPARE(cancelText(), QStringLiteral("取消"));
    // Switching to English after choosing Chinese twice shows that no extra Chinese translator
    // remains to override the English text.
    window.ui->actionEN->trigger();
    QCOMPARE(cancelText(), QStringLiteral("Cancel"));
}

QTEST_MAIN(TestFirstStart)
#include "tst_firststart.moc"
