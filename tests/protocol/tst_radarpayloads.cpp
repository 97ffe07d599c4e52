/*
 * Tests the RadarPayloads encoders and decoders for serial and CAN messages. frameWith builds
 * serial replies with the fields starting at byte 8 and one more byte after them, so each serial
 * decoder's shortest valid input is 8 + field bytes + 1; CAN messages carry their fields from byte
 * 0. Every decoder here is also given a message one byte too short and must return nothing.
 * Encoded records are compared with hand-written hex, where most multi-byte fields are
 * little-endian.
 */
#include "radarpayloads.h"

#include <QtTest>

using namespace RadarPayloads;

namespace {

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// A reply frame of the given total length whose payload bytes from offset 8 on
// are fields; header and checksum are irrelevant to the decoders.
QByteArray frameWith(int length, const QByteArray &fields)
{
    // The frame starts zero-filled, so the header, the checksum and any field bytes not given are
    // all 0.
    QByteArray frame(length, '\0');
    frame.replace(8, fields.size(), fields);
    // replace grows the array when the fields run past length, as the 66 field bytes do in the
    // 11-byte BasicInfo row; truncate then cuts it back so the decoder sees exactly length bytes.
    frame.truncate(length);
    return frame;
}

} // namespace

class TestRadarPayloads : public QObject
{
    Q_OBJECT

private slots:
    void deviceInfo_data();
    void deviceInfo();
    void textField_data();
    void textField();
    void basicInfoReply_data();
    void basicInfoReply();
    void portConfig();
    void portConfigShortMessages_data();
    void portConfigShortMessages();
    void detectionParams();
    void detectionParamsShortMessages();
    void advanceParams();
    void echoData_data();
    void echoData();
    void canNra24_data();
    void canNra24();
    void canKlv_data();
    void canKlv();
};

void TestRadarPayloads::deviceInfo_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<bool>("serial");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("deviceType");
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("bootLoader");

    // Serial fields are a 16-bit little-endian device type (1600 = 22) followed by four version
    // bytes, so the shortest reply is 8 + 6 + 1 = 15 bytes.
    QTest::newRow("serial 1.2.3.4") << frameWith(15, hex("1600 01020304")) << true << true << 22 << "1.2.3.4" << false;
    // fromBootLoader is expected only when the first version byte is 10 or 11; the rows with 9 and
    // 12 on either side expect false.
    QTest::newRow("serial boot loader 10") << frameWith(15, hex("0000 0A000001")) << true << true << 0 << "10.0.0.1" << true;
    QTest::newRow("serial boot loader 11") << frameWith(15, hex("0000 0BFF0001")) << true << true << 0 << "11.255.0.1" << true;
    QTest::newRow("serial version 9") << frameWith(15, hex("0000 09000000")) << true << true << 0 << "9.0.0.0" << false;
    QTest::newRow("serial version 12") << frameWith(15, hex("0000 0C000000")) << true << true << 0 << "12.0.0.0" << false;
    QTest::newRow("serial len 14") << frameWith(14, hex("1600 010203")) << true << false << 0 << "" << false;
    // CAN messages have no header, so the same six bytes start at offset 0: 1E00 gives type 30,
    // and five bytes are too few.
    QTest::newRow("can 1.2.3.4") << hex("1E00 01020304") << false << true << 30 << "1.2.3.4" << false;
    QTest::newRow("can len 5") << hex("1E00 010203") << false << false << 0 << "" << false;
}

void TestRadarPayloads::deviceInfo()
{
    QFETCH(QByteArray, message);
    QFETCH(bool, serial);
    QFETCH(bool, valid);

    const std::optional<DeviceInfo> info = serial ? DeviceInfo::fromSerialReply(message)
                                                  : DeviceInfo::fromCanReply(message);
    QCOMPARE(info.has_value(), valid);
    if (!valid)
        return;
    QTEST(int(info->deviceType), "deviceType");
    QTEST(info->versionText(), "version");
    QTEST(info->fromBootLoader(), "bootLoader");
}

void TestRadarPayloads::textField_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("field");
    QTest::addColumn<QString>("readBack");

    // field encodes the text as UTF-8 in exactly 32 bytes, padding short text with zeros and
    // cutting long text, as the 40-character row shows.
    QTest::newRow("3 ascii") << "abc" << QByteArray("abc").append(29, '\0') << "abc";
    QTest::newRow("empty") << "" << QByteArray(32, '\0') << "";
    QTest::newRow("32 ascii") << QString(32, 'x') << QByteArray(32, 'x') << QString(32, 'x');
    QTest::newRow("40 ascii") << QString(40, 'y') << QByteArray(32, 'y') << QString(32, 'y');
    // 11 characters of 3 UTF-8 bytes each: the last one is cut after 2 bytes.
    const QString cjk = QString::fromUtf8("高度高度高度高度高度高");
    // The readback is whatever fromUtf8 makes of the cut 32 bytes.
    QTest::newRow("33 bytes utf-8") << cjk << cjk.toUtf8().left(32)
                                    << QString::fromUtf8(cjk.toUtf8().left(32));
}

void TestRadarPayloads::textField()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, field);

    QCOMPARE(BasicInfo::field(text), field);
    QTEST(BasicInfo::fieldText(field, 0), "readBack");
    // textBlock puts two 32-byte fields back to back, and the second is read back from offset 32.
    const QByteArray block = BasicInfo::textBlock(text, QStringLiteral("loc"));
    QCOMPARE(block.size(), 64);
    QCOMPARE(block.left(32), field);
    QCOMPARE(BasicInfo::fieldText(block, 32), QStringLiteral("loc"));
}

void TestRadarPayloads::basicInfoReply_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("valid");
    QTest::newRow("len 75") << 75 << true;
    QTest::newRow("len 74") << 74 << false;
    QTest::newRow("len 11") << 11 << false;
}

void TestRadarPayloads::basicInfoReply()
{
    QFETCH(int, length);
    QFETCH(bool, valid);
    // The fields are device type 22, a 32-byte description and a 32-byte location, 66 bytes in
    // all, so 8 + 66 + 1 = 75 is the shortest valid reply.
    QByteArray fields = hex("1600");
    fields += QByteArray("Radar A").append(25, '\0');
    // The zero after "Roof" ends the text, so the "junk" bytes behind it never reach location.
    fields += QByteArray("Roof").append(1, '\0').append("junk").append(23, '\0');
    const std::optional<BasicInfo> info = BasicInfo::fromSerialReply(frameWith(length, fields));
    QCOMPARE(info.has_value(), valid);
    if (!valid)
        return;
    QCOMPARE(int(info->deviceType), 22);
    QCOMPARE(info->description, QStringLiteral("Radar A"));
    QCOMPARE(info->location, QStringLiteral("Roof"));
}

void TestRadarPayloads::portConfig()
{
    PortConfig config;
    config.uartBaud = 3;
    config.uartParity = 0;
    config.rs232Baud = 7;
    config.rs232Parity = 2;
    config.rs485Baud = 0;
    config.rs485Parity = 1;
    config.canBaud = 1;
    // Write order: UART, RS485, RS232, CAN.
    QCOMPARE(config.record(), hex("03 00 00 01 07 02 01"));
    // canIdBytes writes the identifier as four little-endian bytes, so a small value gets zero
    // high bytes.
    QCOMPARE(PortConfig::canIdBytes(0x1A2B), hex("2B 1A 00 00"));
    QCOMPARE(PortConfig::canIdBytes(0x12345678), hex("78 56 34 12"));

    // The CAN reply has RS232 before RS485.
    const std::optional<PortConfig> fromCan = PortConfig::fromCanReply(hex("03 00 07 02 00 01 01 00"));
    QVERIFY(fromCan);
    QCOMPARE(fromCan->record(), config.record());

    // After the 7-byte record, the serial reply carries the CAN identifier as four little-endian
    // bytes, CD AB 00 00 = 0xABCD, giving 8 + 11 + 1 = 20 bytes.
    const QByteArray serial = frameWith(20, hex("03 00 00 01 07 02 01 CD AB 00 00"));
    const std::optional<PortConfig> fromSerial = PortConfig::fromSerialReply(serial);
    QVERIFY(fromSerial);
    QCOMPARE(fromSerial->record(), config.record());
    QCOMPARE(PortConfig::canIdFromSerialReply(serial), std::optional<quint32>(0xABCD));
    // The identifier message needs six bytes, and its first four are the identifier, so 80 in the
    // fourth byte gives 0x8000ABCD.
    QCOMPARE(PortConfig::canIdFromCanReply(hex("CD AB 00 80 00 00")), std::optional<quint32>(0x8000ABCD));
}

void TestRadarPayloads::portConfigShortMessages_data()
{
    QTest::addColumn<int>("which");
    QTest::addColumn<QByteArray>("message");
    QTest::newRow("serial len 19") << 0 << QByteArray(19, '\0');
    QTest::newRow("can 0x316 len 7") << 1 << QByteArray(7, '\0');
    QTest::newRow("can 0x31A len 5") << 2 << QByteArray(5, '\0');
}

void TestRadarPayloads::portConfigShortMessages()
{
    QFETCH(int, which);
    QFETCH(QByteArray, message);
    // which picks the decoder: 0 for both serial ones, 1 for the CAN settings reply, and anything
    // else for the CAN identifier reply.
    switch (which) {
    case 0:
        QVERIFY(!PortConfig::fromSerialReply(message));
        QVERIFY(!PortConfig::canIdFromSerialReply(message));
        break;
    case 1:
        QVERIFY(!PortConfig::fromCanReply(message));
        break;
    default:
        QVERIFY(!PortConfig::canIdFromCanReply(message));
        break;
    }
}

void TestRadarPayloads::detectionParams()
{
    DetectionParams params;
    params.deviceNumber = 300;
    params.detectPeriod = 100;
    params.displayMode = 1;
    params.canProtocol = 4;
    params.comProtocol = 5;
    params.portEnables = 0x02;
    // The device number and period are 16-bit little-endian (300 = 2C01, 100 = 6400). Display mode
    // sits at offset 5, the CAN and COM protocols at 13 and 14, port enables at 17, and zeros fill
    // the rest. That makes 18 bytes, so a serial reply needs 8 + 18 + 1 = 27.
    QCOMPARE(params.record(), hex("2C01 6400 00 01 000000000000 00 04 05 0000 02"));
    // Only the low byte of the device number travels on CAN.
    QCOMPARE(params.canPayload(), hex("2C 04 05 6400 01 02"));

    const std::optional<DetectionParams> serial = DetectionParams::fromSerialReply(frameWith(27, params.record()));
    QVERIFY(serial);
    QCOMPARE(serial->record(), params.record());

    // The CAN reply is the 7-byte CAN payload plus one byte.
    const std::optional<DetectionParams> can = DetectionParams::fromCanReply(hex("2C 04 05 6400 01 02 00"));
    QVERIFY(can);
    // The device number comes back as 0x2C = 44, not 300, because its high byte was never sent.
    QCOMPARE(int(can->deviceNumber), 0x2C);
    QCOMPARE(int(can->detectPeriod), 100);
    QCOMPARE(int(can->displayMode), 1);
    QCOMPARE(int(can->canProtocol), 4);
    QCOMPARE(int(can->comProtocol), 5);
    QCOMPARE(int(can->portEnables), 2);
}

void TestRadarPayloads::detectionParamsShortMessages()
{
    QVERIFY(!DetectionParams::fromSerialReply(QByteArray(26, '\0')));
    QVERIFY(!DetectionParams::fromCanReply(QByteArray(7, '\0')));
    QVERIFY(!AdvanceParams::fromSerialReply(QByteArray(20, '\0')));
    QVERIFY(!AdvanceParams::fromCanFirstHalf(QByteArray(5, '\0')));
    QVERIFY(!AdvanceParams::fromCanSecondHalf(QByteArray(5, '\0')));
}

void TestRadarPayloads::advanceParams()
{
    ADVANCE_PARAM_t param;
    param.detectGate = 100;
    param.breakGate = 10;
    param.pulseWidth = 50;
    param.speedMin = 5;
    param.speedMax = 120;
    param.adjust = 50;
    // Six 16-bit little-endian fields come in the order detect gate, break gate, pulse width,
    // speed min, speed max, adjust. That is 12 bytes, so a serial reply needs 21.
    QCOMPARE(AdvanceParams::payload(param), hex("6400 0A00 3200 0500 7800 3200"));
    QCOMPARE(AdvanceParams::canFirstHalf(param), hex("6400 0A00 3200"));
    // The second CAN half puts adjust first, then speed min and max, unlike the serial order.
    QCOMPARE(AdvanceParams::canSecondHalf(param), hex("3200 0500 7800"));

    const std::optional<ADVANCE_PARAM_t> serial = AdvanceParams::fromSerialReply(frameWith(21, hex("6400 0A00 3200 0500 7800 3200")));
    QVERIFY(serial);
    QCOMPARE(AdvanceParams::payload(*serial), AdvanceParams::payload(param));

    const std::optional<ADVANCE_PARAM_t> second = AdvanceParams::fromCanSecondHalf(hex("3200 0500 7800"));
    QVERIFY(second);
    QCOMPARE(int(second->adjust), 50);
    QCOMPARE(int(second->speedMin), 5);
    QCOMPARE(int(second->speedMax), 120);
    // Decoding only the second half leaves the first half's fields at zero.
    QCOMPARE(int(second->detectGate), 0);
}

void TestRadarPayloads::echoData_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("valid");
    // 512 little-endian samples take 1024 bytes, so a reply must be exactly 8 + 1024 + 1 = 1033
    // bytes; 1032 and 1034 are both refused.
    QTest::newRow("len 1033") << 1033 << true;
    QTest::newRow("len 1032") << 1032 << false;
    QTest::newRow("len 1034") << 1034 << false;
    QTest::newRow("len 11") << 11 << false;
}

void TestRadarPayloads::echoData()
{
    QFETCH(int, length);
    QFETCH(bool, valid);
    QByteArray frame(length, '\0');
    // Sample k gets the value k at offset 8 + 2k. The loop stops before the last byte, so for 1033
    // bytes the last k is 511.
    for (int k = 0; 8 + 2 * k + 1 < length - 1; ++k) {
        frame[8 + 2 * k] = char(k & 0xFF);
        frame[8 + 2 * k + 1] = char(k >> 8);
    }
    const std::optional<QVector<quint16>> samples = EchoData::samplesFromReply(frame);
    QCOMPARE(samples.has_value(), valid);
    if (!valid)
        return;
    QCOMPARE(samples->size(), 512);
    QCOMPARE(int(samples->at(0)), 0);
    // Sample 300 uses both bytes (2C 01), so this checks byte order as well as position.
    QCOMPARE(int(samples->at(300)), 300);
    QCOMPARE(int(samples->at(511)), 511);
}

void TestRadarPayloads::canNra24_data()
{
    QTest::addColumn<int>("deviceNumber");
    QTest::addColumn<int>("identifier");
    QTest::newRow("device 0") << 0 << 0x70C;
    QTest::newRow("device 2") << 2 << 0x72C;
    // The expected identifiers match 0x70C + 0x10 × device with the bits above the low 16 dropped:
    // 65535 gives 0x1006FC, kept as 0x06FC.
    QTest::newRow("device 65535 wraps") << 65535 << 0x06FC;
}

void TestRadarPayloads::canNra24()
{
    QFETCH(int, deviceNumber);
    QTEST(int(CanHeight::nra24Identifier(quint16(deviceNumber))), "identifier");
    // The height is the big-endian word at bytes 2 and 3 divided by 100, so 01F4 = 500 gives 5.0.
    // A fifth byte is ignored, and three bytes give nothing.
    QCOMPARE(CanHeight::nra24Height(hex("AAAA 01F4")), std::optional<double>(5.0));
    // 65535 / 100 is compared through float, so the expected value carries float's rounding of
    // 655.35.
    QCOMPARE(CanHeight::nra24Height(hex("0000 FFFF 00")), std::optional<double>(double(float(655.35))));
    QVERIFY(!CanHeight::nra24Height(hex("0000 01")));
}

void TestRadarPayloads::canKlv_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<bool>("matches");
    QTest::addColumn<double>("height");
    QTest::addColumn<int>("received");
    QTest::addColumn<int>("computed");

    // The height is bytes 3 to 5 read big-endian and divided by 1000, so 0x003039 = 12345 gives
    // 12.345 in float precision. The received check is bytes 6 and 7 read little-endian: D4 09 =
    // 0x09D4.
    QTest::newRow("12.345 m") << hex("000000 003039 D409") << true << true << double(float(12.345)) << 0x09D4 << 0x09D4;
    // Changing only the received check leaves the computed check at 0x09D4, and with the mismatch
    // height() is expected to be 0.
    QTest::newRow("wrong check") << hex("000000 003039 D408") << true << false << 0.0 << 0x08D4 << 0x09D4;
    QTest::newRow("len 7") << hex("000000 003039 D4") << false << false << 0.0 << 0 << 0;
}

void TestRadarPayloads::canKlv()
{
    QFETCH(QByteArray, payload);
    QFETCH(bool, valid);
    const std::optional<CanHeight::KlvFrame> frame = CanHeight::klvFrame(payload);
    QCOMPARE(frame.has_value(), valid);
    if (!valid)
        return;
    QTEST(frame->checkMatches(), "matches");
    QTEST(frame->height(), "height");
    QTEST(int(frame->receivedCheck), "received");
    QTEST(int(frame->computedCheck), "computed");
}

QTEST_GUILESS_MAIN(TestRadarPayloads)
#include "tst_radarpayloads.moc"
