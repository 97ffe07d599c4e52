/*
 * Checks that after closeWindowsOnTerminationSignals, raising SIGTERM or SIGINT inside the running
 * event loop makes QCoreApplication::exec return 0 and leaves every top-level widget hidden. Each
 * row builds its own MainWindow and, depending on the row, also shows extra dialogs, the plot
 * windows or a nested modal message box. The signal is raised from a zero-delay timer, so it
 * arrives only once exec is running.
 */
#include "mainwindow.h"
#include "signalquit.h"

#include <QMessageBox>
#include <QtTest>

#include <csignal>
#include <memory>

// SIGTERM and SIGINT end the event loop whatever windows are open, closing
// each of them on the way.
class TestSignalQuit : public QObject
{
    Q_OBJECT

private slots:
    void signalEndsTheLoop_data();
    void signalEndsTheLoop();
};

void TestSignalQuit::signalEndsTheLoop_data()
{
    QTest::addColumn<int>("signal");
    QTest::addColumn<QString>("alsoOpen");
    QTest::newRow("SIGTERM, main window only") << int(SIGTERM) << QString();
    QTest::newRow("SIGINT, main window only") << int(SIGINT) << QString();
    QTest::newRow("SIGTERM, advanced dialog open") << int(SIGTERM) << QStringLiteral("advanced");
    QTest::newRow("SIGINT, plot windows open") << int(SIGINT) << QStringLiteral("plots");
    QTest::newRow("SIGTERM, modal box open") << int(SIGTERM) << QStringLiteral("modal box");
}

void TestSignalQuit::signalEndsTheLoop()
{
    QFETCH(int, signal);
    QFETCH(QString, alsoOpen);
    auto window = std::make_unique<MainWindow>();
    window->show();
    // This is installed after show and before the loop starts, so the handling is in place when
    // raise fires.
    closeWindowsOnTerminationSignals();
    Model2Form &form = window->model2Form;
    if (alsoOpen == QLatin1String("advanced")) {
        form.advanceDialog.show();
    } else if (alsoOpen == QLatin1String("plots")) {
        form.heightPlot.show();
        form.waveDataDialog.show();
    }

    bool boxShown = false;
    // A zero-delay single shot runs at the loop's first pass, so the signal is raised while exec
    // is on the stack.
    QTimer::singleShot(0, window.get(), [&] {
        if (alsoOpen != QLatin1String("modal box")) {
            ::raise(signal);
            return;
        }
        QMessageBox box(QMessageBox::Question, QStringLiteral("Velmoro"), QStringLiteral("?"),
                        QMessageBox::Yes | QMessageBox::No, window.get());
        // This timer fires inside box.exec's nested loop, so the signal arrives while the modal
        // box is up. boxShown proves the box really was visible at that moment.
        QTimer::singleShot(0, &box, [&] {
            boxShown = box.isVisible();
            ::raise(signal);
        });
        box.exec();
    });
    // A signal that is not handled ends the test process; one handled but
    // ignored leaves this loop running until the test times out.
    QCOMPARE(QCoreApplication::exec(), 0);

    // boxShown is expected to be true only in the modal-box row.
    QCOMPARE(boxShown, alsoOpen == QLatin1String("modal box"));
    QVERIFY(!window->isVisible());
    QVERIFY(!form.advanceDialog.isVisible());
    QVERIFY(!form.heightPlot.isVisible());
    QVERIFY(!form.waveDataDialog.isVisible());
    // This catches any other top-level widget left open, naming it in the failure message.
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget *widget : windows)
        QVERIFY2(!widget->isVisible(), qPrintable(widget->objectName()));
}

QTEST_MAIN(TestSignalQuit)
#include "tst_signalquit.moc"
