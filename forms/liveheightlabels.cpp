/*
 * Greys a pair of labels once the newest height passes its stale age, using one single-shot timer
 * that is re-armed from the time of the last height rather than on every height.
 */
#include "liveheightlabels.h"

#include <QLabel>

LiveHeightLabels::LiveHeightLabels(QLabel *height, QLabel *validity, QObject *parent)
    : QObject(parent)
    , heightLabel(height)
    , validityLabel(validity)
{
    staleCheck.setSingleShot(true);
    connect(&staleCheck, &QTimer::timeout, this, &LiveHeightLabels::checkStale);
}

void LiveHeightLabels::heightShown()
{
    freshness.heightArrived(HeightStaleness::clockMs());
    if (greyed)
        setGreyed(false);
    // Only an idle timer is armed, one millisecond past the stale age, so a stream of heights
    // costs one timer start per stale age.
    if (!staleCheck.isActive())
        staleCheck.start(int(freshness.staleAgeMs()) + 1);
}

void LiveHeightLabels::cleared()
{
    freshness.forget();
    staleCheck.stop();
    setGreyed(false);
}

// Heights that came since the check was armed moved the moment of staleness
// on: wait for the rest of the time.
void LiveHeightLabels::checkStale()
{
    const qint64 now = HeightStaleness::clockMs();
    if (freshness.isStale(now)) {
        setGreyed(true);
        return;
    }
    // With a stale age of 500 ms, a last height at 1000 ms and now at 1300 ms, the timer is
    // re-armed for 201 ms; after cleared there is no height, so nothing is re-armed.
    if (freshness.hasHeight())
        staleCheck.start(int(freshness.lastHeightAtMs() + freshness.staleAgeMs() - now) + 1);
}

void LiveHeightLabels::setGreyed(bool grey)
{
    greyed = grey;
    heightLabel->setEnabled(!grey);
    validityLabel->setEnabled(!grey);
}
