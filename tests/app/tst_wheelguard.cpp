/*
 * Checks that the application-wide WheelGuard filter lets a combo or spin box take a wheel notch
 * only while it has focus, and that otherwise the notch scrolls the surrounding form. Each row
 * builds a fresh scroll area with the box between two tall spacers and scrolls the box into view.
 * It then gives focus either to the box or to a line edit above it, sends one wheel event, and
 * compares the box value and the scroll bar position before and after.
 */
#include "wheelguard.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QtTest>

// A long form in a scroll area with a box in its middle, as the device forms are.
class TestWheelGuard : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void boxTakesTheWheelOnlyWithFocus_data();
    void boxTakesTheWheelOnlyWithFocus();

private:
    WheelGuard guard;
};

namespace {

// One notch of the wheel turned down over the widget's centre.
void turnWheelDown(QWidget *widget)
{
    const QPoint centre = widget->rect().center();
    QWheelEvent wheel(centre, widget->mapToGlobal(centre), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &wheel);
}

// Combo boxes are compared by current index; spin and double spin boxes both expose a "value"
// property, so one QVariant comparison covers int and double.
QVariant boxValue(QWidget *box)
{
    if (auto *combo = qobject_cast<QComboBox *>(box))
        return combo->currentIndex();
    return box->property("value");
}

} // namespace

void TestWheelGuard::initTestCase()
{
    // Installed on the application, the filter sees each wheel event before the widget it is sent
    // to.
    qApp->installEventFilter(&guard);
}

void TestWheelGuard::boxTakesTheWheelOnlyWithFocus_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("focused");
    QTest::addColumn<bool>("boxChanges");

    for (const char *kind : {"combo box", "spin box", "double spin box", "editable combo box"}) {
        QTest::addRow("%s without focus", kind) << kind << false << false;
        QTest::addRow("%s with focus", kind) << kind << true << true;
    }
}

void TestWheelGuard::boxTakesTheWheelOnlyWithFocus()
{
    QFETCH(QString, kind);
    QFETCH(bool, focused);
    QFETCH(bool, boxChanges);

    QScrollArea area;
    auto *contents = new QWidget;
    auto *layout = new QVBoxLayout(contents);
    auto *first = new QLineEdit;
    layout->addWidget(first);
    // The spacers make the contents far taller than the 400-pixel-high area, so the box sits well
    // below the top and the form can still scroll further down.
    layout->addSpacing(1500);
    QWidget *box = nullptr;
    if (kind.contains(QLatin1String("combo"))) {
        auto *combo = new QComboBox;
        combo->addItems({"KLV", "NRA24", "TF03", "48"});
        combo->setEditable(kind.startsWith(QLatin1String("editable")));
        box = combo;
    } else if (kind.startsWith(QLatin1String("double"))) {
        box = new QDoubleSpinBox;
        // 50 lies inside the default range of both spin box types, so one step in either direction
        // changes the value.
        box->setProperty("value", 50.0);
    } else {
        box = new QSpinBox;
        box->setProperty("value", 50);
    }
    layout->addWidget(box);
    layout->addSpacing(1500);
    area.setWidget(contents);
    area.resize(300, 400);
    area.show();
    QVERIFY(QTest::qWaitForWindowActive(&area));
    area.ensureWidgetVisible(box);
    const int scrolled = area.verticalScrollBar()->value();
    QVERIFY(scrolled > 0);

    // A real wheel would focus a box with wheel focus before any filter sees it.
    QCOMPARE(box->focusPolicy(), Qt::StrongFocus);

    if (focused) {
        box->setFocus();
        QTRY_VERIFY(box->hasFocus());
    } else {
        first->setFocus();
        QTRY_VERIFY(first->hasFocus());
    }
    const QVariant before = boxValue(box);
    turnWheelDown(box);

    // Exactly one of the two must move: the box value when it takes the wheel, the scroll bar when
    // it does not.
    QCOMPARE(boxValue(box) != before, boxChanges);
    // A wheel the box does not take scrolls the form instead.
    QCOMPARE(area.verticalScrollBar()->value() != scrolled, !boxChanges);
}

QTEST_MAIN(TestWheelGuard)
#include "tst_wheelguard.moc"
