/*
 * Tests ConfigFrameBuilder's byte-exact read and write frames and its CAN request frames. The rows
 * show the frame layout: two fixed header bytes 4b 4c, the command, a 16-bit total length low byte
 * first, two zero bytes, 00 for a read or 01 for a write, the payload, and a final sum8 of every
 * byte before it. In these rows the writeGuard bytes open each write payload and are supplied by
 * the test as part of the payload, not added by writeFrame.
 */
#include "configframebuilder.h"
#include "devicenumber.h"

#include <QtTest>

class TestConfigFrameBuilder : public QObject
{
    Q_OBJECT

private slots:
    void readFrame_data();
    void readFrame();
    void writeFrame_data();
    void writeFrame();
    void writeGuard();
    void canRequest_data();
    void canRequest();
    void deviceNumberStartsAtZero();
};

// fromHex skips spaces, so rows can group the fields.
static QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

void TestConfigFrameBuilder::readFrame_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<QByteArray>("frame");

    // A read frame is 9 bytes: header, command, length 09 00, three zero bytes and the sum.
    QTest::newRow("0x3c detection parameters") << 0x3C << hex("4b4c3c0900000000dc");
    QTest::newRow("0x0b device information") << 0x0B << hex("4b4c0b0900000000ab");
    QTest::newRow("0x01 basic information") << 0x01 << hex("4b4c010900000000a1");
    // 0x4b + 0x4c + 0xff + 0x09 = 0x19f, whose low byte 0x9f is kept.
    QTest::newRow("0xff sum wraps") << 0xFF << hex("4b4cff09000000009f");
}

void TestConfigFrameBuilder::readFrame()
{
    QFETCH(int, command);
    QFETCH(QByteArray, frame);
    QCOMPARE(ConfigFrameBuilder::readFrame(quint8(command)).toHex(' '), frame.toHex(' '));
}

void TestConfigFrameBuilder::writeFrame_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("totalLength");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QByteArray>("frame");

    // Detection record: device number 300, period 100, COM protocol 5, CAN protocol 1,
    // mode 0, only RS485 enabled.
    const QByteArray record = hex("2c016400 00 00 000000000000 00 01 05 0000 02");
    // 35 = 8 header bytes + 8 guard bytes + 18 record bytes + 1 sum byte.
    QTest::newRow("0x3c, 35 bytes")
        << 0x3C << 35 << hex("7e81a55ac33c9669") + record
        << hex("4b4c3c2300000001 7e81a55ac33c9669 2c016400000000000000000000010500 0002 8c");
    // 29 = 8 header bytes + 8 guard bytes + 12 data bytes + 1 sum byte.
    QTest::newRow("0x3d, 29 bytes")
        << 0x3D << 29 << hex("7e81a55ac33c9669 0102030405060708090a0b0c")
        << hex("4b4c3d1d00000001 7e81a55ac33c9669 0102030405060708090a0b0c 3c");
    // With no payload a write is 9 bytes and differs from a read only in the 01 flag and so in its
    // sum.
    QTest::newRow("no payload") << 0x16 << 9 << QByteArray() << hex("4b4c160900000001b7");
    // The length field is 16 bits wide, low byte first.
    QTest::newRow("length above 255")
        << 0x15 << 0x0109 << QByteArray(256, '\0')
        << hex("4b4c150901000001") + QByteArray(256, '\0') + hex("b7");
}

void TestConfigFrameBuilder::writeFrame()
{
    QFETCH(int, command);
    QFETCH(int, totalLength);
    QFETCH(QByteArray, payload);
    QFETCH(QByteArray, frame);
    const QByteArray built = ConfigFrameBuilder::writeFrame(quint8(command), quint16(totalLength), payload);
    QCOMPARE(built.toHex(' '), frame.toHex(' '));
    // The caller passes the total length, which must equal the bytes built: header, payload and
    // sum.
    QCOMPARE(built.size(), totalLength);
}

void TestConfigFrameBuilder::writeGuard()
{
    // The radar simulator and the firmware expect exactly these bytes.
    QCOMPARE(ConfigFrameBuilder::writeGuard().toHex(' '), QByteArray("7e 81 a5 5a c3 3c 96 69"));
}

void TestConfigFrameBuilder::canRequest_data()
{
    QTest::addColumn<int>("identifier");
    QTest::addColumn<QByteArray>("payload");

    // Standard 11-bit identifiers up to 0x7FF, with payloads of 0 to 8 bytes.
    QTest::newRow("0x309 read detection parameters") << 0x309 << QByteArray();
    QTest::newRow("0x329 device information") << 0x329 << QByteArray();
    QTest::newRow("0x30b 7 bytes") << 0x30B << hex("2c010564000102");
    QTest::newRow("0x31f value 11") << 0x31F << hex("0b00");
    QTest::newRow("0x327 8 bytes") << 0x327 << hex("0000414243444546");
    QTest::newRow("0x7ff largest standard id") << 0x7FF << QByteArray();
}

void TestConfigFrameBuilder::canRequest()
{
    QFETCH(int, identifier);
    QFETCH(QByteArray, payload);
    // Rows with no payload use the identifier-only overload, which must give an empty payload.
    const QCanBusFrame frame = payload.isEmpty() ? ConfigFrameBuilder::canRequest(quint16(identifier))
                                                 : ConfigFrameBuilder::canRequest(quint16(identifier), payload);
    QVERIFY(frame.isValid());
    QCOMPARE(frame.frameType(), QCanBusFrame::DataFrame);
    QCOMPARE(frame.frameId(), quint32(identifier));
    // Frames must be standard-format data frames, neither extended nor CAN FD.
    QVERIFY(!frame.hasExtendedFrameFormat());
    QVERIFY(!frame.hasFlexibleDataRateFormat());
    QCOMPARE(frame.payload(), payload);
}

void TestConfigFrameBuilder::deviceNumberStartsAtZero()
{
    // deviceNumber is the global from devicenumber.h, which must read 0 in this program.
    QCOMPARE(deviceNumber, quint16(0));
}

QTEST_GUILESS_MAIN(TestConfigFrameBuilder)
#include "tst_configframebuilder.moc"
