#ifndef FRAMESEARCH_H
#define FRAMESEARCH_H

#include "heightdecoders.h"

#include <QByteArray>

// How the receive loops tell a configuration frame's header from the same two
// bytes inside a height frame, and a frame that lost bytes from one that did
// not. Both configuration streams (the 24G/77G "KL" frames and the 1000M "QV"
// frames) share the height output with their replies.

// Whether a height frame of protocol holds both header bytes at header:
// WholeHeightFrame, or HeightFrameShort while such a frame is still cut off. A
// frame start that lies inside an earlier whole frame is that frame's content
// (a TF03 strength of 59 59, say), not a frame.
HeightFrameCheck heightFrameAround(const QByteArray &buffer, int header, HeightProtocol protocol);

// A whole configuration frame with a good checksum at pos.
using GoodFrameTest = bool (*)(const QByteArray &buffer, int pos);

// The first whole frame starting in [from, end): a height frame of protocol
// that carries a check of its own, or a configuration frame (header, passing
// isGoodFrame); -1 if there is none. *pending is set when a height frame
// starting there is still cut off, so the answer may change with more bytes.
int firstWholeFrameIn(const QByteArray &buffer, int from, int end, HeightProtocol protocol, const char *header,
                      GoodFrameTest isGoodFrame, bool *pending);

#endif // FRAMESEARCH_H
