#include "wheelguard.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QWheelEvent>

namespace {

bool isGuarded(QObject *object)
{
    return qobject_cast<QComboBox *>(object) || qobject_cast<QAbstractSpinBox *>(object);
}

// Hands the wheel to the scroll area around the widget, as if the box were not there.
void scrollEnclosingArea(QWidget *widget, const QWheelEvent &wheel)
{
    for (QWidget *parent = widget->parentWidget(); parent; parent = parent->parentWidget()) {
        auto *area = qobject_cast<QAbstractScrollArea *>(parent);
        if (!area)
            continue;
        QWidget *viewport = area->viewport();
        const QPointF position = viewport->mapFromGlobal(wheel.globalPosition().toPoint());
        QWheelEvent forwarded(position, wheel.globalPosition(), wheel.pixelDelta(), wheel.angleDelta(), wheel.buttons(),
                              wheel.modifiers(), wheel.phase(), wheel.inverted(), wheel.source());
        QCoreApplication::sendEvent(viewport, &forwarded);
        return;
    }
}

} // namespace

bool WheelGuard::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Polish:
        // A box with wheel focus would be focused by the very wheel turn that
        // should pass it by; a click or the tab key still focuses it.
        if (isGuarded(watched)) {
            auto *widget = static_cast<QWidget *>(watched);
            if (widget->focusPolicy() == Qt::WheelFocus)
                widget->setFocusPolicy(Qt::StrongFocus);
        }
        break;
    case QEvent::Wheel:
        if (isGuarded(watched) && !static_cast<QWidget *>(watched)->hasFocus()) {
            scrollEnclosingArea(static_cast<QWidget *>(watched), *static_cast<QWheelEvent *>(event));
            // Taken here, so it does not travel on to the parents a second time.
            event->accept();
            return true;
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
