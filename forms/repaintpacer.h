#ifndef REPAINTPACER_H
#define REPAINTPACER_H

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

class QWidget;

// Holds back the repaints of widgets whose contents change faster than anyone
// can read them (a height label at a radar's 100 heights a second and more):
// the first change after a quiet interval is painted at once, later ones are
// painted together at the end of their interval. The contents themselves (a
// label's text) change at once; only the painting waits.
class RepaintPacer : public QObject
{
public:
    explicit RepaintPacer(int intervalMs, QObject *parent = nullptr);

    // Call right before the widget's contents change.
    void aboutToChange(QWidget *widget);
    // The end of an interval: repaints what was held back; after an interval
    // without changes the next change is painted at once again.
    void paintHeldBack();

private:
    QTimer interval;
    QList<QPointer<QWidget>> heldBack;
};

#endif // REPAINTPACER_H
