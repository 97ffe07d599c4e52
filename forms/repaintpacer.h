#ifndef REPAINTPACER_H
#define REPAINTPACER_H

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

class QWidget;

// Holds back the repaints of widgets whose contents change faster than anyone
// can read them (a height label at a radar's 100 heights a second and more):
// a change at least an interval after the last paint is painted at once,
// together with whatever was held back; changes in between wait for it. When
// changes stop, what was held back is painted at the latest two intervals
// after the last paint. A steady stream thus needs no timer wake-ups of its
// own. The contents themselves (a label's text) change at once; only the
// painting waits.
class RepaintPacer : public QObject
{
public:
    explicit RepaintPacer(int intervalMs, QObject *parent = nullptr);

    // Call right before the widget's contents change.
    void aboutToChange(QWidget *widget);
    // The end of a quiet stretch: repaints what was held back, and the next
    // change is painted at once.
    void paintHeldBack();

private:
    void paintWithHeldBack();

    const int intervalMs;
    QElapsedTimer sinceLastPaint;
    QTimer quietEnd;
    QList<QPointer<QWidget>> heldBack;
};

#endif // REPAINTPACER_H
