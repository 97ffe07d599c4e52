/*
 * Distorts the simulator's output according to FaultOptions, using a generator seeded from
 * options.seed, so the faults follow that seed and the order of calls. Byte-stream output goes
 * through streamChunks and CAN output through canFrames. Both first ask dropped(), then may put
 * garbage before the frame, then may spoil its check byte. dropped() also counts replies per
 * command to find scripted ones and sets hold, which takeHold() hands out once. Height frames are
 * counted, sent and intact, as they pass through corrupted().
 */
#include "faultinjector.h"

#include <utility>

namespace {
bool startsAFrame(quint8 byte)
{
    // Garbage never contains these bytes, so noise cannot look like the start of a frame.
    return byte == 0x48 || byte == 0x4B || byte == 0x51 || byte == 0x59 || byte == 0xAA;
}
} // namespace

FaultInjector::FaultInjector(const FaultOptions &options)
    : options(options)
    , generator(options.seed)
{
}

bool FaultInjector::chance(double probability)
{
    // A zero probability returns at once without drawing a number.
    if (probability <= 0.0)
        return false;
    return std::uniform_real_distribution<double>(0.0, 1.0)(generator) < probability;
}

int FaultInjector::uniform(int low, int high)
{
    return std::uniform_int_distribution<int>(low, high)(generator);
}

bool FaultInjector::dropped(const RadarOutput &frame)
{
    // The order matters: silent drops everything, then write acknowledgements if asked, and only
    // replies can be lost at random or be scripted.
    if (options.silent)
        return true;
    if (options.dropAcks && isWriteAcknowledgement(frame))
        return true;
    if (frame.kind != RadarOutput::Kind::Reply)
        return false;
    // The random draw happens before the scripted check, so the generator advances the same way
    // whether or not a scripted entry matches.
    const bool lost = chance(options.drop);
    const ScriptedReply *scripted = scriptedFor(frame);
    // A negative scripted delay always drops the reply; any other scripted delay is kept for
    // takeHold().
    if (scripted && scripted->delayMs < 0)
        return true;
    if (scripted)
        hold = scripted->delayMs;
    return lost;
}

const ScriptedReply *FaultInjector::scriptedFor(const RadarOutput &frame)
{
    if (frame.isCan || frame.bytes.size() < 3 || options.scripted.isEmpty())
        return nullptr;
    const quint8 command = quint8(frame.bytes.at(2));
    // Replies are counted per command byte from 1, so the second 0x0B reply has number 2. Nothing
    // is counted for CAN frames or when no replies are scripted.
    const int number = ++repliesByCommand[command];
    for (const ScriptedReply &scripted : options.scripted) {
        if (scripted.command == command && scripted.number == number)
            return &scripted;
    }
    return nullptr;
}

int FaultInjector::takeHold()
{
    // Returns the hold and resets it to 0, so a delay is applied only once.
    return std::exchange(hold, 0);
}

bool FaultInjector::isWriteAcknowledgement(const RadarOutput &frame)
{
    // An 11-byte "KL" frame is an acknowledgement (status at 8-9); a 1000M
    // detection write is answered by an 8-byte 0x20 frame.
    const QByteArray &bytes = frame.bytes;
    if (frame.isCan || frame.kind != RadarOutput::Kind::Reply)
        return false;
    return (bytes.size() == 11 && bytes.startsWith("KL"))
           || (bytes.size() == 8 && bytes.startsWith(QByteArray::fromHex("515620")));
}

RadarOutput FaultInjector::corrupted(const RadarOutput &frame)
{
    RadarOutput out = frame;
    // A negative checkOffset means the frame has no check byte. XOR with a value from 1 to 255
    // always changes the byte.
    const bool spoiled = out.checkOffset >= 0 && out.checkOffset < out.bytes.size() && chance(options.corrupt);
    if (spoiled)
        out.bytes[out.checkOffset] = char(quint8(out.bytes.at(out.checkOffset)) ^ quint8(uniform(1, 255)));
    if (frame.kind == RadarOutput::Kind::Height) {
        // heightsSent counts every height frame; heightsIntact counts only those whose check byte
        // was not spoiled.
        ++heightsSent;
        if (!spoiled)
            ++heightsIntact;
    }
    return out;
}

QByteArray FaultInjector::streamGarbage()
{
    QByteArray bytes;
    if (!chance(options.garbage))
        return bytes;
    // Between 1 and 8 bytes of noise.
    const int count = uniform(1, 8);
    while (bytes.size() < count) {
        const quint8 byte = quint8(uniform(0, 255));
        if (!startsAFrame(byte))
            bytes.append(char(byte));
    }
    return bytes;
}

QList<QByteArray> FaultInjector::streamChunks(const RadarOutput &frame)
{
    if (dropped(frame))
        return {};
    const QByteArray bytes = streamGarbage() + corrupted(frame).bytes;
    if (!options.split)
        return {bytes};
    QList<QByteArray> chunks;
    for (int at = 0; at < bytes.size();) {
        // Pieces are 1 to 7 bytes long; mid() shortens the last one to what is left.
        const int size = uniform(1, 7);
        chunks.append(bytes.mid(at, size));
        at += size;
    }
    return chunks;
}

QList<RadarOutput> FaultInjector::canFrames(const RadarOutput &frame)
{
    if (dropped(frame))
        return {};
    QList<RadarOutput> frames;
    if (chance(options.garbage)) {
        // A noise frame has an id from 0x100 to 0x1FF and 0 to 8 random bytes, and is sent before
        // the real frame.
        QByteArray payload(uniform(0, 8), '\0');
        for (int i = 0; i < payload.size(); ++i)
            payload[i] = char(uniform(0, 255));
        frames.append(RadarOutput::canReply(quint32(uniform(0x100, 0x1FF)), payload));
    }
    frames.append(corrupted(frame));
    return frames;
}
