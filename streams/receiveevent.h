#ifndef RECEIVEEVENT_H
#define RECEIVEEVENT_H

#include "heightdecoders.h"

#include <QByteArray>
#include <QString>

// Height output protocol a radar streams between its configuration replies.
enum class HeightProtocol { None, Klv, Nra24, Tf03, Height48, Ver2 };

// One thing a receive loop (ConfigStreamReceiver, QvStreamReceiver) found in a
// stream. Each receiver says which kinds it hands out and in which order.
struct ReceiveEvent
{
    enum Kind {
        Finished,            // nothing more in this call
        Overflow,            // the buffer was full: cleared, chunk dropped; call over
        Frame,               // a frame with a good checksum: dispatch command/frame
        FrameChecksumError,  // frame removed; record it, report reportArgument()
        InvalidLength,       // a header with an impossible length; bytes dropped
        IncompleteFrame,     // a frame waits for more bytes
        FrameLoopDone,       // no further frame; the height decoders come next
        Height,              // height (metres) decoded, validity for KLV
        HeightChecksumError, // height frame removed; record it, emit height 0, report
    };

    Kind kind = Finished;
    quint8 command = 0;    // Frame, FrameChecksumError, InvalidLength, IncompleteFrame
    int length = 0;        // the same: the frame length used
    QByteArray frame;      // Frame: the whole frame, header to checksum
    ChecksumRecord record; // FrameChecksumError, HeightChecksumError
    HeightProtocol protocol = HeightProtocol::None; // Height, HeightChecksumError
    double height = 0.0;   // Height
    quint8 validity = 0;   // Height with protocol Klv

    // The %1 of "校验和错误(%1)!": the command in lower-case hexadecimal for a
    // configuration frame, the record's tag ("KLV", "NRA24", "TF03", "VER2") for
    // a height frame.
    QString reportArgument() const;

    // Takes the next height frame of protocol out of buffer and makes this event
    // a Height or HeightChecksumError; false, with the event unchanged, when the
    // buffer holds no further complete frame (broken NRA24 frames are dropped on
    // the way) or protocol is None.
    bool takeHeight(QByteArray &buffer, HeightProtocol protocol);
};

#endif // RECEIVEEVENT_H
