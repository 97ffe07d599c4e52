#ifndef RECEIVEEVENT_H
#define RECEIVEEVENT_H

#include "heightdecoders.h"

#include <QByteArray>
#include <QString>

#include <limits>

// One thing a receive loop (ConfigStreamReceiver, QvStreamReceiver) found in a
// stream. Each receiver says which kinds it hands out and in which order.
struct ReceiveEvent
{
    enum Kind {
        Finished,            // nothing more in this call
        Overflow,            // the buffer was full: cleared, chunk dropped; call over
        Frame,               // a frame with a good checksum: dispatch command/frame
        FrameChecksumError,  // frame removed; record it, report reportArgument()
        InvalidLength,       // a header with an impossible length: not a frame
        IncompleteFrame,     // a frame waits for more bytes
        FrameLoopDone,       // no further frame; the height decoders come next
        Height,              // height (metres) decoded, validity for KLV
        HeightChecksumError, // height frame removed; record it and report, no height
    };

    Kind kind = Finished;
    quint8 command = 0;    // Frame, FrameChecksumError, InvalidLength, IncompleteFrame
    int length = 0;        // the same: the frame length used
    QByteArray frame;      // Frame: the whole frame, header to checksum
    ChecksumRecord record; // FrameChecksumError, HeightChecksumError
    HeightProtocol protocol = HeightProtocol::None; // Height, HeightChecksumError
    double height = std::numeric_limits<double>::quiet_NaN(); // Height; NaN for every other event
    quint8 validity = 0;   // Height with protocol Klv; 0 for a failed KLV frame

    // The %1 of "校验和错误(%1)!": the command in lower-case hexadecimal for a
    // configuration frame, the record's tag ("KLV", "NRA24", "TF03", "VER2") for
    // a height frame.
    QString reportArgument() const;

    // Makes this event a Frame: the length bytes at pos, taken out of buffer.
    void takeFrame(QByteArray &buffer, int pos, int length);

    // Takes the next height frame of protocol out of buffer and makes this event
    // a Height or HeightChecksumError; false, with the event unchanged, when the
    // buffer holds no further complete frame (broken NRA24 frames are dropped on
    // the way) or protocol is None.
    bool takeHeight(QByteArray &buffer, HeightProtocol protocol);
};

#endif // RECEIVEEVENT_H
