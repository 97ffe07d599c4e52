/*
 * Separates real frames from the same bytes sitting inside height frames. heightFrameAround()
 * checks whether a configuration header lies inside a whole height frame. firstWholeFrameIn()
 * finds the earliest whole frame of either kind in a range, so the caller can drop the bytes of a
 * broken frame in front of it.
 */
#include "framesearch.h"

#include "bytesearch.h"

namespace {

// Whether a whole height frame of protocol starts before pos and reaches past it.
bool insideWholeHeightFrame(const QByteArray &buffer, int pos, HeightProtocol protocol)
{
    // Starts from the earliest position from which a frame could still cover pos, so only frames
    // that overlap pos are tested.
    for (int p = qMax(0, pos + 1 - heightFrameSize(protocol)); p < pos; ++p) {
        if (buffer.at(p) == heightFrameFirstByte(protocol) && checkHeightFrame(buffer, p, protocol) == WholeHeightFrame)
            return true;
    }
    return false;
}

} // namespace

HeightFrameCheck heightFrameAround(const QByteArray &buffer, int header, HeightProtocol protocol)
{
    const int size = heightFrameSize(protocol);
    const char first = heightFrameFirstByte(protocol);
    HeightFrameCheck found = NotHeightFrame;
    // A start at header + 2 - size is the earliest whose frame still holds both header bytes.
    for (int p = qMax(0, header + 2 - size); p < header; ++p) {
        if (buffer.at(p) != first)
            continue;
        const HeightFrameCheck check = checkHeightFrame(buffer, p, protocol);
        // A whole frame that itself sits inside an earlier whole frame is that frame's content and
        // is skipped.
        if (check == WholeHeightFrame && !insideWholeHeightFrame(buffer, p, protocol))
            return check;
        // A cut-off frame is remembered but does not stop the search, so a whole frame further on
        // still wins.
        if (check == HeightFrameShort)
            found = check;
    }
    return found;
}

int firstWholeFrameIn(const QByteArray &buffer, int from, int end, HeightProtocol protocol, const char *header,
                      GoodFrameTest isGoodFrame, bool *pending)
{
    const bool checked = heightFrameHasCheck(protocol);
    // Protocols without a check of their own are never searched for here; only configuration
    // frames count.
    int height = checked ? indexOfHeightFrameStart(buffer, protocol, from, end) : -1;
    int frame = indexOfBytes(buffer, header, 2, from, end);
    for (;;) {
        // Takes whichever candidate comes first; a tie goes to the height frame.
        if (height >= 0 && (frame < 0 || height <= frame)) {
            const HeightFrameCheck check = checkHeightFrame(buffer, height, protocol);
            if (check == WholeHeightFrame)
                return height;
            if (check == HeightFrameShort) {
                *pending = true;
                return -1;
            }
            height = indexOfHeightFrameStart(buffer, protocol, height + 1, end);
        } else if (frame >= 0) {
            if (isGoodFrame(buffer, frame))
                return frame;
            frame = indexOfBytes(buffer, header, 2, frame + 1, end);
        } else {
            return -1;
        }
    }
}
