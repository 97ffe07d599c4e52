/*
 * Drives QvStreamReceiver the way its caller does: start appends one received chunk to a buffer
 * the caller owns, then next runs with that buffer and a HeightProtocol until it yields a Finished
 * event. Frames handed out start with 51 56, carry their total length in byte 3 and end with the
 * 8-bit sum of all earlier bytes. Bad sums, bad lengths, waiting frames and overflow come out as
 * events. Height frames of the chosen protocol are decoded after the frames of the same call.
 * Table rows fix the event order and leftover bytes; other slots let the caller change buffer or
 * protocol between events, check the protocol numbering and run seeded random streams.
 */
#include "logcapture.h"
#include "qvstreamreceiver.h"

#include <QtTest>

#include <functional>

using StreamAction = std::function<void(const ReceiveEvent &, QByteArray &, HeightProtocol &)>;
// Both types go into QTest data columns, which need them registered as metatypes.
Q_DECLARE_METATYPE(HeightProtocol)
Q_DECLARE_METATYPE(StreamAction)

// The receive path of the 1000M byte stream, driven chunk by chunk. Each row
// lists the chunks and the events the form would see, in order ("end" closes
// one receive call), the bytes left in the buffer and the frame-loop debug lines.
class TestQvStreamReceiver : public QObject
{
    Q_OBJECT

private slots:
    void receive_data();
    void receive();
    void callerChangesStreamDuringDispatch_data();
    void callerChangesStreamDuringDispatch();
    void heightProtocolForNumber_data();
    void heightProtocolForNumber();
    void randomBytes_data();
    void randomBytes();
};

namespace {

// fromHex skips non-hex characters, so spaces only mark fields.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// Radar information 0x70 (14 bytes), a 6-byte frame, the 8-byte answer to a
// detection write and a 72-byte frame whose length byte is 0x48 ("48" start).
const QByteArray info = hex("5156700e00 05 010402 01 00 01 14 47");
// info with its sum byte zeroed; its row expects 47/0, so there record.checksum holds the computed
// sum and checksumActual the received byte.
const QByteArray infoBadSum = hex("5156700e00 05 010402 01 00 01 14 00");
// Sum check: 51+56+20+06+01 = 1ce, kept to 8 bits as ce; the same rule gives 47 for info and cf
// for writeResult.
const QByteArray short20 = hex("5156 20 06 01 ce");
const QByteArray writeResult = hex("5156 20 08 0000 00 cf");
const QByteArray writeResultBadSum = hex("5156 20 08 0000 00 00");
// 5 + 66 + 1 = 72 = 0x48 bytes, and 51+56+20+48 = 10f ends in 0f; its length byte 48 is also the
// start byte of a 48 height frame.
const QByteArray frame72 = hex("5156 20 48 00") + QByteArray(66, '\0') + hex("0f");
// Height frames: VER2 12.3 m, VER2 0 m, VER2 with its check bytes swapped,
// TF03 3 m, KLV 12.345 m (validity 1) and 123.456 m (validity 0), "48" 6.8 m.
const QByteArray ver123 = hex("aa55 7b00 0102030405060708090a0b0c0d0e0f10 ec25");
const QByteArray ver0 = hex("aa55 0000 0102030405060708090a0b0c0d0e0f10 4e28");
const QByteArray verBadCrc = hex("aa55 7b00 0102030405060708090a0b0c0d0e0f10 25ec");
// VER2 frames with 51 56 in them: 12.3 m with 51 56 ff 00 after the height, and
// a height of 2209.7 m (code 0x5651); TF03 220.97 m (distance bytes 51 56).
const QByteArray verQv = hex("aa55 7b00 5156ff00 05060708090a0b0c0d0e0f10 6501");
// Height bytes 51 56 read little-endian give 0x5651 = 22097 tenths, so 2209.7 m.
const QByteArray ver2209 = hex("aa55 5156 0102030405060708090a0b0c0d0e0f10 5615");
// Check byte 59 is the low byte of 59+59+51+56 = 159, the same rule that gives df for tf300.
const QByteArray tfQv = hex("5959 5156 00000000 59");
const QByteArray tf300 = hex("5959 2c01 00000000 df");
const QByteArray klv12345 = hex("4b4c0d0000303901 5ace");
const QByteArray klv123456 = hex("4b4c0d0701e24000 ac9b");
const QByteArray h48 = hex("481002");

// Hex without spaces, so trace entries compare whole frames byte for byte.
QString frameText(const QByteArray &frame)
{
    return QStringLiteral("frame ") + QString::fromLatin1(frame.toHex());
}

// Turns each event into the short text the rows list, reading only the fields that belong to that
// kind, e.g. length only for InvalidLength.
QString eventText(const ReceiveEvent &event)
{
    switch (event.kind) {
    case ReceiveEvent::Finished:
        return QStringLiteral("end");
    case ReceiveEvent::Overflow:
        return QStringLiteral("overflow");
    case ReceiveEvent::Frame:
        return frameText(event.frame);
    case ReceiveEvent::FrameChecksumError:
        // In order: report argument (the command byte in the rows, e.g. 70), tag, the two
        // checksums in hex, then the frame; infoBadSum reads 70 QV112 47/0 and its bytes.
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
        // Only KLV heights carry validity, so only they show it.
        if (event.protocol == HeightProtocol::Klv)
            return QStringLiteral("height %1 valid %2").arg(event.height).arg(event.validity);
        return QStringLiteral("height %1").arg(event.height);
    case ReceiveEvent::HeightChecksumError:
        return QStringLiteral("height checksum error %1").arg(event.reportArgument());
    }
    // Reached only for a kind none of the cases above lists.
    return QString();
}

// Feeds the chunks one at a time, each with one start call followed by next calls until Finished;
// the same buffer carries leftovers from one chunk to the next.
QStringList receiveAll(QvStreamReceiver &receiver, QByteArray &buffer, const QList<QByteArray> &chunks,
                       HeightProtocol protocol, const StreamAction &act = {})
{
    QStringList trace;
    for (const QByteArray &chunk : chunks) {
        receiver.start(buffer, chunk);
        // Bounds the loop so a receiver that never reports Finished ends with a mismatching trace
        // instead of hanging.
        for (int guard = 0; guard < 10000; ++guard) {
            // Converted to text at once, before the next call, so nothing from the event is held
            // across calls.
            const ReceiveEvent &event = receiver.next(buffer, protocol);
            trace << eventText(event);
            // Finished is traced but not passed to act, so changes only happen between events
            // within a call.
            if (event.kind == ReceiveEvent::Finished)
                break;
            // act receives buffer and protocol by reference, so what it changes is what the
            // following next call sees.
            if (act)
                act(event, buffer, protocol);
        }
    }
    return trace;
}

} // namespace


void TestQvStreamReceiver::receive_data()
{
    QTest::addColumn<HeightProtocol>("protocol");
    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::addColumn<QStringList>("trace");
    QTest::addColumn<QByteArray>("rest");
    QTest::addColumn<QStringList>("log");

    const auto none = HeightProtocol::None;
    const auto tf03 = HeightProtocol::Tf03;
    const auto ver2 = HeightProtocol::Ver2;
    const QString notComplete = QStringLiteral("Receive Data Not Complete.");
    const QString fInfo = frameText(info);

    // A single whole frame with nothing around it: one frame event, then end, an empty buffer and
    // no log.
    QTest::newRow("one frame") << none << QList<QByteArray>{info} << QStringList{fInfo, "end"} << QByteArray()
                               << QStringList();
    // 6 is the smallest length the rows accept; 5 and 0 are rejected further down.
    QTest::newRow("len 6") << none << QList<QByteArray>{short20} << QStringList{frameText(short20), "end"}
                           << QByteArray() << QStringList();
    {
        // Largest length: 5 + 249 + 1 = 255 bytes, with sum 51+56+33+ff = 1d9, so d9.
        const QByteArray frame255 = hex("5156 33 ff 00") + QByteArray(249, '\0') + hex("d9");
        QTest::newRow("len 255") << none << QList<QByteArray>{frame255} << QStringList{frameText(frame255), "end"}
                                 << QByteArray() << QStringList();
    }
    // The 8-byte 0x20 answer ahead of info comes out as its own frame, then info.
    QTest::newRow("0x20 reply of 8 bytes comes out whole")
        << none << QList<QByteArray>{writeResult + info} << QStringList{frameText(writeResult), fInfo, "end"}
        << QByteArray() << QStringList();
    // Two bytes alone give no event but end and no log line; the rest completes info in the next
    // call.
    QTest::newRow("split after header: fewer than 6 bytes wait silently")
        << none << QList<QByteArray>{info.left(2), info.mid(2)} << QStringList{"end", fInfo, "end"} << QByteArray()
        << QStringList();
    // Eight bytes, length byte included, give an incomplete event and one log line; the frame
    // comes out when the rest arrives.
    QTest::newRow("split inside payload")
        << none << QList<QByteArray>{info.left(8), info.mid(8)} << QStringList{"incomplete", "end", fInfo, "end"}
        << QByteArray() << QStringList{notComplete};
    {
        // Five bytes wait silently; from six on the frame waits as incomplete.
        QList<QByteArray> chunks;
        QStringList trace;
        QStringList log;
        // For 14 one-byte chunks: calls one to five end silently, six to thirteen report
        // incomplete and log, the fourteenth yields info.
        for (int received = 1; received <= info.size(); ++received) {
            chunks << info.mid(received - 1, 1);
            if (received == info.size()) {
                trace << fInfo;
            } else if (received >= 6) {
                trace << "incomplete";
                log << notComplete;
            }
            trace << "end";
        }
        QTest::newRow("one byte per chunk") << none << chunks << trace << QByteArray() << log;
    }
    // Bytes outside frames are not the frame loop's to remove; with no height protocol they stay
    // and close up around the removed frame.
    QTest::newRow("garbage before a frame stays for the height decoders")
        << none << QList<QByteArray>{hex("0102") + info + hex("03")} << QStringList{fInfo, "end"} << hex("010203")
        << QStringList();
    QTest::newRow("garbage before a split frame stays")
        << none << QList<QByteArray>{hex("0102") + info.left(8), info.mid(8)}
        << QStringList{"incomplete", "end", fInfo, "end"} << hex("0102") << QStringList{notComplete};
    // The TF03 frame lies before info in the buffer, yet its height is reported after the frame.
    QTest::newRow("height before a frame is decoded after it")
        << tf03 << QList<QByteArray>{tf300 + info} << QStringList{fInfo, "height 3", "end"} << QByteArray()
        << QStringList();
    // Length 5 is rejected: only the 51 is dropped, so 56 20 05 01 02 stay as garbage ahead of the
    // consumed frame and height.
    QTest::newRow("len 5: the header's first byte dropped, the height before it stays")
        << tf03 << QList<QByteArray>{tf300 + hex("5156 20 05 01 02") + info}
        << QStringList{"invalid length 5", fInfo, "height 3", "end"} << hex("56 20 05 01 02")
        << QStringList{"invalid length2: 5", "invalid data2: \"51 56 20 05 01\""};
    QTest::newRow("len 0") << none << QList<QByteArray>{hex("5156 70 00 01 02")}
                           << QStringList{"invalid length 0", "end"} << hex("56 70 00 01 02")
                           << QStringList{"invalid length2: 0", "invalid data2: \"51 56 70 00 01\""};
    // A bad sum costs the whole 14-byte frame, the frame after it in the same chunk still comes
    // out, and the log gives the length.
    QTest::newRow("bad checksum, then a good frame in the same chunk")
        << none << QList<QByteArray>{infoBadSum + writeResult}
        << QStringList{"checksum error 70 QV112 47/0 " + QString::fromLatin1(infoBadSum.toHex()),
                       frameText(writeResult), "end"}
        << QByteArray() << QStringList{"len: 14"};
    // The tag follows the command byte: QV32 for 0x20, QV112 for 0x70 in the row above.
    QTest::newRow("checksum tag QV32 for command 0x20")
        << none << QList<QByteArray>{writeResultBadSum}
        << QStringList{"checksum error 20 QV32 cf/0 " + QString::fromLatin1(writeResultBadSum.toHex()), "end"}
        << QByteArray() << QStringList{"len: 8"};
    // The first chunk fills the buffer to 4096 bytes; the next start drops info and reports
    // overflow, and the buffer is emptied, since short20 in the third chunk then comes out with
    // nothing left over.
    QTest::newRow("overflow: 4096 bytes held, chunk dropped")
        << none << QList<QByteArray>{QByteArray(4096, '\0'), info, short20}
        << QStringList{"end", "overflow", "end", frameText(short20), "end"} << QByteArray()
        << QStringList{"dataBuffer Overflow."};
    // One byte fewer and the chunk is appended; the 4095 zeros stay because no height protocol
    // removes them.
    QTest::newRow("4095 bytes held: chunk appended")
        << none << QList<QByteArray>{QByteArray(4095, '\0'), info} << QStringList{"end", fInfo, "end"}
        << QByteArray(4095, '\0') << QStringList();
    // All height frames in the chunk are decoded in one call, in buffer order; the frame with
    // swapped check bytes gives a height checksum error instead of a height.
    QTest::newRow("every VER2 frame of a chunk, a bad one gives no height")
        << ver2 << QList<QByteArray>{ver123 + info + ver0 + verBadCrc + ver123}
        << QStringList{fInfo, "height 12.3", "height 0", "height checksum error VER2", "height 12.3", "end"}
        << QByteArray() << QStringList();
    // The first ten bytes of ver0 wait in the buffer and decode once the next chunk completes
    // them.
    QTest::newRow("VER2 frame split over two chunks")
        << ver2 << QList<QByteArray>{ver123 + ver0.left(10), ver0.mid(10)}
        << QStringList{"height 12.3", "end", "height 0", "end"} << QByteArray() << QStringList();
    QTest::newRow("KLV frames are decoded after the frames")
        << HeightProtocol::Klv << QList<QByteArray>{klv12345 + info + klv123456}
        << QStringList{fInfo, "height 12.345 valid 1", "height 123.456 valid 0", "end"} << QByteArray()
        << QStringList();
    // While frame72 waits, its bytes are kept from the 48 decoder, so only the real 48 frame
    // before it gives 6.8.
    QTest::newRow("waiting frame is not read as a 48 frame")
        << HeightProtocol::Height48 << QList<QByteArray>{h48 + frame72.left(6), frame72.mid(6)}
        << QStringList{"incomplete", "height 6.8", "end", frameText(frame72), "end"} << QByteArray()
        << QStringList{notComplete};
    // Three header bytes with no length byte yet: no incomplete event, the height before them
    // still decodes, and 51 56 20 stay.
    QTest::newRow("header too close to the end to show its length waits")
        << tf03 << QList<QByteArray>{tf300 + hex("5156 20")} << QStringList{"height 3", "end"} << hex("515620")
        << QStringList();
    // With None nothing decodes heights, so both height frames stay around the removed frame.
    QTest::newRow("protocol without decoder leaves height frames")
        << none << QList<QByteArray>{tf300 + info + ver123} << QStringList{fInfo, "end"} << tf300 + ver123
        << QStringList();
    // Resynchronisation: height frames may hold 51 56.
    QTest::newRow("51 56 inside a whole VER2 frame is part of it")
        << ver2 << QList<QByteArray>{verQv + ver123} << QStringList{"height 12.3", "height 12.3", "end"}
        << QByteArray() << QStringList();
    // Here 51 56 is the height itself; the frame around it is not cut, and info still comes out
    // first.
    QTest::newRow("51 56 as a VER2 height (2209.7 m)")
        << ver2 << QList<QByteArray>{ver0 + ver2209 + info} << QStringList{fInfo, "height 0", "height 2209.7", "end"}
        << QByteArray() << QStringList();
    // 51 56 ff 00 inside the cut VER2 frame is not taken as a header: no invalid length is
    // reported and nothing is dropped.
    QTest::newRow("51 56 inside a cut-off VER2 frame waits with it")
        << ver2 << QList<QByteArray>{ver123 + verQv.left(10), verQv.mid(10) + ver0}
        << QStringList{"height 12.3", "end", "height 12.3", "height 0", "end"} << QByteArray() << QStringList();
    // Distance bytes 51 56 in two TF03 frames do not start frames; both heights come out.
    QTest::newRow("51 56 as a TF03 distance (220.97 m)")
        << tf03 << QList<QByteArray>{tfQv + tfQv + info} << QStringList{fInfo, "height 220.97", "height 220.97", "end"}
        << QByteArray() << QStringList();
    // 51 56 70 ff claims 255 bytes, but whole VER2 frames follow inside that span, so instead of
    // waiting only the 51 is dropped and both heights decode.
    QTest::newRow("stray header with VER2 frames inside its length costs its first byte")
        << ver2 << QList<QByteArray>{hex("5156 70 ff") + ver123 + ver0}
        << QStringList{"height 12.3", "height 0", "end"} << hex("56 70 ff")
        << QStringList{"invalid data2: \"51 56 70 ff aa\""};
    // info cut after eight bytes, then info whole: the cut copy loses its first byte, the frame
    // inside comes out, and the cut copy's other seven bytes stay.
    QTest::newRow("frame that lost bytes costs its first byte to the whole frame inside it")
        << none << QList<QByteArray>{info.left(8) + info} << QStringList{fInfo, "end"} << info.mid(1, 7)
        << QStringList{"invalid data2: \"51 56 70 0e 00\""};
    // The 14-byte span fails its sum but holds tf300, so only its first byte goes instead of the
    // whole span, and the TF03 height survives.
    QTest::newRow("bad checksum with a TF03 frame inside costs its first byte")
        << tf03 << QList<QByteArray>{hex("5156 70 0e 00") + tf300 + info}
        << QStringList{fInfo, "height 3", "end"} << hex("56 70 0e 00")
        << QStringList{"invalid data2: \"51 56 70 0e 00\""};
    // An incomplete frame does not hold back the heights before it: they decode in the same call
    // while the eight bytes wait.
    QTest::newRow("heights before an incomplete frame are decoded at once")
        << ver2 << QList<QByteArray>{ver123 + ver0 + info.left(8)}
        << QStringList{"incomplete", "height 12.3", "height 0", "end"} << info.left(8) << QStringList{notComplete};
    // Even an empty chunk on an empty buffer yields its end.
    QTest::newRow("empty chunk on an empty buffer") << ver2 << QList<QByteArray>{QByteArray()}
                                                    << QStringList{"end"} << QByteArray() << QStringList();
}

void TestQvStreamReceiver::receive()
{
    QFETCH(HeightProtocol, protocol);
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(QStringList, trace);
    QFETCH(QByteArray, rest);
    QFETCH(QStringList, log);

    // A fresh receiver and buffer per row, since both carry state from one start call to the next.
    QvStreamReceiver receiver;
    QByteArray buffer;
    // Only the frame loop's own lines are compared here.
    LogCapture capture("velmoro.qvframes");
    QCOMPARE(receiveAll(receiver, buffer, chunks, protocol), trace);
    QCOMPARE(buffer.toHex(' '), rest.toHex(' '));
    QCOMPARE(capture.categoryLines("velmoro."), log);
}

void TestQvStreamReceiver::callerChangesStreamDuringDispatch_data()
{
    using Act = StreamAction;
    QTest::addColumn<QByteArray>("chunk");
    QTest::addColumn<Act>("act");
    QTest::addColumn<QStringList>("trace");
    QTest::addColumn<QByteArray>("rest");

    // Clearing the buffer at the first frame ends the call: short20 and tf300 go with it and no
    // more events follow.
    QTest::newRow("buffer cleared at the first frame")
        << info + short20 + tf300
        << Act([](const ReceiveEvent &e, QByteArray &buffer, HeightProtocol &) {
               if (e.kind == ReceiveEvent::Frame)
                   buffer.clear();
           })
        << QStringList{frameText(info), "end"} << QByteArray();
    // A detection reply changes the protocol number before the heights are read.
    QTest::newRow("protocol switched to VER2 at a frame")
        << tf300 + info + ver123
        << Act([](const ReceiveEvent &e, QByteArray &, HeightProtocol &protocol) {
               // Heights are decoded after frames, so a switch made at a frame already applies:
               // ver123 decodes and tf300 stays.
               if (e.kind == ReceiveEvent::Frame)
                   protocol = HeightProtocol::Ver2;
           })
        << QStringList{frameText(info), "height 12.3", "end"} << tf300;
    // Heights come after the incomplete event; clearing at the first height removes the second
    // tf300 and the waiting info bytes too.
    QTest::newRow("buffer cleared while a frame waits: the frame goes too")
        << tf300 + tf300 + info.left(10)
        << Act([](const ReceiveEvent &e, QByteArray &buffer, HeightProtocol &) {
               if (e.kind == ReceiveEvent::Height)
                   buffer.clear();
           })
        << QStringList{"incomplete", "height 3", "end"} << QByteArray();
    QTest::newRow("bytes removed in place while a frame waits: the frame stays")
        << hex("0102") + tf300 + info.left(10)
        << Act([](const ReceiveEvent &e, QByteArray &buffer, HeightProtocol &) {
               // Two garbage bytes are removed in front of the waiting frame; the receiver still
               // finds that frame, tf300 is decoded and removed, and only info's first ten bytes
               // remain.
               if (e.kind == ReceiveEvent::IncompleteFrame)
                   buffer.remove(0, 2);
           })
        << QStringList{"incomplete", "height 3", "end"} << info.left(10);
}

void TestQvStreamReceiver::callerChangesStreamDuringDispatch()
{
    QFETCH(QByteArray, chunk);
    QFETCH(StreamAction, act);
    QFETCH(QStringList, trace);
    QFETCH(QByteArray, rest);

    QvStreamReceiver receiver;
    QByteArray buffer;
    // Every row starts with TF03; act may change it.
    QCOMPARE(receiveAll(receiver, buffer, {chunk}, HeightProtocol::Tf03, act), trace);
    QCOMPARE(buffer.toHex(' '), rest.toHex(' '));
}

void TestQvStreamReceiver::heightProtocolForNumber_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<HeightProtocol>("protocol");

    QTest::newRow("0 KLV") << 0 << HeightProtocol::Klv;
    QTest::newRow("1 VER2") << 1 << HeightProtocol::Ver2;
    QTest::newRow("2 48") << 2 << HeightProtocol::Height48;
    QTest::newRow("3 NRA24") << 3 << HeightProtocol::Nra24;
    QTest::newRow("4 TF03") << 4 << HeightProtocol::Tf03;
    // Numbers outside 0 to 4, including 5 and -1, map to None.
    QTest::newRow("5 RS485") << 5 << HeightProtocol::None;
    QTest::newRow("11 none") << 11 << HeightProtocol::None;
    QTest::newRow("-1 no selection") << -1 << HeightProtocol::None;
}

void TestQvStreamReceiver::heightProtocolForNumber()
{
    QFETCH(int, number);
    QFETCH(HeightProtocol, protocol);
    QCOMPARE(::heightProtocolForNumber(number), protocol);
}

void TestQvStreamReceiver::randomBytes_data()
{
    QTest::addColumn<HeightProtocol>("protocol");
    QTest::newRow("none") << HeightProtocol::None;
    QTest::newRow("klv") << HeightProtocol::Klv;
    QTest::newRow("ver2") << HeightProtocol::Ver2;
    QTest::newRow("48") << HeightProtocol::Height48;
    QTest::newRow("nra24") << HeightProtocol::Nra24;
    QTest::newRow("tf03") << HeightProtocol::Tf03;
}

// Random bytes in random chunks, half of them header, start and length bytes so
// that headers, bad lengths and broken frames turn up all the time. Whatever
// comes in, every call ends, the buffer stays within 4096 bytes plus one chunk,
// and every frame handed out is whole, with its length and a matching sum.
void TestQvStreamReceiver::randomBytes()
{
    QFETCH(HeightProtocol, protocol);
    // Bytes taken from the frame starts, commands, lengths and height starts above, so random
    // chunks often form headers.
    static const char likely[] = {'\x51', '\x56', '\x70', '\x20', '\x06', '\x08', '\x00', '\x05',
                                  '\xAA', '\x55', '\x4B', '\x4C', '\x0D', '\x48', '\x59', '\xFF'};
    int frames = 0;
    // Fixed seeds make each failure reproducible; the event bound prints the seed.
    for (quint32 seed = 1; seed <= 30; ++seed) {
        QRandomGenerator rng(seed);
        QvStreamReceiver receiver;
        QByteArray buffer;
        for (int call = 0; call < 400; ++call) {
            QByteArray chunk;
            // 1 to 119 bytes per chunk, each one drawn from likely or fully random with equal
            // chance.
            for (int n = int(rng.bounded(1, 120)); n > 0; --n)
                chunk.append(rng.bounded(2) ? likely[rng.bounded(int(sizeof likely))] : char(rng.bounded(256)));
            receiver.start(buffer, chunk);
            // The buffer may exceed 4096 only by the chunk just appended.
            QVERIFY(buffer.size() <= 4096 + chunk.size());
            int events = 0;
            for (;;) {
                const ReceiveEvent &event = receiver.next(buffer, protocol);
                if (event.kind == ReceiveEvent::Finished)
                    break;
                // More than 5000 events in one call is treated as a call that never ends.
                QVERIFY2(++events < 5000, qPrintable(QStringLiteral("seed %1").arg(seed)));
                if (event.kind == ReceiveEvent::Frame) {
                    ++frames;
                    const QByteArray &f = event.frame;
                    // Checks each frame handed out against the frame format: start 51 56, byte 3
                    // equal to the size, last byte the 8-bit sum of all bytes before it.
                    QVERIFY(f.size() >= 6);
                    QCOMPARE(f.left(2), hex("5156"));
                    QCOMPARE(int(quint8(f.at(3))), f.size());
                    quint8 sum = 0;
                    for (int i = 0; i + 1 < f.size(); ++i)
                        sum = quint8(sum + quint8(f.at(i)));
                    QCOMPARE(sum, quint8(f.back()));
                }
                if (event.kind == ReceiveEvent::Height)
                    QVERIFY(event.height >= 0.0 && event.height <= 16777.215);
            }
            QVERIFY(buffer.size() <= 4096 + chunk.size());
        }
    }
    // The streams reach the frame path, not only the resynchronisation.
    QVERIFY(frames > 0);
}

QTEST_GUILESS_MAIN(TestQvStreamReceiver)
#include "tst_qvstreamreceiver.moc"
