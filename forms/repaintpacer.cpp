#include "repaintpacer.h"

#include <QWidget>

RepaintPacer::RepaintPacer(int intervalMs, QObject *parent)
    : QObject(parent)
    , intervalMs(intervalMs)
{
    // Restarted at every paint, so it only fires once changes have stopped.
    quietEnd.setSingleShot(true);
    quietEnd.setInterval(2 * intervalMs);
    connect(&quietEnd, &QTimer::timeout, this, &RepaintPacer::paintHeldBack);
}

void RepaintPacer::aboutToChange(QWidget *widget)
{
    if (!sinceLastPaint.isValid() || sinceLastPaint.hasExpired(intervalMs)) {
        paintWithHeldBack();
        sinceLastPaint.start();
        quietEnd.start();
        return;
    }
    if (!heldBack.contains(widget)) {
        widget->setUpdatesEnabled(false);
        heldBack.append(widget);
    }
}

void RepaintPacer::paintHeldBack()
{
    quietEnd.stop();
    paintWithHeldBack();
    sinceLastPaint.invalidate();
}

void RepaintPacer::paintWithHeldBack()
{
    // Enabling updates again repaints the widget with what it holds now.
    for (QWidget *widget : qAsConst(heldBack)) {
        if (widget)
            widget->setUpdatesEnabled(true);
    }
    heldBack.clear();
}
