#include "repaintpacer.h"

#include <QWidget>

RepaintPacer::RepaintPacer(int intervalMs, QObject *parent)
    : QObject(parent)
{
    interval.setInterval(intervalMs);
    connect(&interval, &QTimer::timeout, this, &RepaintPacer::paintHeldBack);
}

void RepaintPacer::aboutToChange(QWidget *widget)
{
    if (!interval.isActive()) {
        interval.start();
        return;
    }
    if (!heldBack.contains(widget)) {
        widget->setUpdatesEnabled(false);
        heldBack.append(widget);
    }
}

void RepaintPacer::paintHeldBack()
{
    if (heldBack.isEmpty()) {
        interval.stop();
        return;
    }
    // Enabling updates again repaints the widget with what it holds now.
    for (QWidget *widget : qAsConst(heldBack)) {
        if (widget)
            widget->setUpdatesEnabled(true);
    }
    heldBack.clear();
}
