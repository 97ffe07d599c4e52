#ifndef RADARSTREAMGENERATOR_H
#define RADARSTREAMGENERATOR_H

#include "configstreamreceiver.h"

#include <QByteArray>
#include <QRandomGenerator>
#include <QVector>

// A byte stream as a 24G radar sends it: configuration replies among the height
// frames of one output protocol, optionally with garbage bytes inserted anywhere.
//
// Frames and garbage are chosen so that a frame can only be lost by a garbage byte
// inside it: no byte of a frame (beyond its own start) and no garbage byte is a
// frame start byte (4B 4C 48 59 AA), configuration frames are 17 to 64 bytes long
// and garbage bytes are 0x10 or more, so a garbage byte in a length field always
// makes the length invalid instead of swallowing the frames behind it; garbage
// bytes come one at a time, never two in a row, for the same reason. Such a
// stream lets a test demand that every intact frame is decoded.
//
// With AnyHeightBytes the height frames carry any bytes instead, often the start
// and length bytes (a TF03 distance of 195.31 m is 4B 4C), as a radar's do.
struct StreamFrame
{
    enum Kind { Config, Height };
    Kind kind = Config;
    int offset = 0;      // position of the first byte in the stream
    QByteArray bytes;    // as sent, garbage excluded
    double height = 0.0; // Height: the value the frame carries, in metres
    int garbageAt = -1;  // index of the frame byte before which the first garbage
                         // byte went in; -1 for an intact frame
    bool intact() const { return garbageAt < 0; }
};

struct RadarStream
{
    QByteArray bytes;
    QVector<StreamFrame> frames;
    int garbageBytes = 0;
};

class RadarStreamGenerator
{
public:
    explicit RadarStreamGenerator(quint32 seed) : rng(seed) {}

    enum Garbage {
        HarmlessGarbage, // never a start byte, never below 0x10 (see above)
        AnyGarbage       // any byte value: frame starts and lengths included
    };

    enum HeightBytes {
        StartFreeHeights, // no start byte inside a height frame (see above)
        AnyHeightBytes    // any byte, start and length bytes often
    };

    // frameCount frames, about configShare of them configuration replies; before
    // each byte one garbage byte with probability garbageRate.
    RadarStream generate(HeightProtocol protocol, int frameCount, double configShare, double garbageRate,
                         Garbage garbage = HarmlessGarbage, HeightBytes heightBytes = StartFreeHeights);

    QRandomGenerator &random() { return rng; }

private:
    quint8 contentByte();
    QByteArray configFrame();
    QByteArray heightFrame(HeightProtocol protocol, double *height);
    QByteArray anyBytesHeightFrame(HeightProtocol protocol, double *height);

    QRandomGenerator rng;
};

#endif // RADARSTREAMGENERATOR_H
