/*
 * Table-driven tests for crc16Modbus and for crc16Ccitt14, whose result is a CRC-16/XMODEM value
 * cut to 14 bits. They also cover the byte sum sum8 and its count-and-pointer form sum8Buffer.
 * Each _data function lists input bytes and the expected value, and each test function passes the
 * QByteArray to the function under test, as raw unsigned bytes where it takes a pointer.
 */
#include "checksums.h"

#include <QtTest>

// Check values are the published ones of the CRC catalogue ("123456789") and
// sums worked out by hand.
class TestChecksums : public QObject
{
    Q_OBJECT

private slots:
    void crc16Modbus_data();
    void crc16Modbus();
    void crc16Ccitt14_data();
    void crc16Ccitt14();
    void sum8_data();
    void sum8();
    void sum8Buffer_data();
    void sum8Buffer();
};

// The checksum functions take unsigned bytes, so the QByteArray's char data is reinterpreted in
// place.
static const quint8 *bytes(const QByteArray &data)
{
    return reinterpret_cast<const quint8 *>(data.constData());
}

void TestChecksums::crc16Modbus_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<uint>("crc");

    QTest::newRow("check value 123456789") << QByteArray("123456789") << 0x4B37u;
    QTest::newRow("empty gives the initial value") << QByteArray() << 0xFFFFu;
    // The textbook MODBUS read-holding-register request: 01 03 00 00 00 01 84 0A.
    QTest::newRow("modbus read request") << QByteArray::fromHex("010300000001") << 0x0A84u;
    QTest::newRow("KLV height frame") << QByteArray::fromHex("4b4c0d0000303901") << 0xCE5Au;
}

void TestChecksums::crc16Modbus()
{
    QFETCH(QByteArray, data);
    QFETCH(uint, crc);
    // crc16Modbus takes its length as uint.
    QCOMPARE(uint(::crc16Modbus(bytes(data), uint(data.size()))), crc);
}

void TestChecksums::crc16Ccitt14_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<uint>("crc");

    // CRC-16/XMODEM of "123456789" is 0x31C3, which the 14-bit mask keeps.
    QTest::newRow("check value 123456789") << QByteArray("123456789") << 0x31C3u;
    QTest::newRow("empty") << QByteArray() << 0x0000u;
    // XMODEM values 0xB352, 0xACCC and 0xE4CF lose their two top bits.
    QTest::newRow("20 x ff") << QByteArray(20, '\xFF') << 0x3352u;
    QTest::newRow("00 to 13") << QByteArray::fromHex("000102030405060708090a0b0c0d0e0f10111213") << 0x2CCCu;
    QTest::newRow("20 x 41") << QByteArray(20, 'A') << 0x24CFu;
}

void TestChecksums::crc16Ccitt14()
{
    QFETCH(QByteArray, data);
    QFETCH(uint, crc);
    // crc16Ccitt14 takes a signed length.
    const quint16 value = ::crc16Ccitt14(bytes(data), data.size());
    QCOMPARE(uint(value), crc);
    // A received check value of 0x4000 or more can never match.
    QVERIFY(value < 0x4000);
}

void TestChecksums::sum8_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<uint>("sum");

    QTest::newRow("empty") << QByteArray() << 0u;
    QTest::newRow("123456789: 0x1dd modulo 256") << QByteArray("123456789") << 0xDDu;
    QTest::newRow("ff 01 wraps to 0") << QByteArray::fromHex("ff01") << 0x00u;
    // The same eight bytes start the read frame for command 0x3c: 0x4b + 0x4c + 0x3c + 0x09 = 220
    // = 0xDC, the sum that ends that frame.
    QTest::newRow("read request 0x3c") << QByteArray::fromHex("4b4c3c0900000000") << 0xDCu;
}

void TestChecksums::sum8()
{
    QFETCH(QByteArray, data);
    QFETCH(uint, sum);
    QCOMPARE(uint(::sum8(data)), sum);
}

void TestChecksums::sum8Buffer_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("count");
    QTest::addColumn<uint>("sum");

    // Counts of zero and below, down to the smallest qint16, give 0.
    QTest::newRow("count 0") << QByteArray("123") << 0 << 0u;
    QTest::newRow("count -1") << QByteArray("123") << -1 << 0u;
    QTest::newRow("count -32768") << QByteArray("123") << -32768 << 0u;
    // 0x31 + 0x32 + 0x33 = 150 = 0x96.
    QTest::newRow("first 3 of 123456789") << QByteArray("123456789") << 3 << 0x96u;
    QTest::newRow("all of 123456789") << QByteArray("123456789") << 9 << 0xDDu;
    // 64 x 0xFF = 16320 = 0x3FC0, whose low byte 0xC0 is kept.
    QTest::newRow("64 x ff") << QByteArray(64, '\xFF') << 64 << 0xC0u;
}

void TestChecksums::sum8Buffer()
{
    QFETCH(QByteArray, data);
    QFETCH(int, count);
    QFETCH(uint, sum);
    // The count comes first and as qint16, so the int column is narrowed; every row fits in
    // qint16.
    QCOMPARE(uint(::sum8Buffer(qint16(count), bytes(data))), sum);
}

QTEST_GUILESS_MAIN(TestChecksums)
#include "tst_checksums.moc"
