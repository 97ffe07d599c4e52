/*
 * Table-driven test of WriteAck::fromFrame: each row gives a raw frame and either no ack or the
 * command, success flag, report argument and device-number flag the parsed ack must show.
 * fromFrame turns the bytes into an optional ack, and the field checks run only when it holds one.
 */
#include "writeack.h"

#include <QtTest>

class TestWriteAck : public QObject
{
    Q_OBJECT

private slots:
    void fromFrame_data();
    void fromFrame();
};

// In these rows a succeeded ack reports its command in hex without leading zeros ("3C", "C"). A
// failed one reports its status as a signed 16-bit decimal, so ffff gives "-1" and 0x8000 gives
// "-32768". Only the 0x3C rows expect updatesDeviceNumber.
void TestWriteAck::fromFrame_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<bool>("isAck");
    QTest::addColumn<int>("command");
    QTest::addColumn<bool>("succeeded");
    QTest::addColumn<QString>("argument");
    QTest::addColumn<bool>("updatesDeviceNumber");

    QTest::newRow("0x3c status 0") << QByteArray::fromHex("4b4c3c0b000000010000df") << true << 0x3C << true
                                   << QStringLiteral("3C") << true;
    QTest::newRow("0x06 status 3") << QByteArray::fromHex("4b4c060b000000010300ac") << true << 0x06 << false
                                   << QStringLiteral("3") << false;
    QTest::newRow("0x3d status ffff reads as -1")
        << QByteArray::fromHex("4b4c3d0b00000001ffffde") << true << 0x3D << false << QStringLiteral("-1") << false;
    QTest::newRow("0x3c status 0x8000") << QByteArray::fromHex("4b4c3c0b0000000100805f") << true << 0x3C << false
                                        << QStringLiteral("-32768") << true;
    QTest::newRow("0x0c status 0") << QByteArray::fromHex("4b4c0c0b000000010000af") << true << 0x0C << true
                                   << QStringLiteral("C") << false;
    QTest::newRow("0x01 status 0") << QByteArray::fromHex("4b4c010b000000010000a4") << true << 0x01 << true
                                   << QStringLiteral("1") << false;
    // The radar acknowledges the enter-update command like a write.
    QTest::newRow("0x16 status 3") << QByteArray::fromHex("4b4c160b000000000300bb") << true << 0x16 << false
                                   << QStringLiteral("3") << false;
    // These rows must give no ack: a command never acknowledged, a frame one byte shorter than the
    // acks above, and a 27-byte read reply of command 0x3C.
    QTest::newRow("0x0b is never an ack") << QByteArray::fromHex("4b4c0b0b000000010000ae") << false << 0 << false
                                          << QString() << false;
    QTest::newRow("0x3c of 10 bytes") << QByteArray::fromHex("4b4c3c0a0000000100de") << false << 0 << false
                                      << QString() << false;
    QTest::newRow("0x3c read reply of 27 bytes")
        << QByteArray::fromHex("4b4c3c1b000000002c01640000000000000000000001050000 0287") << false << 0 << false
        << QString() << false;
}

void TestWriteAck::fromFrame()
{
    QFETCH(QByteArray, frame);
    QFETCH(bool, isAck);
    QFETCH(int, command);
    QFETCH(bool, succeeded);
    QFETCH(QString, argument);
    QFETCH(bool, updatesDeviceNumber);

    const std::optional<WriteAck> ack = WriteAck::fromFrame(frame);
    QCOMPARE(ack.has_value(), isAck);
    // Without an ack the remaining columns have nothing to compare, so the row ends after the
    // has_value check.
    if (!ack)
        return;
    QCOMPARE(int(ack->command), command);
    QCOMPARE(ack->succeeded(), succeeded);
    QCOMPARE(ack->reportArgument(), argument);
    QCOMPARE(ack->updatesDeviceNumber(), updatesDeviceNumber);
}

QTEST_GUILESS_MAIN(TestWriteAck)
#include "tst_writeack.moc"
