/*
 * Checks the text that checksumRecordText builds from a time, a protocol tag, two checksum values
 * and a frame, with one data row per case. Each row fixes the whole expected text: a millisecond
 * timestamp line, the tag, both sums in lower-case hex, the frame length and the frame bytes in
 * spaced hex.
 */
#include "checksumrecord.h"

#include <QtTest>

class TestChecksumRecord : public QObject
{
    Q_OBJECT

private slots:
    void text_data();
    void text();
};

void TestChecksumRecord::text_data()
{
    QTest::addColumn<QString>("tag");
    QTest::addColumn<uint>("checksum");
    QTest::addColumn<uint>("checksumActual");
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QString>("expected");

    QTest::newRow("KLV frame") << QStringLiteral("KLV") << 0x5ACEu << 0xCE5Au
                               << QByteArray::fromHex("4b4c0d0000303901ce5a")
                               << QStringLiteral("2024-03-05 14:05:09.007\n"
                                                 "Checksum Error:KLV\n"
                                                 "checksum:5ace\n"
                                                 "checksumActual:ce5a\n"
                                                 "MsgArray Len:10\n"
                                                 "MsgArray:4b 4c 0d 00 00 30 39 01 ce 5a\n");
    // 0x0 prints as "0" and 0x0A as "a": no padding, no prefix, lower case.
    QTest::newRow("zero sums, no leading zeros")
        << QStringLiteral("KL60") << 0x0u << 0x0Au << QByteArray::fromHex("4b4c3c0900000000ff")
        << QStringLiteral("2024-03-05 14:05:09.007\n"
                          "Checksum Error:KL60\n"
                          "checksum:0\n"
                          "checksumActual:a\n"
                          "MsgArray Len:9\n"
                          "MsgArray:4b 4c 3c 09 00 00 00 00 ff\n");
    // An empty frame still gets both frame lines: a length of 0 and a "MsgArray:" line with
    // nothing after the colon.
    QTest::newRow("empty frame") << QStringLiteral("TF03") << 0xFFu << 0x1u << QByteArray()
                                 << QStringLiteral("2024-03-05 14:05:09.007\n"
                                                   "Checksum Error:TF03\n"
                                                   "checksum:ff\n"
                                                   "checksumActual:1\n"
                                                   "MsgArray Len:0\n"
                                                   "MsgArray:\n");
}

void TestChecksumRecord::text()
{
    QFETCH(QString, tag);
    QFETCH(uint, checksum);
    QFETCH(uint, checksumActual);
    QFETCH(QByteArray, frame);
    QFETCH(QString, expected);

    // A fixed time makes the first line repeatable; the 7 ms shows up as ".007", always three
    // digits here.
    const QDateTime when(QDate(2024, 3, 5), QTime(14, 5, 9, 7));
    QCOMPARE(checksumRecordText(when, tag, checksum, checksumActual, frame), expected);
}

QTEST_GUILESS_MAIN(TestChecksumRecord)
#include "tst_checksumrecord.moc"
