#ifndef FIELDCHECK_H
#define FIELDCHECK_H

#include <QList>
#include <QObject>
#include <QVector>

class QLabel;
class QWidget;

// Watches one field of a settings group that a write reads: whether it holds
// a value the radar takes, a red frame over it while it does not, a tooltip that says
// what it takes, and the name a refused write gives it — the texts of its
// labels on screen, so it reads as the user sees it ("CAN ID", "检测周期").
//
// Fields: a RangeSpinBox (a number in its accepted range), a QLineEdit (input
// its validator accepts: HexNumberValidator, Utf8LimitValidator), a QComboBox
// (an item chosen). The check is the field's child and follows every change
// of the field and of the language.
class FieldCheck : public QObject
{
    Q_OBJECT

public:
    FieldCheck(QWidget *field, const QList<const QLabel *> &labels);

    QWidget *field() const { return watched; }
    bool acceptable() const;
    // The labels' texts without a closing colon, joined by a blank.
    QString name() const;

    // The first field of a group that is not acceptable, or nullptr.
    static const FieldCheck *firstUnacceptable(const QVector<FieldCheck *> &group);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watchedObject, QEvent *event) override;

private:
    void refresh();
    QString toolTipText() const;

    QWidget *watched;
    QList<const QLabel *> labels;
    QWidget *frame; // the red frame, a child of the field
};

// The fields one write reads.
using FieldGroup = QVector<FieldCheck *>;

#endif // FIELDCHECK_H
