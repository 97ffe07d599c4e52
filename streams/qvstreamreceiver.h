#ifndef QVSTREAMRECEIVER_H
#define QVSTREAMRECEIVER_H

#include "receiveevent.h"
#include "waitingframe.h"

#include <QByteArray>
#include <QLoggingCategory>

// Debug lines of the 1000M frame loop ("dataBuffer Overflow.", "invalid length2:",
// "invalid data2:", "Receive Data Not Complete.", "len:"); off while the file
// log is.
Q_DECLARE_LOGGING_CATEGORY(lcQvFrames)

// The height output a 1000M radar streams for its protocol number (the index of
// the form's protocol combo box): 0 Klv, 1 Ver2, 2 Height48, 3 Nra24, 4 Tf03;
// the other numbers (5 to 11) are not decoded: None.
HeightProtocol heightProtocolForNumber(int protocolNumber);

// Receive side of the 1000M byte stream: QV frames (see qvframe.h) and the
// height output that shares the stream. The caller keeps the buffer and pulls
// events one by one, acting on each before asking for the next, until Finished:
//
//   receiver.start(buffer, bytes);
//   for (;;) {
//       const ReceiveEvent &event = receiver.next(buffer, currentProtocol());
//       if (event.kind == ReceiveEvent::Finished) break;
//       ...dispatch; may change the protocol number or clear the buffer...
//   }
//
// The receiver keeps no position in the buffer between events, so the caller
// may clear or replace it while it handles one; the protocol is passed at every
// step.
//
// Order within one call:
//  - Overflow when the buffer already held 4096 bytes or more: buffer cleared,
//    chunk dropped, nothing else happens;
//  - the frames in stream order while the buffer holds at least 6 bytes: each
//    Frame or FrameChecksumError (record tagged "QV" and the decimal command,
//    checksum = computed sum, checksumActual = received byte) is cut out and
//    the bytes before it stay for the height decoders. A frame that waits for
//    more bytes ends the frame loop with IncompleteFrame (and one "Receive Data
//    Not Complete." line); a header too close to the end to show its length
//    waits silently;
//  - then every height frame of the protocol, in stream order (Height or
//    HeightChecksumError);
//  - Finished.
//
// Resynchronisation, as in the 24G stream (see configstreamreceiver.h): height
// frames may hold 51 56 (a TF03 distance of 220.97 m, a VER2 frame's bytes).
// - A header inside a whole height frame of the selected protocol is part of
//   that frame; while such a frame is still cut off, the header waits.
// - A header with a length byte below 6 is an InvalidLength: it costs its
//   first byte and the search goes on behind it.
// - A frame that is not complete, or whose checksum fails, and inside which a
//   whole frame starts (a height frame with a check of its own, or a QV frame
//   with a good checksum) costs its first byte ("invalid data2:").
// - Otherwise a complete frame whose checksum fails is removed as a whole.
// A waiting frame is kept out of the buffer while the height decoders run, so
// none of them reads into it, and goes back at Finished unless the caller
// cleared or replaced the buffer meanwhile.
class QvStreamReceiver
{
public:
    // Begins one receive call: if the buffer already holds BufferLimit bytes or
    // more it is cleared and the chunk dropped (next() then reports Overflow),
    // otherwise the chunk is appended.
    void start(QByteArray &buffer, const QByteArray &bytes);
    // Begins a call on the bytes already in the buffer, with no overflow rule
    // and frames only: another receive loop appended them and decodes the
    // heights (the 77G radar's update replies share its configuration stream).
    // The protocol passed to next() still tells headers inside its height
    // frames from frames.
    void startOnBuffer(QByteArray &buffer);

    // The next event of the current call; Finished once the call is over. The
    // reference stays valid until the next call of start() or next().
    const ReceiveEvent &next(QByteArray &buffer, HeightProtocol protocol);

private:
    enum class Phase { Idle, Overflowed, Frames, Heights };

    const ReceiveEvent &step(QByteArray &buffer, HeightProtocol protocol);
    const ReceiveEvent &nextFrame(QByteArray &buffer, HeightProtocol protocol);
    const ReceiveEvent &nextHeight(QByteArray &buffer, HeightProtocol protocol);
    const ReceiveEvent &finish(QByteArray &buffer);
    void handedBack(const QByteArray &buffer);

    Phase phase = Phase::Idle;
    ReceiveEvent event;
    WaitingFrame waiting;
    // The frame loop has looked at every header before this index.
    int searchFrom = 0;
    bool framesOnly = false;
    // The storage and size the buffer had when the caller got it back.
    const char *leftData = nullptr;
    int leftSize = 0;
};

#endif // QVSTREAMRECEIVER_H
