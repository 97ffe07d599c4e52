/*
 * Snapshots the current values of settings widgets as a list of widget and value pairs, and later
 * writes each value back through the same widget-type test.
 */
#include "initialvalues.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>

void InitialValues::remember(const QList<QWidget *> &widgets)
{
    for (QWidget *widget : widgets) {
        QVariant value;
        // Each widget must be one of these four types: any other type leaves the value invalid and
        // trips the assertion in debug builds.
        if (auto *spinBox = qobject_cast<QSpinBox *>(widget))
            value = spinBox->value();
        else if (auto *comboBox = qobject_cast<QComboBox *>(widget))
            value = comboBox->currentIndex();
        else if (auto *lineEdit = qobject_cast<QLineEdit *>(widget))
            value = lineEdit->text();
        else if (auto *button = qobject_cast<QAbstractButton *>(widget))
            value = button->isChecked();
        Q_ASSERT(value.isValid());
        // A second remember appends rather than replaces, so restore would write such a widget
        // twice, the later snapshot last.
        values.append({widget, value});
    }
}

void InitialValues::restore() const
{
    for (const Value &initial : values) {
        // The widget is held by QPointer, so one deleted since remember comes back null, fails
        // every cast and is skipped.
        QWidget *widget = initial.widget;
        if (auto *spinBox = qobject_cast<QSpinBox *>(widget)) {
            spinBox->setValue(initial.value.toInt());
        } else if (auto *comboBox = qobject_cast<QComboBox *>(widget)) {
            comboBox->setCurrentIndex(initial.value.toInt());
        } else if (auto *lineEdit = qobject_cast<QLineEdit *>(widget)) {
            lineEdit->setText(initial.value.toString());
        } else if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
            // An exclusive button cannot be unchecked by itself.
            const bool exclusive = button->autoExclusive();
            button->setAutoExclusive(false);
            button->setChecked(initial.value.toBool());
            button->setAutoExclusive(exclusive);
        }
    }
}
