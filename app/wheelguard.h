#ifndef WHEELGUARD_H
#define WHEELGUARD_H

#include <QObject>

// Application-wide event filter: combo boxes and spin boxes take the mouse
// wheel only while they have the keyboard focus. Without it, scrolling a long
// form changes whatever box passes under the pointer (the output protocol, and
// the heights stop). Such a wheel scrolls the enclosing scroll area instead,
// and the boxes no longer take the focus from the wheel.
class WheelGuard : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override;
};

#endif // WHEELGUARD_H
