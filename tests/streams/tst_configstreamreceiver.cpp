#include "configstreamreceiver.h"
#include "logcapture.h"

#include <QtTest>

#include <functional>

using StreamAction = std::function<void(const ReceiveEvent &, QByteArray &, HeightProtocol &)>;
Q_DECLARE_METATYPE(HeightProtocol)
Q_DECLARE_METATYPE(StreamAction)

// The receive path of the configuration byte stream, driven chunk by chunk. Each
// row lists the chunks and the events the form would see, in order ("end" closes
// one receive call), the bytes left in the buffer and the frame-loop debug lines.
class TestConfigStreamReceiver : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void receive_data();
    void receive();
    void callerChangesStreamDuringDispatch_data();
    void callerChangesStreamDuringDispatch();
    void nextWithoutStartFinishes();
    void heightProtocolForComText_data();
    void heightProtocolForComText();
    void reportArgument_data();
    void reportArgument();
};

namespace {

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// Device information reply 0x0B (15 bytes), read request 0x3C used as a 9-byte
// reply, detection reply 0x3C (27 bytes) and a write acknowledgement.
const QByteArray r0b = hex("4b4c0b0f00000000 1600 01020304 d1");
const QByteArray r0bBadSum = hex("4b4c0b0f00000000 1600 01020304 00");
const QByteArray r3c9 = hex("4b4c3c0900000000dc");
const QByteArray r3c = hex("4b4c3c1b00000000 2c0164000000000000000000000105000002 87");
const QByteArray ack3c = hex("4b4c3c0b00000001 0000 df");
const QByteArray tf300 = hex("5959 2c01 00000000 df");
const QByteArray tf12345 = hex("5959 3930 10203040 bb");
const QByteArray tfBadSum = hex("5959 2c01 00000000 de");
const QByteArray nra500 = hex("aaaa 0c07 0000 01f4 000000 f5 5555");
const QByteArray nraOther = hex("aaaa 0b07 0102 0304 050607 1c 5555");
const QByteArray klv12345 = hex("4b4c0d0000303901 5ace");
const QByteArray klv123456 = hex("4b4c0d0701e24000 ac9b");
const QByteArray klvBadCrc = hex("4b4c0d0000303901 ce5a");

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
        for (int guard = 0; guard < 10000; ++guard) {
            const ReceiveEvent &event = receiver.next(buffer, protocol);
            trace << eventText(event);
            if (event.kind == ReceiveEvent::Finished)
                break;
            if (act)
                act(event, buffer, protocol);
        }
    }
    return trace;
}

QList<QByteArray> bytewise(const QByteArray &data)
{
    QList<QByteArray> chunks;
    for (char byte : data)
        chunks << QByteArray(1, byte);
    return chunks;
}

} // namespace

void TestConfigStreamReceiver::initTestCase()
{
    // Only the frame loop's own lines are compared here.
    QLoggingCategory::setFilterRules(QStringLiteral("velmoro.stream.debug=false"));
}

void TestConfigStreamReceiver::cleanupTestCase()
{
    QLoggingCategory::setFilterRules(QString());
}

void TestConfigStreamReceiver::receive_data()
{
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
    QTest::newRow("split after header")
        << none << QList<QByteArray>{r0b.left(2), r0b.mid(2)}
        << QStringList{"loop done", "end", fr0b, "loop done", "end"} << QByteArray() << QStringList();
    QTest::newRow("split inside length field")
        << none << QList<QByteArray>{r0b.left(4), r0b.mid(4)}
        << QStringList{"loop done", "end", fr0b, "loop done", "end"} << QByteArray() << QStringList();
    QTest::newRow("split inside payload") << none << QList<QByteArray>{r0b.left(12), r0b.mid(12)}
                                          << QStringList{"incomplete", "loop done", "end", fr0b, "loop done", "end"}
                                          << QByteArray() << QStringList();
    {
        // Fewer than 9 bytes from the header: the loop ends and waits; from 9 on the
        // length is known and the frame waits as incomplete.
        QStringList trace;
        for (int received = 1; received < r0b.size(); ++received) {
            if (received >= 9)
                trace << "incomplete";
            trace << "loop done" << "end";
        }
        trace << fr0b << "loop done" << "end";
        QTest::newRow("one byte per chunk") << none << bytewise(r0b) << trace << QByteArray() << QStringList();
    }
    QTest::newRow("two frames and a half")
        << none << QList<QByteArray>{r0b + r3c9 + r3c.left(20), r3c.mid(20)}
        << QStringList{fr0b, fr3c9, "incomplete", "loop done", "end", "frame " + QString::fromLatin1(r3c.toHex()),
                       "loop done", "end"}
        << QByteArray() << QStringList();
    QTest::newRow("len 8: header's first byte removed, next chunk resumes")
        << tf03 << QList<QByteArray>{hex("4b4c3c0800000000db") + r0b, tf300}
        << QStringList{"invalid length 8", "end", fr0b, "loop done", "height 3", "end"}
        << hex("4c3c0800000000db")
        << QStringList{"invalid length: 8", "invalid data: \"4b 4c 3c 08 00\""};
    QTest::newRow("len 8 removes the bytes before the header too")
        << tf03 << QList<QByteArray>{tf300 + hex("4b4c3c0800000000db")} << QStringList{"invalid length 8", "end"}
        << hex("4c3c0800000000db") << QStringList{"invalid length: 8", "invalid data: \"4b 4c 3c 08 00\""};
    QTest::newRow("len 9") << none << QList<QByteArray>{r3c9} << QStringList{fr3c9, "loop done", "end"}
                           << QByteArray() << QStringList();
    {
        const QByteArray big = hex("4b4c770010000000") + QByteArray(4087, '\0') + hex("1e");
        QTest::newRow("len 4096") << none << QList<QByteArray>{big}
                                  << QStringList{"frame " + QString::fromLatin1(big.toHex()), "loop done", "end"}
                                  << QByteArray() << QStringList();
    }
    QTest::newRow("len 4097") << none << QList<QByteArray>{hex("4b4c770110000000") + QByteArray(4088, '\0')}
                              << QStringList{"invalid length 4097", "end"}
                              << hex("4c770110000000") + QByteArray(4088, '\0')
                              << QStringList{"invalid length: 4097", "invalid data: \"4b 4c 77 01 10\""};
    QTest::newRow("len 65535") << none << QList<QByteArray>{hex("01 4b4c01ffff000000 00")}
                               << QStringList{"invalid length 65535", "end"} << hex("4c01ffff00000000")
                               << QStringList{"invalid length: 65535", "invalid data: \"4b 4c 01 ff ff\""};
    QTest::newRow("0x0d: 10 bytes whatever the length field, checksum not tested")
        << none << QList<QByteArray>{hex("4b4c0d3000303901 0000") + r3c9}
        << QStringList{"frame 4b4c0d30003039010000", fr3c9, "loop done", "end"} << QByteArray() << QStringList();
    QTest::newRow("0x0d with length field 4097")
        << none << QList<QByteArray>{hex("4b4c0d0110000000 0000") + r3c9}
        << QStringList{"frame 4b4c0d01100000000000", fr3c9, "loop done", "end"} << QByteArray() << QStringList();
    QTest::newRow("0x0d with 9 bytes waits") << none << QList<QByteArray>{hex("4b4c0d0900000000 00")}
                                             << QStringList{"incomplete", "loop done", "end"}
                                             << hex("4b4c0d090000000000")
                                             << QStringList();
    QTest::newRow("bad checksum, then a good frame in the same chunk")
        << none << QList<QByteArray>{r0bBadSum + r3c9}
        << QStringList{"checksum error b KL11 d1/0 " + QString::fromLatin1(r0bBadSum.toHex()), fr3c9, "loop done",
                       "end"}
        << QByteArray() << QStringList{"len: 15"};
    QTest::newRow("overflow: 4096 bytes held, chunk dropped")
        << none << QList<QByteArray>{QByteArray(4096, '\0'), r0b, r3c9}
        << QStringList{"loop done", "end", "overflow", "end", fr3c9, "loop done", "end"} << QByteArray()
        << QStringList{"dataBuffer Overflow."};
    QTest::newRow("4095 bytes held: chunk appended")
        << none << QList<QByteArray>{QByteArray(4095, '\0'), r0b}
        << QStringList{"loop done", "end", fr0b, "loop done", "end"} << QByteArray(4095, '\0') << QStringList();
    QTest::newRow("height frame before a configuration frame survives")
        << tf03 << QList<QByteArray>{tf300 + r0b} << QStringList{fr0b, "loop done", "height 3", "end"}
        << QByteArray() << QStringList();
    QTest::newRow("configuration frame inside a height frame")
        << tf03 << QList<QByteArray>{tf300.left(4) + r0b + tf300.mid(4)}
        << QStringList{fr0b, "loop done", "height 3", "end"} << QByteArray() << QStringList();
    QTest::newRow("several heights in one chunk, in order")
        << tf03 << QList<QByteArray>{tf300 + tf12345 + r3c9 + tf300}
        << QStringList{fr3c9, "loop done", "height 3", "height 123.45", "height 3", "end"} << QByteArray()
        << QStringList();
    QTest::newRow("heights before an incomplete frame come out")
        << tf03 << QList<QByteArray>{tf300 + r0b.left(10), r0b.mid(10) + tf12345}
        << QStringList{"incomplete", "loop done", "height 3", "end", fr0b, "loop done", "height 123.45", "end"}
        << QByteArray() << QStringList();
    {
        // Its length field (0x48 = 72) would read as a "48" frame 48 00 00.
        const QByteArray frame72 = hex("4b4c0b4800000000") + QByteArray(63, '\0') + hex("ea");
        QTest::newRow("waiting header is not read as a height frame")
            << HeightProtocol::Height48 << QList<QByteArray>{hex("481002") + frame72.left(6), frame72.mid(6)}
            << QStringList{"loop done", "height 6.8", "end", "frame " + QString::fromLatin1(frame72.toHex()),
                           "loop done", "end"}
            << QByteArray() << QStringList();
        QTest::newRow("incomplete frame is not read as height frames")
            << HeightProtocol::Height48 << QList<QByteArray>{frame72.left(20)}
            << QStringList{"incomplete", "loop done", "end"} << frame72.left(20) << QStringList();
    }
    QTest::newRow("header at the very end") << tf03 << QList<QByteArray>{tf300 + hex("4b4c0b0f00")}
                                            << QStringList{"loop done", "height 3", "end"} << hex("4b4c0b0f00")
                                            << QStringList();
    QTest::newRow("tf03 checksum error, then a good frame")
        << tf03 << QList<QByteArray>{tfBadSum + tf300}
        << QStringList{"loop done", "height checksum error TF03", "height 3", "end"} << QByteArray()
        << QStringList();
    QTest::newRow("klv frames before the loop")
        << HeightProtocol::Klv << QList<QByteArray>{klv12345 + r0b + klv123456}
        << QStringList{"height 12.345 valid 1", "height 123.456 valid 0", fr0b, "loop done", "end"} << QByteArray()
        << QStringList();
    QTest::newRow("klv split before 9 bytes")
        << HeightProtocol::Klv << QList<QByteArray>{klv12345.left(6), klv12345.mid(6)}
        << QStringList{"loop done", "end", "height 12.345 valid 1", "loop done", "end"} << QByteArray()
        << QStringList();
    QTest::newRow("klv split after 9 bytes")
        << HeightProtocol::Klv << QList<QByteArray>{klv12345.left(9), klv12345.mid(9)}
        << QStringList{"incomplete", "loop done", "end", "height 12.345 valid 1", "loop done", "end"} << QByteArray()
        << QStringList();
    QTest::newRow("klv crc error") << HeightProtocol::Klv << QList<QByteArray>{klvBadCrc + klv12345}
                                   << QStringList{"height checksum error KLV", "height 12.345 valid 1", "loop done",
                                                  "end"}
                                   << QByteArray() << QStringList();
    QTest::newRow("klv frame is an ignored 0x0d frame for other protocols")
        << tf03 << QList<QByteArray>{klv12345 + tf300}
        << QStringList{"frame 4b4c0d00003039015ace", "loop done", "height 3", "end"} << QByteArray()
        << QStringList();
    QTest::newRow("nra24 around a write acknowledgement")
        << HeightProtocol::Nra24 << QList<QByteArray>{nra500 + ack3c + nraOther + nra500}
        << QStringList{"frame 4b4c3c0b000000010000df", "loop done", "height 5", "height 5", "end"} << QByteArray()
        << QStringList();
    QTest::newRow("48 frames around a reply")
        << HeightProtocol::Height48 << QList<QByteArray>{hex("481002") + r0b + hex("480000")}
        << QStringList{fr0b, "loop done", "height 6.8", "height 0", "end"} << QByteArray() << QStringList();
    QTest::newRow("no height protocol leaves height frames")
        << none << QList<QByteArray>{tf300 + r0b} << QStringList{fr0b, "loop done", "end"} << tf300
        << QStringList();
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

    ConfigStreamReceiver receiver;
    QByteArray buffer;
    LogCapture capture;
    const QStringList actual = receiveAll(receiver, buffer, chunks, protocol);
    QCOMPARE(actual, trace);
    QCOMPARE(buffer.toHex(' '), rest.toHex(' '));
    QCOMPARE(capture.categoryLines("velmoro."), log);
}

void TestConfigStreamReceiver::callerChangesStreamDuringDispatch_data()
{
    using Act = StreamAction;
    QTest::addColumn<QByteArray>("chunk");
    QTest::addColumn<Act>("act");
    QTest::addColumn<QStringList>("trace");
    QTest::addColumn<QByteArray>("rest");

    const QString fr0b = QStringLiteral("frame ") + QString::fromLatin1(r0b.toHex());
    QTest::newRow("buffer cleared at the first frame")
        << r0b + r3c9 + tf300
        << Act([](const ReceiveEvent &e, QByteArray &buffer, HeightProtocol &) {
               if (e.kind == ReceiveEvent::Frame)
                   buffer.clear();
           })
        << QStringList{fr0b, "loop done", "end"} << QByteArray();
    QTest::newRow("protocol switched to NRA24 at a frame")
        << tf300 + r0b + nra500
        << Act([](const ReceiveEvent &e, QByteArray &, HeightProtocol &protocol) {
               if (e.kind == ReceiveEvent::Frame)
                   protocol = HeightProtocol::Nra24;
           })
        << QStringList{fr0b, "loop done", "height 5", "end"} << tf300;
    QTest::newRow("protocol switched to KLV after the KLV step")
        << r0b + tf300
        << Act([](const ReceiveEvent &e, QByteArray &, HeightProtocol &protocol) {
               if (e.kind == ReceiveEvent::Frame)
                   protocol = HeightProtocol::Klv;
           })
        << QStringList{fr0b, "loop done", "end"} << tf300;
    QTest::newRow("buffer cleared at the first height")
        << tf300 + tf12345
        << Act([](const ReceiveEvent &e, QByteArray &buffer, HeightProtocol &) {
               if (e.kind == ReceiveEvent::Height)
                   buffer.clear();
           })
        << QStringList{"loop done", "height 3", "end"} << QByteArray();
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
               if (e.kind == ReceiveEvent::FrameLoopDone)
                   buffer.remove(0, 2);
           })
        << QStringList{"incomplete", "loop done", "height 3", "end"} << r0b.left(10);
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
    QCOMPARE(receiveAll(receiver, buffer, {chunk}, HeightProtocol::Tf03, act), trace);
    QCOMPARE(buffer.toHex(' '), rest.toHex(' '));
}

void TestConfigStreamReceiver::nextWithoutStartFinishes()
{
    ConfigStreamReceiver receiver;
    QByteArray buffer = r0b;
    QCOMPARE(receiver.next(buffer, HeightProtocol::Tf03).kind, ReceiveEvent::Finished);
    QCOMPARE(buffer, r0b);
    receiver.start(buffer, QByteArray());
    while (receiver.next(buffer, HeightProtocol::Tf03).kind != ReceiveEvent::Finished) {
    }
    QCOMPARE(receiver.next(buffer, HeightProtocol::Tf03).kind, ReceiveEvent::Finished);
}

void TestConfigStreamReceiver::heightProtocolForComText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<HeightProtocol>("protocol");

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

    QLoggingCategory::setFilterRules(QStringLiteral("velmoro.*.debug=false"));
    ConfigStreamReceiver receiver;
    QByteArray buffer;
    receiver.start(buffer, chunk);
    QString found;
    for (const ReceiveEvent *e = &receiver.next(buffer, protocol); e->kind != ReceiveEvent::Finished;
         e = &receiver.next(buffer, protocol)) {
        if (e->kind == ReceiveEvent::FrameChecksumError || e->kind == ReceiveEvent::HeightChecksumError)
            found = e->reportArgument();
    }
    QLoggingCategory::setFilterRules(QStringLiteral("velmoro.stream.debug=false"));
    QCOMPARE(found, argument);
}

QTEST_GUILESS_MAIN(TestConfigStreamReceiver)
#include "tst_configstreamreceiver.moc"
