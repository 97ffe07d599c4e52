#ifndef MINSTEPAXISTICKER_H
#define MINSTEPAXISTICKER_H

#include <qcustomplot.h>

// Axis ticker that never ticks finer than a minimum step (the height axis
// keeps whole metres however far the user zooms in).
class MinStepAxisTicker : public QCPAxisTicker
{
public:
    explicit MinStepAxisTicker(double minStep = 1.0);

    double minStep() const { return m_minStep; }
    void setMinStep(double minStep) { m_minStep = minStep; }

protected:
    double getTickStep(const QCPRange &range) override;

private:
    double m_minStep;
};

#endif // MINSTEPAXISTICKER_H
