/*
 * Checks each frame the builder makes against bytes written out in hex: frames_data pairs a
 * builder call with the expected frame and frames compares them row by row. The rows follow one
 * layout: 51 56, the command, a byte with the whole frame's length, 01 for a read or 00 for a
 * write, the payload, and a last byte equal to the low byte of the sum of all bytes before it. For
 * example, 51 + 56 + 70 + 06 + 01 = 0x11E gives 1e.
 */
#include "qvframe.h"
#include "qvframebuilder.h"

#include <QtTest>

// The frames the tool sends to a 1000M radar, written out byte by byte; the
// checksums were worked out by hand.
class TestQvFrameBuilder : public QObject
{
    Q_OBJECT

private slots:
    void frames_data();
    void frames();
};

void TestQvFrameBuilder::frames_data()
{
    QTest::addColumn<QByteArray>("built");
    QTest::addColumn<QByteArray>("expected");

    // fromHex skips characters that are not hex digits, so the spaces only group the fields.
    const auto hex = [](const char *text) { return QByteArray::fromHex(text); };

    QTest::newRow("read 0x70") << QvFrameBuilder::readFrame(QvCommand::RadarInfo) << hex("5156 70 06 01 1e");
    QTest::newRow("read 0x20") << QvFrameBuilder::readFrame(QvCommand::DetectionSettings) << hex("5156 20 06 01 ce");
    QTest::newRow("read 0x24") << QvFrameBuilder::readFrame(QvCommand::PortSettings) << hex("5156 24 06 01 d2");
    QTest::newRow("write 0x24, 2 bytes")
        << QvFrameBuilder::writeFrame(QvCommand::PortSettings, hex("0501")) << hex("5156 24 08 00 0501 d9");
    QTest::newRow("write without payload") << QvFrameBuilder::writeFrame(0x1E, QByteArray()) << hex("5156 1e 06 00 cb");
    QTest::newRow("0x1b enter update mode: guard words")
        << QvFrameBuilder::enterUpdateFrame() << hex("5156 1b 0e 00 5aa5817e 9669c33c cc");
    QTest::newRow("0x1c 2 blocks") << QvFrameBuilder::updateReadyFrame(2) << hex("5156 1c 0a 00 02000000 cf");
    QTest::newRow("0x1c count little-endian")
        << QvFrameBuilder::updateReadyFrame(0x12345678) << hex("5156 1c 0a 00 78563412 e1");
    QTest::newRow("0x1e finish") << QvFrameBuilder::updateFinishFrame() << hex("5156 1e 06 00 cb");
    QTest::newRow("0x1f leave update mode") << QvFrameBuilder::leaveUpdateFrame() << hex("5156 1f 06 00 cc");
    // Sum: 51 + 56 + 33 + ff + 00 and 249 zero bytes.
    QTest::newRow("payload 249: length ff")
        << QvFrameBuilder::writeFrame(0x33, QByteArray(249, '\0')) << hex("5156 33 ff 00") + QByteArray(249, '\0') + hex("d9");
    // 249 payload bytes already make a 255-byte frame. One more byte would need a length of 256,
    // which the length byte cannot hold, so the builder is expected to return an empty array.
    QTest::newRow("payload 250 does not fit: nothing")
        << QvFrameBuilder::writeFrame(0x33, QByteArray(250, '\0')) << QByteArray();
}

void TestQvFrameBuilder::frames()
{
    QFETCH(QByteArray, built);
    QFETCH(QByteArray, expected);
    // Comparing spaced hex strings makes a failure print both frames byte by byte.
    QCOMPARE(built.toHex(' '), expected.toHex(' '));
}

QTEST_GUILESS_MAIN(TestQvFrameBuilder)
#include "tst_qvframebuilder.moc"
