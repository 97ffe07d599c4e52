#ifndef SECONDSAXISTICKER_H
#define SECONDSAXISTICKER_H

#include <qcustomplot.h>

// Ticker for a key axis counted in samples and labelled in seconds: ticks sit
// on whole seconds (never closer than one second) and read the second.
// Unlike a fixed tick per second, it thins the ticks out on long windows, so
// a 2000 s window gets a readable handful of labels instead of 2000
// overlapping ones that would each cost text layout on every replot.
class SecondsAxisTicker : public QCPAxisTicker
{
public:
    explicit SecondsAxisTicker(int samplesPerSecond);

protected:
    double getTickStep(const QCPRange &range) override;
    int getSubTickCount(double tickStep) override;
    QString getTickLabel(double tick, const QLocale &locale, QChar formatChar, int precision) override;

private:
    double m_samplesPerSecond;
};

#endif // SECONDSAXISTICKER_H
