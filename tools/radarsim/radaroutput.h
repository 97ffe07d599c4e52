#ifndef RADAROUTPUT_H
#define RADAROUTPUT_H

#include <QByteArray>
#include <QtGlobal>

// One unit the radar sends: a frame on the byte stream, or one CAN message.
// The fault injector needs to know whether it answers a request (only replies
// are dropped) and where its check value sits (that is what gets corrupted).
struct RadarOutput
{
    enum class Kind { Reply, Height };

    Kind kind = Kind::Reply;
    QByteArray bytes;       // the whole stream frame, or the CAN payload
    bool isCan = false;
    quint32 canId = 0;      // CAN only
    int checkOffset = -1;   // first byte of the check value in bytes, -1 when there is none

    static RadarOutput streamReply(const QByteArray &frame)
    {
        RadarOutput out;
        out.bytes = frame;
        out.checkOffset = frame.size() - 1; // every configuration frame ends with its sum
        return out;
    }

    static RadarOutput canReply(quint32 id, const QByteArray &payload)
    {
        RadarOutput out;
        out.bytes = payload;
        out.isCan = true;
        out.canId = id;
        return out;
    }
};

#endif // RADAROUTPUT_H
