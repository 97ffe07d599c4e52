#ifndef INITIALVALUES_H
#define INITIALVALUES_H

#include <QList>
#include <QPointer>
#include <QVariant>
#include <QVector>

class QWidget;

// The values a form's settings widgets had before any radar filled them, so
// the form can show "nothing read" again: spin boxes, combo boxes, line edits,
// check boxes and radio buttons (a group of radio buttons of which none was
// checked goes back to none checked).
class InitialValues
{
public:
    // Takes the widgets' values now.
    void remember(const QList<QWidget *> &widgets);
    void restore() const;

private:
    struct Value
    {
        QPointer<QWidget> widget;
        QVariant value;
    };
    QVector<Value> values;
};

#endif // INITIALVALUES_H
