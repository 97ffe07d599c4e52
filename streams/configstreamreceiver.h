#ifndef CONFIGSTREAMRECEIVER_H
#define CONFIGSTREAMRECEIVER_H

#include "receiveevent.h"

#include <QByteArray>
#include <QLoggingCategory>
#include <QString>
#include <limits>

// Debug lines of the configuration frame loop ("dataBuffer Overflow.",
// "invalid length:", "invalid data:", "len:") and of every received CAN frame
// ("Receive CAN ID" and its payload); off while the file log is.
Q_DECLARE_LOGGING_CATEGORY(lcConfigFrames)

// "KLV_F"/"KLV_T" -> Klv, "NRA24", "TF03", "48"; every other text -> None.
HeightProtocol heightProtocolForComText(const QString &text);

// Receive side of the configuration byte stream of the 24G and 77G radars, with the
// height output that shares the stream. The form keeps the buffers (the link
// buffer, the sendData1 and the sendData2 buffers); a receiver serves one receive
// call at a time, so a form may keep one per buffer or make one per call. The form
// pulls events one by one, acting on each before asking for the next, until
// Finished (which puts a waiting frame back into the buffer):
//
//   receiver.start(buffer, bytes);
//   for (;;) {
//       const ReceiveEvent &event = receiver.next(buffer, currentProtocol());
//       if (event.kind == ReceiveEvent::Finished) break;
//       ...dispatch; may change the protocol selection or clear the buffer...
//   }
//
// The caller may clear or replace the buffer while it handles an event; the
// receiver then searches it afresh. The protocol is passed at every step.
//
// Order within one call: the overflow rule; with Klv, every KLV height frame in the
// buffer; then the configuration frames in stream order, each cut out while the
// bytes before it stay for the height decoders; FrameLoopDone (where the 77G form
// takes its 1000M update replies out of the buffer); then, with Nra24, Tf03 or
// Height48, every height frame in the buffer in stream order. A header that waits
// for more bytes is kept out of the buffer from FrameLoopDone until Finished, so
// neither step reads into a configuration frame and the heights in front of it
// are not held back. It goes back at Finished, unless the caller cleared or
// replaced the buffer meanwhile (removing bytes in place keeps it).
//
// Resynchronisation. Height frames may hold the header bytes 4B 4C (a TF03
// distance of 195.31 m, an NRA24 range of 192.76 m, a strength or a checksum),
// and a reply that lost bytes runs into the frames behind it. So:
// - A header inside a whole height frame of the selected protocol (TF03 with its
//   sum, NRA24 with its end marker, "48" followed by the next frame's start) is
//   part of that frame. While such a frame is still cut off, the header waits.
// - A header with an invalid length is no frame: InvalidLength, and the search
//   goes on behind its first byte; its bytes stay.
// - A frame that is not complete, or whose checksum fails, and inside which a
//   whole frame starts (a height frame with a check of its own, or a
//   configuration frame with a good checksum) lost bytes or never was one: its
//   bytes up to that frame are dropped, with the debug line "invalid data:".
// - Otherwise a complete frame whose checksum fails is a bad frame: removed as a
//   whole, so none of its bytes can turn into heights, and FrameChecksumError.
// At Finished every byte that can no longer start a configuration frame or a
// frame of the selected protocol is dropped, so garbage does not pile up until
// the overflow rule clears the buffer; a step that takes other frames out at
// FrameLoopDone sees the bytes before that.
class ConfigStreamReceiver
{
public:
    // Begins one receive call: if the buffer already holds BufferLimit bytes or
    // more it is cleared and the chunk dropped (next() then reports Overflow),
    // otherwise the chunk is appended.
    void start(QByteArray &buffer, const QByteArray &bytes);

    // The next event of the current call; Finished once the call is over. The
    // reference stays valid until the next call of start() or next().
    const ReceiveEvent &next(QByteArray &buffer, HeightProtocol protocol);

    // Frames of another kind share the stream and a step at FrameLoopDone takes
    // them out (the 77G radar's update replies): at Finished the bytes from the
    // first of their two header bytes on stay, so one still arriving survives.
    void keepFramesWithHeader(const char *header) { otherHeader = header; }

private:
    enum class Phase { Idle, Overflowed, Begin, KlvHeights, Frames, FramesDone, Heights };

    const ReceiveEvent &step(QByteArray &buffer, HeightProtocol protocol);
    const ReceiveEvent &nextFrame(QByteArray &buffer, HeightProtocol protocol);
    const ReceiveEvent &frameLoopDone();
    void holdWaitingFrame(QByteArray &buffer, int header);
    void forgetWaitingIfReplaced(const QByteArray &buffer);
    void putBackWaiting(QByteArray &buffer);
    const ReceiveEvent &finish(QByteArray &buffer, HeightProtocol protocol);

    Phase phase = Phase::Idle;
    ReceiveEvent event;
    // A waiting frame's bytes, taken off the end of the buffer until Finished, and
    // the storage and size the buffer had when the caller got it back, to see
    // whether the caller changed it before they go back.
    QByteArray waiting;
    bool holding = false;
    const char *leftData = nullptr;
    int leftSize = 0;
    // The frame loop has looked at every header before this index.
    int searchFrom = 0;
    const char *otherHeader = nullptr;
};

#endif // CONFIGSTREAMRECEIVER_H
