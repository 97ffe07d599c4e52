/*
 * Drives ConfigStreamReceiver the way a form's receive handler does: start() takes a new chunk
 * into the caller's buffer, then next() is called until it returns a Finished event, each call
 * handing back one event. The helper receiveAll turns those events into a text trace through
 * eventText. An optional action may change the buffer or the height protocol between events, as a
 * form's dispatch can. The data rows pin down where frames are split, how lengths are checked,
 * which bytes stay in the buffer, the order of configuration frames and heights, and which lines
 * the frame loop logs.
 */
#include "configstreamreceiver.h"
#include "logcapture.h"

#include <QtTest>

#include <functional>

using StreamAction = std::function<void(const ReceiveEvent &, QByteArray &, HeightProtocol &)>;
// Both types travel through QTest data columns, which need them as metatypes; the action column
// lets each row carry its own dispatch behaviour.
Q_DECLARE_METATYPE(HeightProtocol)
Q_DECLARE_METATYPE(StreamAction)

// The receive path of the configuration byte stream, driven chunk by chunk. Each
// row lists the chunks and the events the form would see, in order ("end" closes
// one receive call), the bytes left in the buffer and the frame-loop debug lines.
class TestConfigStreamReceiver : public QObject
{
    Q_OBJECT

private slots:
    void receive_data();
    void receive();
    void heightFramesHoldingTheHeader_data();
    void heightFramesHoldingTheHeader();
    void failedHeightFrameCarriesNoHeight_data();
    void failedHeightFrameCarriesNoHeight();
    void deadBytesDropped_data();
    void deadBytesDropped();
    void callerChangesStreamDuringDispatch_data();
    void callerChangesStreamDuringDispatch();
    void nextWithoutStartFinishes();
    void heightProtocolForComText_data();
    void heightProtocolForComText();
    void reportArgument_data();
    void reportArgument();
};

namespace {

// Spaces in the text are skipped by fromHex, so the constants below use them only to group fields.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// Device information reply 0x0B (15 bytes), read request 0x3C used as a 9-byte
// reply, detection reply 0x3C (27 bytes) and a write acknowledgement.
const QByteArray r0b = hex("4b4c0b0f00000000 1600 01020304 d1");
// The same bytes as r0b with the last byte zeroed, so only its checksum fails.
const QByteArray r0bBadSum = hex("4b4c0b0f00000000 1600 01020304 00");
const QByteArray r3c9 = hex("4b4c3c0900000000dc");
const QByteArray r3c = hex("4b4c3c1b00000000 2c0164000000000000000000000105000002 87");
const QByteArray ack3c = hex("4b4c3c0b00000001 0000 df");
const QByteArray tf300 = hex("5959 2c01 00000000 df");
const QByteArray tf12345 = hex("5959 3930 10203040 bb");
// tf300 with its last byte one lower; the frame is otherwise the same.
const QByteArray tfBadSum = hex("5959 2c01 00000000 de");
const QByteArray nra500 = hex("aaaa 0c07 0000 01f4 000000 f5 5555");
const QByteArray nraOther = hex("aaaa 0b07 0102 0304 050607 1c 5555");
const QByteArray klv12345 = hex("4b4c0d0000303901 5ace");
const QByteArray klv123456 = hex("4b4c0d0701e24000 ac9b");
// The same bytes as klv12345 with its last two bytes swapped.
const QByteArray klvBadCrc = hex("4b4c0d0000303901 ce5a");
// nra500 with the byte before its tail one lower.
const QByteArray nraBadSum = hex("aaaa 0c07 0000 01f4 000000 f4 5555");
// Height frames that hold the header 4B 4C. The TF03 distance 195.31 m and the
// NRA24 range 192.76 m are 4B 4C; in the second TF03 frame the header is followed
// by the length 27, in the second NRA24 frame by command 3C and the length 27.
const QByteArray tf19531 = hex("5959 4b4c e8030000 34");
const QByteArray tf19216 = hex("5959 104b 4c00 1b00 74");
const QByteArray nra19276 = hex("aaaa 0c07 0000 4b4c 000000 97 5555");
const QByteArray nra19276Len27 = hex("aaaa 0c07 0000 4b4c 3c1b00 ee 5555");
const QByteArray h48At245 = hex("484b4c"); // 245.075 m
const QByteArray klvAt4934 = hex("4b4c0d0a4b4c0d01 0233");
// A TF03 frame holding 59 59 such that, read from there, 59 59 1C 81 and the first
// five bytes of the reply r0b behind it sum right: a TF03 frame around r0b's header
// that the stream never sent.
const QByteArray tf0Holding5959 = hex("5959 0000 0159 591c 81");
// The detection reply with a "48" frame in its payload and a wrong checksum
// (the bytes sum to 7D).
const QByteArray r3cWith48BadSum = hex("4b4c3c1b00000000 2c01 481002 00000000000000000105000002 00");
// The detection reply with five payload bytes lost: its length reaches into
// whatever follows.
const QByteArray r3cLost5 = r3c.left(20) + r3c.right(2);

// Renders one event as a trace line; checksum errors show reportArgument, the tag, the two record
// sums in hex and the frame, and only KLV heights show their validity, so rows for other protocols
// need no validity value.
QString eventText(const ReceiveEvent &event)
{
    switch (event.kind) {
    case ReceiveEvent::Finished:
        return QStringLiteral("end");
    case ReceiveEvent::Overflow:
        return QStringLiteral("overflow");
    case ReceiveEvent::Frame:
        return QStringLiteral("frame ") + QString::fromLatin1(event.frame.toHex());
    case ReceiveEvent::FrameChecksumError:
        return QStringLiteral("checksum error %1 %2 %3/%4 %5")
            .arg(event.reportArgument(), event.record.tag)
            .arg(event.record.checksum, 0, 16)
            .arg(event.record.checksumActual, 0, 16)
            .arg(QString::fromLatin1(event.record.frame.toHex()));
    case ReceiveEvent::InvalidLength:
        return QStringLiteral("invalid length %1").arg(event.length);
    case ReceiveEvent::IncompleteFrame:
        return QStringLiteral("incomplete");
    case ReceiveEvent::FrameLoopDone:
        return QStringLiteral("loop done");
    case ReceiveEvent::Height:
        if (event.protocol == HeightProtocol::Klv)
            return QStringLiteral("height %1 valid %2").arg(event.height).arg(event.validity);
        return QStringLiteral("height %1").arg(event.height);
    case ReceiveEvent::HeightChecksumError:
        return QStringLiteral("height checksum error %1").arg(event.reportArgument());
    }
    // Reached only for a kind not handled above; the empty string then lands in the trace and
    // fails the comparison.
    return QString();
}

// Runs every chunk through one receive call; act may change buffer or protocol
// after each event, as a form's dispatch can.
QStringList receiveAll(ConfigStreamReceiver &receiver, QByteArray &buffer, const QList<QByteArray> &chunks,
                       HeightProtocol protocol, const StreamAction &act = {})
{
    QStringList trace;
    for (const QByteArray &chunk : chunks) {
        receiver.start(buffer, chunk);
        // The guard caps the events taken from one chunk at 10000, so a receiver that never
        // returns Finished fails the test instead of hanging it.
        for (int guard = 0; guard < 10000; ++guard) {
            // The event is read before the next call to next and is not kept past it.
            const ReceiveEvent &event = receiver.next(buffer, protocol);
            trace << eventText(event);
            // Finished ends the chunk and is not passed to act; every other event is, after it is
            // traced.
            if (event.kind == ReceiveEvent::Finished)
                break;
            if (act)
                act(event, buffer, protocol);
        }
    }
    return trace;
}

// Splits data into one-byte chunks, the case where the receiver must wait across the most calls.
QList<QByteArray> bytewise(const QByteArray &data)
{
    QList<QByteArray> chunks;
    for (char byte : data)
        chunks << QByteArray(1, byte);
    return chunks;
}

} // namespace

void TestConfigStreamReceiver::receive_data()
{
    // Each row gives the height protocol, the chunks fed one per receive call, the expected trace,
    // the bytes left in the buffer and the expected log lines.
    QTest::addColumn<HeightProtocol>("protocol");
    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::addColumn<QStringList>("trace");
    QTest::addColumn<QByteArray>("rest");
    QTest::addColumn<QStringList>("log");

    const QString fr0b = QStringLiteral("frame ") + QString::fromLatin1(r0b.toHex());
    const QString fr3c9 = QStringLiteral("frame 4b4c3c0900000000dc");
    const auto none = HeightProtocol::None;
    const auto tf03 = HeightProtocol::Tf03;

    QTest::newRow("one frame") << none << QList<QByteArray>{r0b} << QStringList{fr0b, "loop done", "end"}
                               << QByteArray() << QStringList();
    // Two bytes of header are too few to judge a frame, so the first call only ends the loop; no
    // "incomplete" is reported.
    QTest::newRow("split after header")
        << none << QList<QByteArray>{r0b.left(2), r0b.mid(2)}
        << QStringList{"loop done", "end", fr0b, "loop done", "end"} << QByteArray() << QStringList();
    QTest::newRow("split inside length field")
        << none << QList<QByteArray>{r0b.left(4), r0b.mid(4)}
        << QStringList{"loop done", "end", fr0b, "loop done", "end"} << QByteArray() << QStringList();
    // Twelve bytes include the length field, so the frame is known to be cut short and waits as
    // incomplete.
    QTest::newRow("split inside payload") << none << QList<QByteArray>{r0b.left(12), r0b.mid(12)}
                                          << QStringList{"incomplete", "loop done", "end", fr0b, "loop done", "end"}
                                          << QByteArray() << QStringList();
    {
        // Fewer than 9 bytes from the header: the loop ends and waits; from 9 on the
        // length is known and the frame waits as incomplete.
        QStringList trace;
        // For the 15-byte r0b: chunks 1 to 8 each give "loop done" and "end", chunks 9 to 14 add
        // "incomplete" in front, and the 15th gives the frame.
        for (int received = 1; received < r0b.size(); ++received) {
            if (received >= 9)
                trace << "incomplete";
            trace << "loop done" << "end";
        }
        trace << fr0b << "loop done" << "end";
        QTest::newRow("one byte per chunk") << none << bytewise(r0b) << trace << QByteArray() << QStringList();
    }
    // The first chunk ends 20 bytes into r3c: the two whole frames come out first, the rest of r3c
    // waits, and the second chunk completes it.
    QTest::newRow("two frames and a half")
        << none << QList<QByteArray>{r0b + r3c9 + r3c.left(20), r3c.mid(20)}
        << QStringList{fr0b, fr3c9, "incomplete", "loop done", "end", "frame " + QString::fromLatin1(r3c.toHex()),
                       "loop done", "end"}
        << QByteArray() << QStringList();
    // A length of 8 is rejected and logged with the frame's first five bytes; the search goes on,
    // finds r0b behind it, and the TF03 height of the second chunk still comes out after that
    // call's loop.
    QTest::newRow("len 8: no frame, the search goes on behind its first byte")
        << tf03 << QList<QByteArray>{hex("4b4c3c0800000000db") + r0b, tf300}
        << QStringList{"invalid length 8", fr0b, "loop done", "end", "loop done", "height 3", "end"} << QByteArray()
        << QStringList{"invalid length: 8", "invalid data: \"4b 4c 3c 08 00\""};
    // The rejected header does not cost the height frame in front of it.
    QTest::newRow("len 8 keeps the heights before it")
        << tf03 << QList<QByteArray>{tf300 + hex("4b4c3c0800000000db")}
        << QStringList{"invalid length 8", "loop done", "height 3", "end"} << QByteArray()
        << QStringList{"invalid length: 8", "invalid data: \"4b 4c 3c 08 00\""};
    QTest::newRow("len 9") << none << QList<QByteArray>{r3c9} << QStringList{fr3c9, "loop done", "end"}
                           << QByteArray() << QStringList();
    {
        // 8 header bytes, 4087 zeros and one checksum byte make 4096 bytes, the largest length
        // accepted here, so the length counts the whole frame.
        const QByteArray big = hex("4b4c770010000000") + QByteArray(4087, '\0') + hex("1e");
        QTest::newRow("len 4096") << none << QList<QByteArray>{big}
                                  << QStringList{"frame " + QString::fromLatin1(big.toHex()), "loop done", "end"}
                                  << QByteArray() << QStringList();
    }
    // The length 4097 is rejected at once even though 4096 bytes are there, and nothing is left
    // waiting for the missing byte.
    QTest::newRow("len 4097") << none << QList<QByteArray>{hex("4b4c770110000000") + QByteArray(4088, '\0')}
                              << QStringList{"invalid length 4097", "loop done", "end"} << QByteArray()
                              << QStringList{"invalid length: 4097", "invalid data: \"4b 4c 77 01 10\""};
    // The leading 01 byte is skipped; the largest possible length field is rejected the same way
    // as 4097.
    QTest::newRow("len 65535") << none << QList<QByteArray>{hex("01 4b4c01ffff000000 00")}
                               << QStringList{"invalid length 65535", "loop done", "end"} << QByteArray()
                               << QStringList{"invalid length: 65535", "invalid data: \"4b 4c 01 ff ff\""};
    // Command 0x0d frames are taken as 10 bytes whatever the length field says, so r3c9 right
    // behind is found as a frame of its own.
    QTest::newRow("0x0d: 10 bytes whatever the length field, checksum not tested")
        << none << QList<QByteArray>{hex("4b4c0d3000303901 0000") + r3c9}
        << QStringList{"frame 4b4c0d30003039010000", fr3c9, "loop done", "end"} << QByteArray() << QStringList();
    QTest::newRow("0x0d with length field 4097")
        << none << QList<QByteArray>{hex("4b4c0d0110000000 0000") + r3c9}
        << QStringList{"frame 4b4c0d01100000000000", fr3c9, "loop done", "end"} << QByteArray() << QStringList();
    // Nine bytes of a 0x0d frame are one short of ten, so all nine stay in the buffer.
    QTest::newRow("0x0d with 9 bytes waits") << none << QList<QByteArray>{hex("4b4c0d0900000000 00")}
                                             << QStringList{"incomplete", "loop done", "end"}
                                             << hex("4b4c0d090000000000")
                                             << QStringList();
    // The record holds d1, the last byte of the good r0b, then 0, the last byte of this copy; the
    // argument "b" is the command in hex and only "len: 15" is logged.
    QTest::newRow("bad checksum, then a good frame in the same chunk")
        << none << QList<QByteArray>{r0bBadSum + r3c9}
        << QStringList{"checksum error b KL11 d1/0 " + QString::fromLatin1(r0bBadSum.toHex()), fr3c9, "loop done",
                       "end"}
        << QByteArray() << QStringList{"len: 15"};
    {
        // Only a frame that waits, with a height frame cut off in front of it, can
        // fill the buffer: everything else that cannot become a frame is dropped.
        const QByteArray big = hex("4b4c770010000000") + QByteArray(4087, '\0') + hex("1e");
        // Eight TF03 bytes plus 4088 bytes of big fill the buffer to 4096, so the next chunk is
        // dropped with "overflow"; r3c9 then comes out as a frame of its own, so none of the held
        // bytes are left to absorb it.
        QTest::newRow("overflow: 4096 bytes held, chunk dropped")
            << tf03 << QList<QByteArray>{hex("5959 000000000000") + big.left(4088), r0b, r3c9}
            << QStringList{"incomplete", "loop done", "end", "overflow", "end", fr3c9, "loop done", "end"}
            << QByteArray() << QStringList{"dataBuffer Overflow."};
        // 4095 held bytes leave room for the chunk, which completes big and brings r0b in behind
        // it.
        QTest::newRow("4095 bytes held: chunk appended")
            << none << QList<QByteArray>{big.left(4095), big.right(1) + r0b}
            << QStringList{"incomplete", "loop done", "end", "frame " + QString::fromLatin1(big.toHex()), fr0b,
                           "loop done", "end"}
            << QByteArray() << QStringList();
    }
    // Heights come out after "loop done" and configuration frames before it, whatever their order
    // in the chunk.
    QTest::newRow("height frame before a configuration frame survives")
        << tf03 << QList<QByteArray>{tf300 + r0b} << QStringList{fr0b, "loop done", "height 3", "end"}
        << QByteArray() << QStringList();
    // r0b sits inside a TF03 frame, and the two halves of that frame still give its height.
    QTest::newRow("configuration frame inside a height frame")
        << tf03 << QList<QByteArray>{tf300.left(4) + r0b + tf300.mid(4)}
        << QStringList{fr0b, "loop done", "height 3", "end"} << QByteArray() << QStringList();
    QTest::newRow("several heights in one chunk, in order")
        << tf03 << QList<QByteArray>{tf300 + tf12345 + r3c9 + tf300}
        << QStringList{fr3c9, "loop done", "height 3", "height 123.45", "height 3", "end"} << QByteArray()
        << QStringList();
    // The height in front of the cut reply comes out in the first call; the reply and the height
    // behind it in the second.
    QTest::newRow("heights before an incomplete frame come out")
        << tf03 << QList<QByteArray>{tf300 + r0b.left(10), r0b.mid(10) + tf12345}
        << QStringList{"incomplete", "loop done", "height 3", "end", fr0b, "loop done", "height 123.45", "end"}
        << QByteArray() << QStringList();
    {
        // Its length field (0x48 = 72) would read as a "48" frame 48 00 00.
        const QByteArray frame72 = hex("4b4c0b4800000000") + QByteArray(63, '\0') + hex("ea");
        // Only six bytes of frame72 arrive, fewer than nine, so it just waits; its length bytes
        // must not give a second 48 height, and only the 6.8 from the real 48 frame in front
        // appears.
        QTest::newRow("waiting header is not read as a height frame")
            << HeightProtocol::Height48 << QList<QByteArray>{hex("481002") + frame72.left(6), frame72.mid(6)}
            << QStringList{"loop done", "height 6.8", "end", "frame " + QString::fromLatin1(frame72.toHex()),
                           "loop done", "end"}
            << QByteArray() << QStringList();
        // Twenty bytes with a known length wait as incomplete and stay whole in the buffer, with
        // no heights read from inside them.
        QTest::newRow("incomplete frame is not read as height frames")
            << HeightProtocol::Height48 << QList<QByteArray>{frame72.left(20)}
            << QStringList{"incomplete", "loop done", "end"} << frame72.left(20) << QStringList();
    }
    // Five bytes of a header stay in the buffer after the height before them comes out.
    QTest::newRow("header at the very end") << tf03 << QList<QByteArray>{tf300 + hex("4b4c0b0f00")}
                                            << QStringList{"loop done", "height 3", "end"} << hex("4b4c0b0f00")
                                            << QStringList();
    // The TF03 checksum error is reported after the loop in stream order, and the good frame
    // behind it still gives its height.
    QTest::newRow("tf03 checksum error, then a good frame")
        << tf03 << QList<QByteArray>{tfBadSum + tf300}
        << QStringList{"loop done", "height checksum error TF03", "height 3", "end"} << QByteArray()
        << QStringList();
    // KLV heights are reported during the frame loop, before "loop done", in stream order with
    // configuration frames; the two frames give validity 1 and 0.
    QTest::newRow("klv frames before the loop")
        << HeightProtocol::Klv << QList<QByteArray>{klv12345 + r0b + klv123456}
        << QStringList{"height 12.345 valid 1", "height 123.456 valid 0", fr0b, "loop done", "end"} << QByteArray()
        << QStringList();
    // Six bytes are too few to judge; nine are enough to wait as incomplete.
    QTest::newRow("klv split before 9 bytes")
        << HeightProtocol::Klv << QList<QByteArray>{klv12345.left(6), klv12345.mid(6)}
        << QStringList{"loop done", "end", "height 12.345 valid 1", "loop done", "end"} << QByteArray()
        << QStringList();
    QTest::newRow("klv split after 9 bytes")
        << HeightProtocol::Klv << QList<QByteArray>{klv12345.left(9), klv12345.mid(9)}
        << QStringList{"incomplete", "loop done", "end", "height 12.345 valid 1", "loop done", "end"} << QByteArray()
        << QStringList();
    // A KLV frame with a bad CRC is reported in its place and the good frame behind it is still
    // read.
    QTest::newRow("klv crc error") << HeightProtocol::Klv << QList<QByteArray>{klvBadCrc + klv12345}
                                   << QStringList{"height checksum error KLV", "height 12.345 valid 1", "loop done",
                                                  "end"}
                                   << QByteArray() << QStringList();
    // With TF03 selected, the KLV bytes come out as a plain 0x0d frame.
    QTest::newRow("klv frame is an ignored 0x0d frame for other protocols")
        << tf03 << QList<QByteArray>{klv12345 + tf300}
        << QStringList{"frame 4b4c0d00003039015ace", "loop done", "height 3", "end"} << QByteArray()
        << QStringList();
    // The write acknowledgement is a frame; nra500 gives height 5 twice and nraOther gives no
    // height.
    QTest::newRow("nra24 around a write acknowledgement")
        << HeightProtocol::Nra24 << QList<QByteArray>{nra500 + ack3c + nraOther + nra500}
        << QStringList{"frame 4b4c3c0b000000010000df", "loop done", "height 5", "height 5", "end"} << QByteArray()
        << QStringList();
    // Both 48 frames give heights after the loop: 6.8, then 0.
    QTest::newRow("48 frames around a reply")
        << HeightProtocol::Height48 << QList<QByteArray>{hex("481002") + r0b + hex("480000")}
        << QStringList{fr0b, "loop done", "height 6.8", "height 0", "end"} << QByteArray() << QStringList();
    // With no protocol the TF03 frame yields nothing and is not kept in the buffer.
    QTest::newRow("no height protocol: height frames dropped")
        << none << QList<QByteArray>{tf300 + r0b} << QStringList{fr0b, "loop done", "end"} << QByteArray()
        << QStringList();
    // The reply with a wrong checksum is reported whole with sum 7d; the 48 frame in its payload
    // gives no height, only the two 48 frames outside it do.
    QTest::newRow("48: a reply with a bad checksum holding a 48 frame gives no height")
        << HeightProtocol::Height48 << QList<QByteArray>{hex("481002") + r3cWith48BadSum + hex("480000")}
        << QStringList{"checksum error 3c KL60 7d/0 " + QString::fromLatin1(r3cWith48BadSum.toHex()), "loop done",
                       "height 6.8", "height 0", "end"}
        << QByteArray() << QStringList{"len: 27"};
    {
        // Byte by byte the reply waits as r0b does, then is reported once, whole; no height comes
        // from inside it.
        QStringList trace;
        for (int received = 1; received < r3cWith48BadSum.size(); ++received) {
            if (received >= 9)
                trace << "incomplete";
            trace << "loop done" << "end";
        }
        trace << "checksum error 3c KL60 7d/0 " + QString::fromLatin1(r3cWith48BadSum.toHex()) << "loop done" << "end";
        QTest::newRow("48: that reply one byte per chunk")
            << HeightProtocol::Height48 << bytewise(r3cWith48BadSum) << trace << QByteArray()
            << QStringList{"len: 27"};
    }
    // The log line of a reply that lost bytes holds all 22 of its remaining bytes in spaced hex.
    const QString lost5Line = QStringLiteral("invalid data: \"%1\"").arg(QString::fromLatin1(r3cLost5.toHex(' ')));
    // Its length runs over the TF03 frames behind it; the reply is logged and dropped where the
    // height frame starts, and both heights come out.
    QTest::newRow("reply that lost bytes ends where a height frame starts")
        << tf03 << QList<QByteArray>{r3cLost5 + tf300 + tf12345}
        << QStringList{"loop done", "height 3", "height 123.45", "end"} << QByteArray() << QStringList{lost5Line};
    // With the height frame cut off inside its length the reply still waits; in the second call it
    // is dropped and both heights come out.
    QTest::newRow("reply that lost bytes waits while the height frame inside is cut off")
        << tf03 << QList<QByteArray>{r3cLost5 + tf300.left(5), tf300.mid(5) + tf12345}
        << QStringList{"incomplete", "loop done", "end", "loop done", "height 3", "height 123.45", "end"}
        << QByteArray() << QStringList{lost5Line};
    QTest::newRow("reply that lost bytes ends where the next reply starts")
        << none << QList<QByteArray>{r3cLost5 + r0b} << QStringList{fr0b, "loop done", "end"} << QByteArray()
        << QStringList{lost5Line};
    // 22 bytes of the reply plus five of r0b make the 27 its length asks for; nothing whole starts
    // inside, so those 27 bytes are reported as one checksum error with sum b9.
    QTest::newRow("reply that lost bytes, nothing whole inside: checksum error")
        << none << QList<QByteArray>{r3cLost5 + r0b.left(5)}
        << QStringList{"checksum error 3c KL60 b9/0 " + QString::fromLatin1((r3cLost5 + r0b.left(5)).toHex()),
                       "loop done", "end"}
        << QByteArray() << QStringList{"len: 27"};
    // A failing checksum is reported over the whole frame even when a valid height frame follows
    // it.
    QTest::newRow("bad checksum with a height frame right behind: reported whole")
        << tf03 << QList<QByteArray>{r0bBadSum + tf300}
        << QStringList{"checksum error b KL11 d1/0 " + QString::fromLatin1(r0bBadSum.toHex()), "loop done",
                       "height 3", "end"}
        << QByteArray() << QStringList{"len: 15"};
    // An empty chunk on an empty buffer still gives one loop pass.
    QTest::newRow("empty chunk on an empty buffer") << tf03 << QList<QByteArray>{QByteArray()}
                                                    << QStringList{"loop done", "end"} << QByteArray()
                                                    << QStringList();
}

void TestConfigStreamReceiver::receive()
{
    QFETCH(HeightProtocol, protocol);
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(QStringList, trace);
    QFETCH(QByteArray, rest);
    QFETCH(QStringList, log);

    // A fresh receiver and buffer for each row, so no bytes carry over between rows.
    ConfigStreamReceiver receiver;
    QByteArray buffer;
    // Only the frame loop's own lines are compared here.
    LogCapture capture("velmoro.frames");
    const QStringList actual = receiveAll(receiver, buffer, chunks, protocol);
    QCOMPARE(actual, trace);
    // Compared as spaced hex so a failure shows the bytes left.
    QCOMPARE(buffer.toHex(' '), rest.toHex(' '));
    QCOMPARE(capture.categoryLines("velmoro."), log);
}

void TestConfigStreamReceiver::heightFramesHoldingTheHeader_data()
{
    QTest::addColumn<HeightProtocol>("protocol");
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<QStringList>("heights");
    QTest::addColumn<QList<QByteArray>>("frames");

    // In each row the height frames hold bytes that look like a configuration header; none of them
    // may start a frame.
    QTest::newRow("tf03 195.31 m") << HeightProtocol::Tf03 << tf19531 + tf19531 + tf19531
                                   << QStringList{"195.31", "195.31", "195.31"} << QList<QByteArray>();
    QTest::newRow("tf03 192.16 m, length 27 behind the header")
        << HeightProtocol::Tf03 << tf19216 + r3c9 + tf19216 + tf19216 << QStringList{"192.16", "192.16", "192.16"}
        << QList<QByteArray>{r3c9};
    QTest::newRow("tf03 195.31 m around a reply")
        << HeightProtocol::Tf03 << tf19531 + r0b + tf19531 << QStringList{"195.31", "195.31"}
        << QList<QByteArray>{r0b};
    QTest::newRow("tf03 frame holding 59 59 before a reply")
        << HeightProtocol::Tf03 << tf0Holding5959 + r0b + tf300 << QStringList{"0", "3"} << QList<QByteArray>{r0b};
    QTest::newRow("nra24 192.76 m") << HeightProtocol::Nra24 << nra19276 + nraOther + nra19276
                                    << QStringList{"192.76", "192.76"} << QList<QByteArray>();
    QTest::newRow("nra24 192.76 m, command 3c and length 27 behind the header")
        << HeightProtocol::Nra24 << nra19276Len27 + nra19276Len27 + r0b + nra19276Len27
        << QStringList{"192.76", "192.76", "192.76"} << QList<QByteArray>{r0b};
    QTest::newRow("48 245.075 m before 48 frames")
        << HeightProtocol::Height48 << h48At245 + hex("481002") + h48At245 + hex("481b00") + h48At245 + hex("480000")
        << QStringList{"245.075", "6.8", "245.075", "0.675", "245.075", "0"} << QList<QByteArray>();
    QTest::newRow("48 245.075 m before a reply")
        << HeightProtocol::Height48 << h48At245 + r0b + h48At245 + hex("481002")
        << QStringList{"245.075", "245.075", "6.8"} << QList<QByteArray>{r0b};
    QTest::newRow("klv 4934.669 m holds 4b 4c 0d")
        << HeightProtocol::Klv << klvAt4934 + klvAt4934 + r3c9 << QStringList{"4934.67", "4934.67"}
        << QList<QByteArray>{r3c9};
}

// Every height comes out and no frame is invented, however the stream is cut
// into chunks, and the frame loop logs nothing.
void TestConfigStreamReceiver::heightFramesHoldingTheHeader()
{
    QFETCH(HeightProtocol, protocol);
    QFETCH(QByteArray, stream);
    QFETCH(QStringList, heights);
    QFETCH(QList<QByteArray>, frames);

    // The whole stream at once, then fixed chunk sizes, so the cuts fall at every position inside
    // the frames.
    for (int chunkSize : {int(stream.size()), 1, 2, 3, 5, 7, 13}) {
        QList<QByteArray> chunks;
        for (int at = 0; at < stream.size(); at += chunkSize)
            chunks << stream.mid(at, chunkSize);
        ConfigStreamReceiver receiver;
        QByteArray buffer;
        LogCapture capture;
        QStringList gotHeights;
        QList<QByteArray> gotFrames;
        // Any event besides heights, frames, loop ends and waits is added to the height list as
        // text, so a stray error fails the comparison.
        receiveAll(receiver, buffer, chunks, protocol, [&](const ReceiveEvent &e, QByteArray &, HeightProtocol &) {
            if (e.kind == ReceiveEvent::Height)
                gotHeights << QString::number(e.height);
            else if (e.kind == ReceiveEvent::Frame)
                gotFrames << e.frame;
            else if (e.kind != ReceiveEvent::FrameLoopDone && e.kind != ReceiveEvent::IncompleteFrame)
                gotHeights << eventText(e);
        });
        const QByteArray where = "chunks of " + QByteArray::number(chunkSize);
        QVERIFY2(gotHeights == heights, where + ": " + gotHeights.join(QLatin1Char(' ')).toUtf8());
        QVERIFY2(gotFrames == frames, where.constData());
        // Every stream ends with a whole frame, so nothing may be left over.
        QVERIFY2(buffer.isEmpty(), where + ": left " + buffer.toHex(' '));
        QVERIFY2(capture.categoryLines("velmoro.frames").isEmpty(),
                 where + ": " + capture.categoryLines("velmoro.frames").join(QLatin1Char(' ')).toUtf8());
    }
}

void TestConfigStreamReceiver::failedHeightFrameCarriesNoHeight_data()
{
    QTest::addColumn<HeightProtocol>("protocol");
    QTest::addColumn<QByteArray>("chunk");

    // Each row is a good frame followed by a bad one of the same length, so the bad frame is the
    // second half of the chunk.
    QTest::newRow("klv") << HeightProtocol::Klv << klv12345 + klvBadCrc;
    QTest::newRow("nra24") << HeightProtocol::Nra24 << nra500 + nraBadSum;
    QTest::newRow("tf03") << HeightProtocol::Tf03 << tf300 + tfBadSum;
}

// A frame whose checksum fails comes out as HeightChecksumError with its record
// and no height: not 0, not the height of the frame before it.
void TestConfigStreamReceiver::failedHeightFrameCarriesNoHeight()
{
    QFETCH(HeightProtocol, protocol);
    QFETCH(QByteArray, chunk);

    ConfigStreamReceiver receiver;
    QByteArray buffer;
    QStringList kinds;
    receiveAll(receiver, buffer, {chunk}, protocol, [&](const ReceiveEvent &e, QByteArray &, HeightProtocol &) {
        // The good frame of each row gives a positive height.
        if (e.kind == ReceiveEvent::Height) {
            kinds << "height";
            QVERIFY(e.height > 0);
        } else if (e.kind == ReceiveEvent::HeightChecksumError) {
            kinds << "error";
            // No height is signalled as NaN, and validity is 0.
            QVERIFY(qIsNaN(e.height));
            QCOMPARE(e.validity, quint8(0));
            QCOMPARE(e.record.frame, chunk.mid(chunk.size() / 2));
        }
    });
    QCOMPARE(kinds, (QStringList{"height", "error"}));
}

void TestConfigStreamReceiver::deadBytesDropped_data()
{
    QTest::addColumn<HeightProtocol>("protocol");
    QTest::addColumn<QByteArray>("chunk");
    QTest::addColumn<QByteArray>("rest");

    const auto tf03 = HeightProtocol::Tf03;
    // Bytes that each row below expects to be dropped.
    const QByteArray garbage = hex("0102 03");
    QTest::newRow("tf03: garbage only") << tf03 << garbage << QByteArray();
    // A cut-off frame keeps only its own bytes; the garbage before it goes.
    QTest::newRow("tf03: garbage, a frame cut off") << tf03 << garbage + tf300.left(8) << tf300.left(8);
    QTest::newRow("tf03: garbage, half a start") << tf03 << garbage + hex("59") << hex("59");
    QTest::newRow("tf03: garbage, a header's first byte") << tf03 << garbage + hex("4b") << hex("4b");
    QTest::newRow("tf03: garbage, a reply cut off") << tf03 << garbage + r0b.left(14) << r0b.left(14);
    // A header rejected for its length leaves nothing behind.
    QTest::newRow("tf03: a header with a bad length") << tf03 << hex("4b4c3c0800000000db") << QByteArray();
    // Frames of a protocol other than the selected one count as garbage.
    QTest::newRow("tf03: nra24 frames are garbage") << tf03 << nra500 << QByteArray();
    QTest::newRow("nra24: garbage, a frame cut off") << HeightProtocol::Nra24 << garbage + nra500.left(13)
                                                    << nra500.left(13);
    QTest::newRow("nra24: garbage, half a start") << HeightProtocol::Nra24 << garbage + hex("aa") << hex("aa");
    QTest::newRow("nra24: tf03 frames are garbage") << HeightProtocol::Nra24 << tf300 << QByteArray();
    QTest::newRow("48: garbage, a frame cut off") << HeightProtocol::Height48 << garbage + hex("4810") << hex("4810");
    QTest::newRow("klv: garbage, a frame cut off") << HeightProtocol::Klv << garbage + klv12345.left(9)
                                                  << klv12345.left(9);
    QTest::newRow("none: height frames are garbage") << HeightProtocol::None << tf300 + nra500 + hex("481002")
                                                    << QByteArray();
}

// Bytes that can no longer start a frame leave the buffer at the end of the call;
// a frame cut off at the end stays for the next chunk.
void TestConfigStreamReceiver::deadBytesDropped()
{
    QFETCH(HeightProtocol, protocol);
    QFETCH(QByteArray, chunk);
    QFETCH(QByteArray, rest);

    ConfigStreamReceiver receiver;
    QByteArray buffer;
    const QStringList trace = receiveAll(receiver, buffer, {chunk}, protocol);
    // None of these chunks may reach the overflow path.
    QVERIFY(!trace.contains(QStringLiteral("overflow")));
    QCOMPARE(buffer.toHex(' '), rest.toHex(' '));
}

void TestConfigStreamReceiver::callerChangesStreamDuringDispatch_data()
{
    using Act = StreamAction;
    QTest::addColumn<QByteArray>("chunk");
    QTest::addColumn<Act>("act");
    QTest::addColumn<QStringList>("trace");
    QTest::addColumn<QByteArray>("rest");

    const QString fr0b = QStringLiteral("frame ") + QString::fromLatin1(r0b.toHex());
    // Clearing the buffer at a frame ends the call: r3c9 and the height behind it are never read.
    QTest::newRow("buffer cleared at the first frame")
        << r0b + r3c9 + tf300
        << Act([](const ReceiveEvent &e, QByteArray &buffer, HeightProtocol &) {
               if (e.kind == ReceiveEvent::Frame)
                   buffer.clear();
           })
        << QStringList{fr0b, "loop done", "end"} << QByteArray();
    // Heights after the loop are read with the protocol as it stands then: tf300 gives nothing and
    // nra500 gives 5.
    QTest::newRow("protocol switched to NRA24 at a frame")
        << tf300 + r0b + nra500
        << Act([](const ReceiveEvent &e, QByteArray &, HeightProtocol &protocol) {
               if (e.kind == ReceiveEvent::Frame)
                   protocol = HeightProtocol::Nra24;
           })
        << QStringList{fr0b, "loop done", "height 5", "end"} << QByteArray();
    // KLV frames are read during the loop, so switching to KLV at a frame leaves tf300 read by
    // neither step.
    QTest::newRow("protocol switched to KLV after the KLV step")
        << r0b + tf300
        << Act([](const ReceiveEvent &e, QByteArray &, HeightProtocol &protocol) {
               if (e.kind == ReceiveEvent::Frame)
                   protocol = HeightProtocol::Klv;
           })
        << QStringList{fr0b, "loop done", "end"} << QByteArray();
    // Clearing at the first height stops the second one from coming out.
    QTest::newRow("buffer cleared at the first height")
        << tf300 + tf12345
        << Act([](const ReceiveEvent &e, QByteArray &buffer, HeightProtocol &) {
               if (e.kind == ReceiveEvent::Height)
                   buffer.clear();
           })
        << QStringList{"loop done", "height 3", "end"} << QByteArray();
    // The waiting frame lived in the cleared buffer, so nothing is left.
    QTest::newRow("buffer cleared while a frame waits: the frame goes too")
        << tf300 + tf12345 + r0b.left(10)
        << Act([](const ReceiveEvent &e, QByteArray &buffer, HeightProtocol &) {
               if (e.kind == ReceiveEvent::Height)
                   buffer.clear();
           })
        << QStringList{"incomplete", "loop done", "height 3", "end"} << QByteArray();
    // The 77G form takes its update replies out of the buffer at this point.
    QTest::newRow("bytes removed in place while a frame waits: the frame stays")
        << hex("0102") + tf300 + r0b.left(10)
        << Act([](const ReceiveEvent &e, QByteArray &buffer, HeightProtocol &) {
               // Removing the two leading bytes at "loop done" shifts the buffer; the waiting
               // frame is still found, and only its ten bytes remain.
               if (e.kind == ReceiveEvent::FrameLoopDone)
                   buffer.remove(0, 2);
           })
        << QStringList{"incomplete", "loop done", "height 3", "end"} << r0b.left(10);
    // A buffer replaced at the first frame is read from its start: r3c9 and the height behind it
    // come out.
    QTest::newRow("buffer replaced at a frame")
        << r0b + tf300
        << Act([](const ReceiveEvent &e, QByteArray &buffer, HeightProtocol &) {
               if (e.kind == ReceiveEvent::Frame && e.command == 0x0B)
                   buffer = r3c9 + tf12345;
           })
        << QStringList{fr0b, "frame 4b4c3c0900000000dc", "loop done", "height 123.45", "end"} << QByteArray();
    // A form may keep the frame it was handed; the next frame must not change it.
    QTest::newRow("frame kept by the caller")
        << r0b + r3c9
        << Act([](const ReceiveEvent &e, QByteArray &, HeightProtocol &) {
               // Static, so the copy outlives each call of the lambda between the frame and the
               // loop end.
               static QByteArray kept;
               if (e.kind == ReceiveEvent::Frame && e.command == 0x0B)
                   kept = e.frame;
               if (e.kind == ReceiveEvent::FrameLoopDone)
                   QCOMPARE(kept, r0b);
           })
        << QStringList{fr0b, "frame 4b4c3c0900000000dc", "loop done", "end"} << QByteArray();
}

void TestConfigStreamReceiver::callerChangesStreamDuringDispatch()
{
    using Act = StreamAction;
    QFETCH(QByteArray, chunk);
    QFETCH(Act, act);
    QFETCH(QStringList, trace);
    QFETCH(QByteArray, rest);

    ConfigStreamReceiver receiver;
    QByteArray buffer;
    // Every row starts with TF03; act may change it.
    QCOMPARE(receiveAll(receiver, buffer, {chunk}, HeightProtocol::Tf03, act), trace);
    QCOMPARE(buffer.toHex(' '), rest.toHex(' '));
}

void TestConfigStreamReceiver::nextWithoutStartFinishes()
{
    ConfigStreamReceiver receiver;
    QByteArray buffer = r0b;
    // next before any start returns Finished and leaves the buffer as it was.
    QCOMPARE(receiver.next(buffer, HeightProtocol::Tf03).kind, ReceiveEvent::Finished);
    QCOMPARE(buffer, r0b);
    receiver.start(buffer, QByteArray());
    while (receiver.next(buffer, HeightProtocol::Tf03).kind != ReceiveEvent::Finished) {
    }
    // Once finished, further calls to next keep returning Finished.
    QCOMPARE(receiver.next(buffer, HeightProtocol::Tf03).kind, ReceiveEvent::Finished);
}

void TestConfigStreamReceiver::heightProtocolForComText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<HeightProtocol>("protocol");

    // Both KLV variants select KLV; matching is case-sensitive, and any other text, empty
    // included, selects none.
    QTest::newRow("KLV_F") << "KLV_F" << HeightProtocol::Klv;
    QTest::newRow("KLV_T") << "KLV_T" << HeightProtocol::Klv;
    QTest::newRow("NRA24") << "NRA24" << HeightProtocol::Nra24;
    QTest::newRow("TF03") << "TF03" << HeightProtocol::Tf03;
    QTest::newRow("48") << "48" << HeightProtocol::Height48;
    QTest::newRow("485ASCII") << "485ASCII" << HeightProtocol::None;
    QTest::newRow("MAVLINK") << "MAVLINK" << HeightProtocol::None;
    QTest::newRow("nra24 lower case") << "nra24" << HeightProtocol::None;
    QTest::newRow("empty") << "" << HeightProtocol::None;
}

void TestConfigStreamReceiver::heightProtocolForComText()
{
    QFETCH(QString, text);
    QFETCH(HeightProtocol, protocol);
    QCOMPARE(::heightProtocolForComText(text), protocol);
}

void TestConfigStreamReceiver::reportArgument_data()
{
    QTest::addColumn<HeightProtocol>("protocol");
    QTest::addColumn<QByteArray>("chunk");
    QTest::addColumn<QString>("argument");

    // For frame errors the argument is the command in lower-case hex without leading zeros; for
    // height errors it is the protocol name.
    QTest::newRow("frame 0x3c: lower case") << HeightProtocol::None << hex("4b4c3c0900000000 00")
                                            << QStringLiteral("3c");
    QTest::newRow("frame 0x01: no leading zero") << HeightProtocol::None << hex("4b4c010900000000 00")
                                                 << QStringLiteral("1");
    QTest::newRow("KLV") << HeightProtocol::Klv << klvBadCrc << QStringLiteral("KLV");
    QTest::newRow("NRA24") << HeightProtocol::Nra24 << hex("aaaa 0c07 0000 01f4 000000 00 5555")
                           << QStringLiteral("NRA24");
    QTest::newRow("TF03") << HeightProtocol::Tf03 << tfBadSum << QStringLiteral("TF03");
}

void TestConfigStreamReceiver::reportArgument()
{
    QFETCH(HeightProtocol, protocol);
    QFETCH(QByteArray, chunk);
    QFETCH(QString, argument);

    ConfigStreamReceiver receiver;
    QByteArray buffer;
    receiver.start(buffer, chunk);
    QString found;
    // Each event is read before the next call of next hands back a new one.
    for (const ReceiveEvent *e = &receiver.next(buffer, protocol); e->kind != ReceiveEvent::Finished;
         e = &receiver.next(buffer, protocol)) {
        if (e->kind == ReceiveEvent::FrameChecksumError || e->kind == ReceiveEvent::HeightChecksumError)
            found = e->reportArgument();
    }
    QCOMPARE(found, argument);
}

QTEST_GUILESS_MAIN(TestConfigStreamReceiver)
#include "tst_configstreamreceiver.moc"
