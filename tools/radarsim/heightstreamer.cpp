/*
 * Drives the height output from a QTimer. Each tick counts one sample and evaluates the profile at
 * samples / rateHz seconds. It then emits the frame or frames of the protocol set by the last
 * setOutput, on CAN or on the stream as fixed at construction.
 */
#include "heightstreamer.h"

#include "heightframes.h"

#include <QtMath>

namespace {
constexpr quint8 klvValidity = 100;
}

HeightStreamer::HeightStreamer(const HeightProfile &profile, double rateHz, bool onCan, QObject *parent)
    : QObject(parent)
    , profile(profile)
    , rateHz(rateHz)
    , onCan(onCan)
{
    timer.setTimerType(Qt::PreciseTimer);
    connect(&timer, &QTimer::timeout, this, &HeightStreamer::tick);
}

void HeightStreamer::start()
{
    // The interval is rounded to whole milliseconds and kept at least 1. 50 Hz gives 20 ms, and
    // 3000 Hz gives 1 ms instead of 0.
    if (rateHz > 0)
        timer.start(qMax(1, qRound(1000.0 / rateHz)));
}

void HeightStreamer::stop()
{
    timer.stop();
}

void HeightStreamer::setOutput(const HeightOutput &output)
{
    settings = output;
}

double HeightStreamer::currentHeight() const
{
    return profile.heightAt(rateHz > 0 ? double(samples) / rateHz : 0.0);
}

void HeightStreamer::tick()
{
    // The count advances even while paused, so the profile's clock keeps running through a
    // firmware update and the height jumps ahead when output resumes.
    ++samples;
    if (settings.paused)
        return;
    const double metres = currentHeight();
    if (onCan) {
        switch (settings.can) {
        case CanHeightProtocol::None: break;
        case CanHeightProtocol::CanKlv: emit output(HeightFrames::canKlv(metres)); break;
        case CanHeightProtocol::CanNra24: emit output(HeightFrames::canNra24(metres, settings.deviceNumber)); break;
        }
        return;
    }
    switch (settings.stream) {
    case StreamProtocol::None:
        break;
    case StreamProtocol::Klv:
        emit output(HeightFrames::klv(metres, klvValidity));
        break;
    case StreamProtocol::Nra24:
        emit output(HeightFrames::nra24Status());
        emit output(HeightFrames::nra24Target(metres));
        break;
    case StreamProtocol::Tf03:
        emit output(HeightFrames::tf03(metres));
        break;
    case StreamProtocol::Protocol48:
        emit output(HeightFrames::protocol48(metres));
        break;
    case StreamProtocol::Ver2:
        emit output(HeightFrames::ver2(metres));
        break;
    }
}
