#ifndef HEIGHTPROFILE_H
#define HEIGHTPROFILE_H

// The height the simulated radar measures, as a function of time:
// constant (base), ramp (base rising by span over each period, then back) or
// sine (base plus span times the sine of the phase). Never below 0.
struct HeightProfile
{
    enum class Shape { Constant, Ramp, Sine };

    Shape shape = Shape::Constant;
    double base = 5.0;      // metres
    double span = 1.0;      // metres
    double period = 10.0;   // seconds

    double heightAt(double seconds) const;
};

#endif // HEIGHTPROFILE_H
