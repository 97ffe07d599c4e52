/*
 * Decodes the 1000M radar's replies to its info, detection and port commands, and checks the
 * writes built back from them. Each _data slot lists hand-written frames. The slot after it runs
 * RadarInfo, DetectionWriteResult, DetectionSettings or PortSettings on those frames. The write
 * checks pass a payload to QvFrameBuilder::writeFrame and compare the whole frame. A decoder is
 * expected to return an empty optional when the frame's size does not suit it.
 */
#include "qvframebuilder.h"
#include "qvpayloads.h"

#include <QtTest>

using namespace QvPayloads;

// Replies of the 1000M radar's settings commands and the writes built from
// them, as whole frames written out by hand.
class TestQvPayloads : public QObject
{
    Q_OBJECT

private slots:
    void radarInfo_data();
    void radarInfo();
    void detectionReply_data();
    void detectionReply();
    void detectionWriteKeepsReservedBytes_data();
    void detectionWriteKeepsReservedBytes();
    void portSettings_data();
    void portSettings();
};

namespace {

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

} // namespace

void TestQvPayloads::radarInfo_data()
{
    // Each info frame is 14 bytes, as its length byte 0e says: the header, model, three version
    // bytes, output type, one byte that is not read, antenna scan, period code and checksum.
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QString>("model");    // empty: the model shown stays
    QTest::addColumn<QString>("version");
    QTest::addColumn<int>("outputType");   // -1: the type shown stays
    QTest::addColumn<bool>("antennaScan");
    QTest::addColumn<QString>("period");
    QTest::addColumn<QString>("rate");

    //                          model  version  type  -  scan period
    QTest::newRow("model 5, target, scan on, code 20")
        << hex("5156700e00 05 010402 01 00 01 14 47") << "5 - HX500" << "1.4.2" << 1 << true << "10ms" << "50Hz";
    QTest::newRow("model 2, none, scan off")
        << hex("5156700e00 02 010402 00 00 00 14 42") << "2 - HX200" << "1.4.2" << 0 << false << "10ms" << "50Hz";
    QTest::newRow("model 3, simulate")
        << hex("5156700e00 03 010402 03 00 01 14 47") << "3 - HX300" << "1.4.2" << 3 << true << "10ms" << "50Hz";
    // Model 4 here and model 0 below have no text; only 2, 3 and 5 get a name.
    QTest::newRow("model 4 unknown") << hex("5156700e00 04 010402 01 00 01 14 46") << "" << "1.4.2" << 1 << true
                                     << "10ms" << "50Hz";
    // Output types 0, 1 and 3 come back as the same index, while 4 here and ff below give none.
    QTest::newRow("model 0 unknown, type 4 unknown")
        << hex("5156700e00 00 010402 04 00 01 14 45") << "" << "1.4.2" << -1 << true << "10ms" << "50Hz";
    // Any non-zero scan byte counts as on, ff included. Code 0 gives 0ms and an infinite rate, as
    // 1000 divided by zero.
    QTest::newRow("type ff unknown, scan ff on, code 0")
        << hex("5156700e00 05 010402 ff 00 ff 00 2f") << "5 - HX500" << "1.4.2" << -1 << true << "0ms" << "infHz";
    // The expected texts follow period = code / 2 rounded down and rate = 1000 / code. So code 1
    // gives 0ms and 1000Hz, and code 20 gives 10ms and 50Hz; the rate comes from the code, not
    // from the period.
    QTest::newRow("code 1: period 0, 1000 Hz")
        << hex("5156700e00 05 010402 01 00 01 01 34") << "5 - HX500" << "1.4.2" << 1 << true << "0ms" << "1000Hz";
    // The rate keeps six significant digits: 1000 / 3 shows as 333.333, while the period is 3 / 2
    // = 1ms.
    QTest::newRow("code 3: six digits")
        << hex("5156700e00 05 010402 01 00 01 03 36") << "5 - HX500" << "1.4.2" << 1 << true << "1ms" << "333.333Hz";
    QTest::newRow("code 7") << hex("5156700e00 05 010402 01 00 01 07 3a") << "5 - HX500" << "1.4.2" << 1 << true
                            << "3ms" << "142.857Hz";
    QTest::newRow("code 255") << hex("5156700e00 05 010402 01 00 01 ff 32") << "5 - HX500" << "1.4.2" << 1 << true
                              << "127ms" << "3.92157Hz";
    // Each version byte is written in decimal, so 0a 00 ff reads 10.0.255.
    QTest::newRow("version 10.0.255") << hex("5156700e00 05 0a00ff 01 00 01 14 49") << "5 - HX500" << "10.0.255"
                                      << 1 << true << "10ms" << "50Hz";
}

void TestQvPayloads::radarInfo()
{
    QFETCH(QByteArray, frame);
    QFETCH(QString, model);
    QFETCH(QString, version);
    QFETCH(int, outputType);
    QFETCH(bool, antennaScan);
    QFETCH(QString, period);
    QFETCH(QString, rate);

    const std::optional<RadarInfo> info = RadarInfo::fromReply(frame);
    QVERIFY(info);
    // value_or maps an unknown model to an empty string and an unknown type to -1, so a single
    // column covers both cases.
    QCOMPARE(info->modelText().value_or(QString()), model);
    QCOMPARE(info->versionText(), version);
    QCOMPARE(info->outputTypeIndex().value_or(-1), outputType);
    QCOMPARE(info->antennaScanOn, antennaScan);
    QCOMPARE(info->periodText(), period);
    QCOMPARE(info->outputRateText(), rate);

    // One byte less and the period code would be the checksum: nothing is read.
    QVERIFY(!RadarInfo::fromReply(frame.left(13)));
}

void TestQvPayloads::detectionReply_data()
{
    // Each frame goes to both decoders. A write result is expected only from 8-byte frames and a
    // read reply only from frames of 12 bytes or more, so no row yields both.
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<bool>("isWriteResult");
    QTest::addColumn<QString>("reportArgument");
    QTest::addColumn<bool>("isReadReply");
    QTest::addColumn<QByteArray>("reserved");
    QTest::addColumn<int>("protocolNumber");
    QTest::addColumn<int>("detectPeriod");

    // The status is the 16-bit little-endian word after the length byte. Status 0 is reported as
    // "20", and any other value as its decimal number, so 0x0102 gives "258".
    QTest::newRow("len 8, status 0: write done") << hex("5156 20 08 0000 00 cf") << true << "20" << false
                                                 << QByteArray() << 0 << 0;
    QTest::newRow("len 8, status 3") << hex("5156 20 08 0300 00 d2") << true << "3" << false << QByteArray() << 0 << 0;
    QTest::newRow("len 8, status 0x0102 little-endian")
        << hex("5156 20 08 0201 00 d2") << true << "258" << false << QByteArray() << 0 << 0;
    QTest::newRow("len 12: read reply") << hex("5156 20 0c 00 0a006400 01 64 a6") << false << "" << true
                                        << hex("0a006400") << 1 << 100;
    // A thirteenth byte before the checksum is ignored; the reserved bytes, protocol number and
    // period still come from the same offsets.
    QTest::newRow("len 13: read reply") << hex("5156 20 0d 00 01020304 0b fa 09 ec") << false << "" << true
                                        << hex("01020304") << 11 << 250;
    // Eleven bytes end right after the protocol number, so there is no period byte and the read
    // decoder returns nothing.
    QTest::newRow("len 11: too short for the period") << hex("5156 20 0b 00 01020304 0b e7") << false << ""
                                                      << false << QByteArray() << 0 << 0;
    // These two rows keep the length byte 08, so the decoders go by the array's size, and 9 or 7
    // bytes match neither.
    QTest::newRow("len 9") << hex("5156 20 08 0000 00 cf 00") << false << "" << false << QByteArray() << 0 << 0;
    QTest::newRow("len 7") << hex("5156 20 08 0000 00") << false << "" << false << QByteArray() << 0 << 0;
}

void TestQvPayloads::detectionReply()
{
    QFETCH(QByteArray, frame);
    QFETCH(bool, isWriteResult);
    QFETCH(QString, reportArgument);
    QFETCH(bool, isReadReply);
    QFETCH(QByteArray, reserved);
    QFETCH(int, protocolNumber);
    QFETCH(int, detectPeriod);

    const std::optional<DetectionWriteResult> result = DetectionWriteResult::fromReply(frame);
    QCOMPARE(bool(result), isWriteResult);
    if (result) {
        // succeeded is expected exactly when the argument text is "20", which in these rows only
        // status 0 gives.
        QCOMPARE(result->succeeded(), reportArgument == QLatin1String("20"));
        QCOMPARE(result->reportArgument(), reportArgument);
    }
    const std::optional<DetectionSettings> settings = DetectionSettings::fromReadReply(frame);
    QCOMPARE(bool(settings), isReadReply);
    if (settings) {
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(settings->reserved.data()), 4), reserved);
        QCOMPARE(int(settings->protocolNumber), protocolNumber);
        QCOMPARE(int(settings->detectPeriod), detectPeriod);
    }
}

void TestQvPayloads::detectionWriteKeepsReservedBytes_data()
{
    QTest::addColumn<QByteArray>("readReply"); // empty: none has arrived
    QTest::addColumn<int>("protocolNumber");
    QTest::addColumn<int>("detectPeriod");
    QTest::addColumn<QByteArray>("write");

    // With no read reply, the default settings write four zero bytes before the protocol number
    // and period, giving a 12-byte frame with length 0c.
    QTest::newRow("no read yet: four zero bytes") << QByteArray() << 1 << 100
                                                  << hex("5156 20 0c 00 00000000 01 64 38");
    QTest::newRow("after a read: its four bytes")
        << hex("5156 20 0c 00 0a006400 01 64 a6") << 5 << 100 << hex("5156 20 0c 00 0a006400 05 64 aa");
    // The read was 13 bytes but the write is 12: only the four reserved bytes, the protocol number
    // and the period go back, so the checksum becomes e2.
    QTest::newRow("after a longer read") << hex("5156 20 0d 00 01020304 0b fa 09 ec") << 11 << 250
                                         << hex("5156 20 0c 00 01020304 0b fa e2");
}

// The form keeps the last read reply, takes the protocol number and the period
// from its widgets and writes the rest back as it came.
void TestQvPayloads::detectionWriteKeepsReservedBytes()
{
    QFETCH(QByteArray, readReply);
    QFETCH(int, protocolNumber);
    QFETCH(int, detectPeriod);
    QFETCH(QByteArray, write);

    DetectionSettings settings;
    if (!readReply.isEmpty())
        settings = DetectionSettings::fromReadReply(readReply).value();
    settings.protocolNumber = quint8(protocolNumber);
    settings.detectPeriod = quint8(detectPeriod);
    const QByteArray frame = QvFrameBuilder::writeFrame(0x20, settings.writePayload());
    QCOMPARE(frame.toHex(' '), write.toHex(' '));
}

void TestQvPayloads::portSettings_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<bool>("decoded");
    QTest::addColumn<int>("baudIndex");
    QTest::addColumn<int>("deviceNumber");

    // The payload is the baud index and then the device number, one byte each, which makes an
    // 8-byte frame.
    QTest::newRow("baud 5, device 1") << hex("5156 24 08 00 05 01 d9") << true << 5 << 1;
    QTest::newRow("baud 10, device 99") << hex("5156 24 08 00 0a 63 40") << true << 10 << 99;
    // At length 7 only the baud byte is present, so there is too little to decode.
    QTest::newRow("len 7: too short") << hex("5156 24 07 00 05 d7") << false << 0 << 0;
}

void TestQvPayloads::portSettings()
{
    QFETCH(QByteArray, frame);
    QFETCH(bool, decoded);
    QFETCH(int, baudIndex);
    QFETCH(int, deviceNumber);

    const std::optional<PortSettings> settings = PortSettings::fromReply(frame);
    QCOMPARE(bool(settings), decoded);
    if (!settings)
        return;
    QCOMPARE(int(settings->baudIndex), baudIndex);
    QCOMPARE(int(settings->deviceNumber), deviceNumber);
    // Written back unchanged, the reply's fields make the same write request.
    QCOMPARE(QvFrameBuilder::writeFrame(0x24, settings->writePayload()), frame);
}

QTEST_GUILESS_MAIN(TestQvPayloads)
#include "tst_qvpayloads.moc"
