#ifndef LIVEHEIGHTLABELS_H
#define LIVEHEIGHTLABELS_H

#include "heightstaleness.h"

#include <QObject>
#include <QTimer>

class QLabel;

// Keeps a height label and its validity label from showing a stale height as
// live: once the newest height is no longer live (HeightStaleness) both turn
// grey, and the next height makes them normal again. While heights stream the
// check wakes up once per stale age, not per height. The labels' texts are
// the form's business.
class LiveHeightLabels : public QObject
{
public:
    LiveHeightLabels(QLabel *height, QLabel *validity, QObject *parent = nullptr);

    // A new height was put on the height label.
    void heightShown();
    // The labels show no height any more.
    void cleared();

    bool isGreyed() const { return greyed; }

private:
    void checkStale();
    void setGreyed(bool grey);

    QLabel *heightLabel;
    QLabel *validityLabel;
    HeightStaleness freshness;
    QTimer staleCheck;
    bool greyed = false;
};

#endif // LIVEHEIGHTLABELS_H
