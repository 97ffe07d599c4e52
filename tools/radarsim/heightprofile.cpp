/*
 * Evaluates the profile at a time in seconds. With a period of 0 or less the phase is 0, so both
 * ramp and sine stay at base.
 */
#include "heightprofile.h"

#include <QtMath>

double HeightProfile::heightAt(double seconds) const
{
    double height = base;
    const double phase = period > 0 ? seconds / period : 0.0;
    switch (shape) {
    case Shape::Constant:
        break;
    case Shape::Ramp:
        height = base + span * (phase - std::floor(phase));
        break;
    case Shape::Sine:
        height = base + span * std::sin(2.0 * M_PI * phase);
        break;
    }
    return qMax(0.0, height);
}
