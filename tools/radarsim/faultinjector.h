#ifndef FAULTINJECTOR_H
#define FAULTINJECTOR_H

#include "radaroutput.h"

#include <QHash>
#include <QList>

#include <random>

// One reply of the radar picked by its command and count (the 3rd 0x1D reply,
// say), dropped or held back: a lost or late answer that a test can repeat.
struct ScriptedReply
{
    quint8 command = 0;
    int number = 0;   // 1 for the first reply with this command
    int delayMs = -1; // -1: dropped; otherwise this reply, and everything sent
                      // after it meanwhile, leave this much later
};

struct FaultOptions
{
    double drop = 0.0;      // share of replies not sent
    double corrupt = 0.0;   // share of frames whose check value is changed
    double garbage = 0.0;   // share of frames preceded by 1 to 8 bytes of garbage
    bool split = false;     // stream frames go out in chunks of 1 to 7 bytes
    bool silent = false;    // nothing goes out at all
    bool dropAcks = false;  // write acknowledgements are not sent
    quint32 seed = 1;
    QList<ScriptedReply> scripted; // stream replies only
};

// Spoils what the radar sends, as a bad line or a faulty radar would. Only
// replies are dropped; heights always go out (unless silent). Corruption hits
// the check value of frames that have one, so the receiver sees a checksum
// error rather than a different value. Stream garbage never contains a byte
// that starts a frame of any protocol (0x48, 0x4B, 0x51, 0x59, 0xAA), so it
// tests resynchronisation without faking frames; on CAN, garbage is a message
// with an identifier from 0x100 to 0x1FF, which no radar protocol uses.
// Every decision comes from one seeded generator, so a run can be repeated;
// scripted replies come on top of it.
class FaultInjector
{
public:
    explicit FaultInjector(const FaultOptions &options);

    bool splits() const { return options.split; }

    // The byte chunks to write for one stream frame, in order; none when it is
    // dropped. Without splitting, garbage and frame come as one chunk.
    QList<QByteArray> streamChunks(const RadarOutput &frame);
    // The CAN messages to send for one CAN frame, in order.
    QList<RadarOutput> canFrames(const RadarOutput &frame);
    // How long the output must be held back since the last streamChunks(): the
    // delay of a scripted late reply, 0 for none. Asking clears it.
    int takeHold();

    // Height frames let through so far, and how many of them kept their check
    // value: what a receiver should decode, all of it and no more.
    quint64 heightFramesSent() const { return heightsSent; }
    quint64 heightFramesIntact() const { return heightsIntact; }

private:
    bool chance(double probability);
    int uniform(int low, int high);
    bool dropped(const RadarOutput &frame);
    static bool isWriteAcknowledgement(const RadarOutput &frame);
    // The scripted fate of a stream reply, counted by its command.
    const ScriptedReply *scriptedFor(const RadarOutput &frame);
    RadarOutput corrupted(const RadarOutput &frame);
    QByteArray streamGarbage();

    FaultOptions options;
    std::mt19937 generator;
    quint64 heightsSent = 0;
    quint64 heightsIntact = 0;
    QHash<quint8, int> repliesByCommand;
    int hold = 0;
};

#endif // FAULTINJECTOR_H
