#ifndef HEIGHTSTREAMER_H
#define HEIGHTSTREAMER_H

#include "heightprofile.h"
#include "radaroutput.h"

#include <QObject>
#include <QTimer>

// Output protocols of the height stream; the radar's settings choose one for its
// serial ports and one for its CAN port.
enum class StreamProtocol { None, Klv, Nra24, Tf03, Protocol48, Ver2 };
enum class CanHeightProtocol { None, CanKlv, CanNra24 };

struct HeightOutput
{
    StreamProtocol stream = StreamProtocol::None;
    CanHeightProtocol can = CanHeightProtocol::None;
    quint16 deviceNumber = 0;  // part of the CAN_NRA24 identifier
    bool paused = false;       // the radar measures nothing while it takes new firmware
};

// Emits one height frame per tick in the current output protocol, on the byte
// stream or on CAN. Time advances by one sample period per tick, so a run is
// reproducible whatever the machine's load.
class HeightStreamer : public QObject
{
    Q_OBJECT
public:
    // rateHz 0 turns the stream off.
    HeightStreamer(const HeightProfile &profile, double rateHz, bool onCan, QObject *parent = nullptr);

    void start();
    void stop();
    void setOutput(const HeightOutput &output);
    double currentHeight() const;

signals:
    void output(const RadarOutput &frame);

private:
    void tick();

    HeightProfile profile;
    double rateHz;
    bool onCan;
    HeightOutput settings;
    QTimer timer;
    quint64 samples = 0;
};

#endif // HEIGHTSTREAMER_H
