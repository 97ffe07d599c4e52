/*
 * Fills a ReceiveEvent from a receive buffer: takeFrame cuts a checked configuration frame out,
 * takeHeight runs the decoder of the given height protocol until it yields a height or a checksum
 * error, and reportArgument gives the text for a checksum report.
 */
#include "receiveevent.h"

#include "ver2heightdecoder.h"

#include <cstring>

QString ReceiveEvent::reportArgument() const
{
    if (kind == HeightChecksumError)
        return record.tag;
    return QString::number(command, 16);
}

void ReceiveEvent::takeFrame(QByteArray &buffer, int pos, int length)
{
    kind = Frame;
    frame.resize(length);
    // The length bytes from pos must lie within buffer; the copy has to come before the remove,
    // which shifts the later bytes down.
    std::memcpy(frame.data(), buffer.constData() + pos, size_t(length));
    buffer.remove(pos, length);
}

bool ReceiveEvent::takeHeight(QByteArray &buffer, HeightProtocol protocol)
{
    // Loops only while a decoder call shrinks the buffer without a result; an unchanged size means
    // no complete frame remains.
    for (;;) {
        const int before = buffer.size();
        // A frame that fails its check leaves no value behind.
        height = std::numeric_limits<double>::quiet_NaN();
        validity = 0;
        int result = ::HeightNoFrame;
        switch (protocol) {
        case HeightProtocol::None:
            return false;
        case HeightProtocol::Klv:
            result = decodeKlvHeight(buffer, &height, &validity, &record);
            break;
        case HeightProtocol::Nra24:
            result = decodeNra24Height(buffer, &height, &record);
            break;
        case HeightProtocol::Tf03:
            result = decodeTf03Height(buffer, &height, &record);
            break;
        case HeightProtocol::Height48:
            // decode48Height gets no record, so the event's record stays as it was.
            result = decode48Height(buffer, &height);
            break;
        case HeightProtocol::Ver2:
            result = decodeVer2Height(buffer, &height, &record);
            break;
        }
        // The decoders' result codes share their names with the event kinds.
        if (result == ::HeightDecoded || result == ::HeightChecksumError) {
            kind = result == ::HeightDecoded ? Height : HeightChecksumError;
            this->protocol = protocol;
            return true;
        }
        // A broken NRA24 frame was dropped: frames behind it may be complete.
        if (buffer.size() == before)
            return false;
    }
}
