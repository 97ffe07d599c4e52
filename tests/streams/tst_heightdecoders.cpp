/*
 * Checks the five height decoders against hand-written byte buffers. Each decode call returns 0
 * when it produced a height, 1 when it produced none, and 2 when a frame failed its check value
 * and a ChecksumRecord was filled. What stays in the buffer is checked separately, because some
 * result-1 cases still remove bytes. addColumns and the *_data slots fill one shared table layout
 * per decoder. run then calls the decoder that the Decoder value picks and compares every output
 * and the captured log. A last test cuts each good frame at every position to show that a partial
 * frame survives until the rest arrives.
 */
#include "heightdecoders.h"
#include "ver2heightdecoder.h"
#include "logcapture.h"

#include <QtTest>

// Each decoder is driven by a table: the buffer before the call, and what it must
// return, leave in the buffer, record and log. Frames are written out by hand;
// their checksums were worked out independently of the code under test.
class TestHeightDecoders : public QObject
{
    Q_OBJECT

private:
    // Selects the call in run; cutOffFrameCompletesWithNextBytes stores it in an int column and
    // switches on that int against these values.
    enum Decoder { Klv, Fortyeight, Nra24, Tf03, Ver2 };
    // Shared column layout for every *_data slot except the cut-off one; run fetches by these
    // names and types, so each row must supply all ten values in this order, even those its
    // decoder never touches.
    void addColumns();
    // Runs one row: calls the chosen decoder on the row's buffer, then compares result, remaining
    // buffer, height, record and log; validity only for Klv.
    void run(Decoder decoder);

private slots:
    void klv_data();
    void klv() { run(Klv); }
    void fortyeight_data();
    void fortyeight() { run(Fortyeight); }
    void nra24_data();
    void nra24() { run(Nra24); }
    void tf03_data();
    void tf03() { run(Tf03); }
    void ver2_data();
    void ver2() { run(Ver2); }
    void cutOffFrameCompletesWithNextBytes_data();
    void cutOffFrameCompletesWithNextBytes();
};

using Hex = QByteArray;
// QByteArray::fromHex skips characters that are not hex digits, so the spaces in the literals only
// group a frame's fields and never change its bytes.
static QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

void TestHeightDecoders::addColumns()
{
    QTest::addColumn<QByteArray>("buffer");
    // 0 when a height came out, 1 when none did, 2 when a frame failed its check value and the
    // record was filled.
    QTest::addColumn<int>("result");
    QTest::addColumn<double>("height");
    QTest::addColumn<int>("validity");
    QTest::addColumn<QByteArray>("rest");
    QTest::addColumn<QString>("recordTag");
    // Which of the two checksum columns holds the received value differs between decoders; the
    // comment on each decoder's checksum row says which.
    QTest::addColumn<uint>("recordChecksum");
    QTest::addColumn<uint>("recordChecksumActual");
    QTest::addColumn<QByteArray>("recordFrame");
    QTest::addColumn<QStringList>("log");
}

void TestHeightDecoders::run(Decoder decoder)
{
    QFETCH(QByteArray, buffer);
    QFETCH(int, result);
    QFETCH(double, height);
    QFETCH(int, validity);
    QFETCH(QByteArray, rest);
    QFETCH(QString, recordTag);
    QFETCH(uint, recordChecksum);
    QFETCH(uint, recordChecksumActual);
    QFETCH(QByteArray, recordFrame);
    QFETCH(QStringList, log);

    // Outputs keep their sentinels unless a height was decoded.
    double decoded = -1.0;
    // 0xEE is neither 0 nor 1, so a KLV row that expects no height also proves validity was left
    // untouched.
    quint8 valid = 0xEE;
    // Default-constructed; rows that do not return 2 expect it unchanged: empty tag, zero
    // checksums, no frame.
    ChecksumRecord record;
    int actual = -1;
    // Created before the decoder call so the call's log lines are captured; only lines for the
    // velmoro. prefix are compared below.
    LogCapture capture;
    switch (decoder) {
    case Klv:
        actual = decodeKlvHeight(buffer, &decoded, &valid, &record);
        break;
    case Fortyeight:
        // decode48Height takes no validity or record, so 48 rows leave those columns at their
        // defaults.
        actual = decode48Height(buffer, &decoded);
        break;
    case Nra24:
        actual = decodeNra24Height(buffer, &decoded, &record);
        break;
    case Tf03:
        actual = decodeTf03Height(buffer, &decoded, &record);
        break;
    case Ver2:
        actual = decodeVer2Height(buffer, &decoded, &record);
        break;
    }

    QCOMPARE(actual, result);
    // Compared as spaced hex text so a mismatch prints the bytes readably.
    QCOMPARE(buffer.toHex(' '), rest.toHex(' '));
    QCOMPARE(decoded, height);
    // The other decoders never receive valid, so their validity column (0) is not checked.
    if (decoder == Klv)
        QCOMPARE(int(valid), validity);
    QCOMPARE(record.tag, recordTag);
    QCOMPARE(record.checksum, recordChecksum);
    QCOMPARE(record.checksumActual, recordChecksumActual);
    QCOMPARE(record.frame.toHex(' '), recordFrame.toHex(' '));
    QCOMPARE(capture.categoryLines("velmoro."), log);
}

void TestHeightDecoders::klv_data()
{
    addColumns();
    // Reused in several rows and in cutOffFrameCompletesWithNextBytes; its last two bytes are the
    // CRC that the swapped-CRC row exchanges.
    const QByteArray frame = hex("4b4c0d0000303901 5ace");
    // Logged only when a height comes out; no failing KLV row expects any log line.
    const QStringList decodedLog{QStringLiteral("F/T Height: 12.345"), QStringLiteral("Height Valid: 1"),
                                 QStringLiteral("Array \"4b 4c 0d 00 00 30 39 01 5a ce\"")};

    // Expected heights are float literals widened to double, so the decoder must give the
    // float-rounded value rather than the decimal 12.345.
    QTest::newRow("good frame") << frame << 0 << double(12.345f) << 1 << Hex() << QString() << 0u << 0u
                                << Hex() << decodedLog;
    // Only the frame is cut out: the three bytes before it and the two after it close up into the
    // rest.
    QTest::newRow("bytes before kept, bytes after follow")
        << hex("5959 01") + frame + hex("48 aa") << 0 << double(12.345f) << 1 << hex("595901 48aa")
        << QString() << 0u << 0u << Hex() << decodedLog;
    // One frame per call: the second complete frame stays whole in the buffer for the next call.
    QTest::newRow("second frame waits for the next call")
        << frame + hex("4b4c0d0701e24000 ac9b") << 0 << double(12.345f) << 1 << hex("4b4c0d0701e24000ac9b")
        << QString() << 0u << 0u << Hex() << decodedLog;
    // Validity 0 still gives result 0 and a height; validity is reported, not used to reject the
    // frame.
    QTest::newRow("123.456 m, validity 0")
        << hex("4b4c0d0701e24000 ac9b") << 0 << double(123.456f) << 0 << Hex() << QString() << 0u << 0u
        << Hex()
        << QStringList{QStringLiteral("F/T Height: 123.456"), QStringLiteral("Height Valid: 0"),
                       QStringLiteral("Array \"4b 4c 0d 07 01 e2 40 00 ac 9b\"")};
    // "checksum:" holds the received CRC, "checksumActual:" the computed one.
    QTest::newRow("crc bytes swapped")
        << hex("00 4b4c0d0000303901 ce5a 11") << 2 << -1.0 << 0xEE << hex("00 11") << QStringLiteral("KLV")
        << 0x5ACEu << 0xCE5Au << hex("4b4c0d0000303901ce5a") << QStringList();
    // One byte short: result 1, the leading 00 and the partial frame kept, nothing logged.
    QTest::newRow("cut off one byte short")
        << hex("00 4b4c0d0000303901 5a") << 1 << -1.0 << 0xEE << hex("004b4c0d00003039015a") << QString()
        << 0u << 0u << Hex() << QStringList();
    // A 4b 4c start with 3c as its third byte is passed over: all ten bytes stay and the result is
    // 1.
    QTest::newRow("configuration header is no KLV frame")
        << hex("4b4c3c0900000000dc 00") << 1 << -1.0 << 0xEE << hex("4b4c3c0900000000dc00") << QString()
        << 0u << 0u << Hex() << QStringList();
    // An empty buffer returns 1 and leaves every sentinel in place.
    QTest::newRow("empty") << Hex() << 1 << -1.0 << 0xEE << Hex() << QString() << 0u << 0u << Hex()
                           << QStringList();
}

void TestHeightDecoders::fortyeight_data()
{
    addColumns();
    const QStringList log680{QStringLiteral("48 Height: 6.8"), QStringLiteral("Array \"48 10 02\"")};

    // (2 x 128 + 16) x 2.5 cm = 6.80 m: both bytes count 2.5 cm steps.
    QTest::newRow("48 10 02") << hex("481002") << 0 << double(6.8f) << 0 << Hex() << QString() << 0u << 0u
                              << Hex() << log680;
    // Only the low seven bits of each data byte count, so 90 82 decodes like 10 02; the log still
    // shows the bytes as received.
    QTest::newRow("bit 7 of both bytes ignored")
        << hex("489082") << 0 << double(6.8f) << 0 << Hex() << QString() << 0u << 0u << Hex()
        << QStringList{QStringLiteral("48 Height: 6.8"), QStringLiteral("Array \"48 90 82\"")};
    // Largest code: (127 x 128 + 127) x 2.5 cm = 16383 x 0.025 m = 409.575 m.
    QTest::newRow("largest value 48 7f 7f")
        << hex("487f7f") << 0 << double(409.575f) << 0 << Hex() << QString() << 0u << 0u << Hex()
        << QStringList{QStringLiteral("48 Height: 409.575"), QStringLiteral("Array \"48 7f 7f\"")};
    QTest::newRow("zero") << hex("480000") << 0 << 0.0 << 0 << Hex() << QString() << 0u << 0u << Hex()
                          << QStringList{QStringLiteral("48 Height: 0"), QStringLiteral("Array \"48 00 00\"")};
    // 01 02 before the frame and 03 after it stay and close up as 01 02 03.
    QTest::newRow("bytes before kept") << hex("0102 481002 03") << 0 << double(6.8f) << 0 << hex("010203")
                                       << QString() << 0u << 0u << Hex() << log680;
    // A 48 followed by only one byte waits and logs that the data is not complete; a buffer of
    // just two bytes (next row) returns 1 without a log line.
    QTest::newRow("buffer ending in 48 05")
        << hex("00 4805") << 1 << -1.0 << 0 << hex("004805") << QString() << 0u << 0u << Hex()
        << QStringList{QStringLiteral("Receive Data Not Complete.")};
    QTest::newRow("two bytes only") << hex("4805") << 1 << -1.0 << 0 << hex("4805") << QString() << 0u << 0u
                                    << Hex() << QStringList();
    QTest::newRow("no 48") << hex("010203") << 1 << -1.0 << 0 << hex("010203") << QString() << 0u << 0u
                           << Hex() << QStringList();
    QTest::newRow("empty") << Hex() << 1 << -1.0 << 0 << Hex() << QString() << 0u << 0u << Hex()
                           << QStringList();
}

void TestHeightDecoders::nra24_data()
{
    addColumns();
    // Its check byte f5 is the low byte of the sum of the seven bytes between 0c 07 and it:
    // 00+00+01+f4+00+00+00 = f5. other follows the same rule: 01+02+…+07 = 1c. The row names read
    // 0c 07 and 0b 07 little-endian as 0x070c and 0x070b.
    const QByteArray frame500 = hex("aaaa 0c07 0000 01f4 000000 f5 5555");
    const QByteArray other = hex("aaaa 0b07 0102 0304 050607 1c 5555");
    const QStringList log500{QStringLiteral("NRA24 Height: 5"),
                             QStringLiteral("Array \"aa aa 0c 07 00 00 01 f4 00 00 00 f5 55 55\"")};

    QTest::newRow("good frame") << frame500 << 0 << 5.0 << 0 << Hex() << QString() << 0u << 0u << Hex()
                                << log500;
    QTest::newRow("123.45 m")
        << hex("aaaa 0c07 1020 3039 112233 ff 5555") << 0 << double(123.45f) << 0 << Hex() << QString()
        << 0u << 0u << Hex()
        << QStringList{QStringLiteral("NRA24 Height: 123.45"),
                       QStringLiteral("Array \"aa aa 0c 07 10 20 30 39 11 22 33 ff 55 55\"")};
    // The 0x070b frame is removed without a height and the search goes on in the same call, so the
    // 0x070c frame behind it still decodes and the buffer ends empty.
    QTest::newRow("0x070b skipped, 0x070c decoded in the same call")
        << other + frame500 << 0 << 5.0 << 0 << Hex() << QString() << 0u << 0u << Hex() << log500;
    // Result 1, yet the 0x070b frame is still taken out of the buffer; only the 01 before it
    // stays.
    QTest::newRow("only 0x070b: removed") << hex("01") + other << 1 << -1.0 << 0 << hex("01") << QString()
                                          << 0u << 0u << Hex() << QStringList();
    QTest::newRow("bytes before kept") << hex("5959") + frame500 + hex("48") << 0 << 5.0 << 0 << hex("595948")
                                       << QString() << 0u << 0u << Hex() << log500;
    // "checksum:" holds the computed sum, "checksumActual:" the received byte.
    QTest::newRow("wrong checksum")
        << hex("aaaa 0c07 0000 01f4 000000 00 5555 01") << 2 << -1.0 << 0 << hex("01") << QStringLiteral("NRA24")
        << 0xF5u << 0x00u << hex("aaaa0c07000001f4000000005555") << QStringList();
    // An end marker other than 55 55 drops all 14 bytes with result 1 and logs them, leaving only
    // the 02 after them.
    QTest::newRow("bad end marker dropped")
        << hex("aaaa 0c07 0000 01f4 000000 f5 5554 02") << 1 << -1.0 << 0 << hex("02") << QString() << 0u << 0u
        << Hex()
        << QStringList{QStringLiteral("Receive Data Error."),
                       QStringLiteral("array: \"aa aa 0c 07 00 00 01 f4 00 00 00 f5 55 54\"")};
    // A 55 55 elsewhere in the buffer does not make a partial frame complete.
    QTest::newRow("cut off frame waits")
        << hex("5555 aaaa 0c07 0000 01f4 000000 f5 55") << 1 << -1.0 << 0
        << hex("5555aaaa0c07000001f4000000f555") << QString() << 0u << 0u << Hex() << QStringList();
    // A single aa is no start, so nothing is taken and the whole buffer stays.
    QTest::newRow("no start") << hex("aa 0c07 0000 01f4 000000 f5 5555") << 1 << -1.0 << 0
                              << hex("aa0c07000001f4000000f55555") << QString() << 0u << 0u << Hex()
                              << QStringList();
    QTest::newRow("empty") << Hex() << 1 << -1.0 << 0 << Hex() << QString() << 0u << 0u << Hex()
                           << QStringList();
}

void TestHeightDecoders::tf03_data()
{
    addColumns();
    // Its last byte df is the low byte of the sum of the eight bytes before it: 59+59+2c+01 = df.
    // The 123.45 m row gives 59+59+39+30+10+20+30+40 = 1bb, so bb.
    const QByteArray frame300 = hex("5959 2c01 00000000 df");
    const QStringList log300{QStringLiteral("TF03 Height: 3"),
                             QStringLiteral("Array \"59 59 2c 01 00 00 00 00 df\"")};

    QTest::newRow("59 59 2c 01: 3.00 m") << frame300 << 0 << 3.0 << 0 << Hex() << QString() << 0u << 0u
                                         << Hex() << log300;
    QTest::newRow("123.45 m") << hex("5959 3930 10203040 bb") << 0 << double(123.45f) << 0 << Hex()
                              << QString() << 0u << 0u << Hex()
                              << QStringList{QStringLiteral("TF03 Height: 123.45"),
                                             QStringLiteral("Array \"59 59 39 30 10 20 30 40 bb\"")};
    QTest::newRow("bytes before kept") << hex("aa48") + frame300 + hex("4b") << 0 << 3.0 << 0 << hex("aa484b")
                                       << QString() << 0u << 0u << Hex() << log300;
    // "checksum:" holds the received byte, "checksumActual:" the computed sum.
    QTest::newRow("wrong checksum") << hex("01 5959 2c01 00000000 de") << 2 << -1.0 << 0 << hex("01")
                                    << QStringLiteral("TF03") << 0xDEu << 0xDFu << hex("59592c0100000000de")
                                    << QStringList();
    // The start is found but one byte is missing, so the row returns 1, keeps everything and logs
    // that the data is incomplete; a buffer of fewer than nine bytes in all (next row) returns 1
    // without logging.
    QTest::newRow("cut off frame waits")
        << hex("01 5959 2c01 00000000") << 1 << -1.0 << 0 << hex("0159592c0100000000") << QString() << 0u << 0u
        << Hex() << QStringList{QStringLiteral("Receive Data Not Complete.")};
    QTest::newRow("fewer than 9 bytes") << hex("5959 2c01 000000") << 1 << -1.0 << 0 << hex("59592c01000000")
                                        << QString() << 0u << 0u << Hex() << QStringList();
    QTest::newRow("empty") << Hex() << 1 << -1.0 << 0 << Hex() << QString() << 0u << 0u << Hex()
                           << QStringList();
}

void TestHeightDecoders::ver2_data()
{
    addColumns();
    // Heights in 0.1 m (LE), 16 unread bytes, CRC-16/XMODEM of bytes 0..19 kept to
    // 14 bits (LE).
    const QByteArray frame123 = hex("aa55 7b00 0102030405060708090a0b0c0d0e0f10 ec25");
    // frame123 with its two check bytes exchanged: received 0xEC25 against the computed 0x25EC.
    const QByteArray badCrc = hex("aa55 7b00 0102030405060708090a0b0c0d0e0f10 25ec");

    // 7b 00 read little-endian is 123 tenths of a metre, so 12.3 m; no VER2 row expects a log
    // line.
    QTest::newRow("12.3 m") << frame123 << 0 << double(12.3f) << 0 << Hex() << QString() << 0u << 0u << Hex()
                            << QStringList();
    // Same height with all sixteen unread bytes zero; only the check value changes, to 00 09 read
    // little-endian.
    QTest::newRow("unread bytes zero") << hex("aa55 7b00 00000000000000000000000000000000 0900") << 0
                                       << double(12.3f) << 0 << Hex() << QString() << 0u << 0u << Hex()
                                       << QStringList();
    QTest::newRow("zero") << hex("aa55 0000 0102030405060708090a0b0c0d0e0f10 4e28") << 0 << 0.0 << 0 << Hex()
                          << QString() << 0u << 0u << Hex() << QStringList();
    // ffff = 65535 tenths = 6553.5 m.
    QTest::newRow("largest code ffff") << hex("aa55 ffff 0102030405060708090a0b0c0d0e0f10 e52d") << 0
                                       << double(6553.5f) << 0 << Hex() << QString() << 0u << 0u << Hex()
                                       << QStringList();
    // 59 56 aa before the frame and aa 55 after it stay; the trailing aa 55 is a start with
    // nothing behind it.
    QTest::newRow("bytes before kept, bytes after follow")
        << hex("5956 aa") + frame123 + hex("aa55") << 0 << double(12.3f) << 0 << hex("5956aa aa55") << QString()
        << 0u << 0u << Hex() << QStringList();
    // "checksum:" holds the received value, "checksumActual:" the computed one.
    QTest::newRow("crc bytes swapped: no height, record")
        << hex("01") + badCrc + hex("02") << 2 << -1.0 << 0 << hex("0102") << QStringLiteral("VER2") << 0xEC25u
        << 0x25ECu << badCrc << QStringList();
    // ec 65 reads as 0x65EC, which has a bit at 0x4000 or above, while the computed value is kept
    // to 14 bits, so they cannot be equal and the otherwise unchanged frame123 gives result 2.
    QTest::newRow("check value 0x4000 or more never matches")
        << hex("aa55 7b00 0102030405060708090a0b0c0d0e0f10 ec65") << 2 << -1.0 << 0 << Hex()
        << QStringLiteral("VER2") << 0x65ECu << 0x25ECu << hex("aa557b000102030405060708090a0b0c0d0e0f10ec65")
        << QStringList();
    // With one byte before the start the buffer holds 22 bytes, enough to look for a frame, so the
    // cut frame is logged as incomplete; 21 bytes alone (next row) return 1 without a log line.
    QTest::newRow("cut off one byte short, 22 bytes held")
        << hex("00") + frame123.left(21) << 1 << -1.0 << 0 << hex("00") + frame123.left(21) << QString() << 0u
        << 0u << Hex() << QStringList{QStringLiteral("Receive Data Not Complete.")};
    QTest::newRow("fewer than 22 bytes held") << frame123.left(21) << 1 << -1.0 << 0 << frame123.left(21)
                                              << QString() << 0u << 0u << Hex() << QStringList();
    // aa aa does not count as the start aa 55, so even a frame whose remaining bytes are those of
    // frame123 is left.
    QTest::newRow("aa aa is no VER2 start") << hex("aaaa 7b00 0102030405060708090a0b0c0d0e0f10 ec25") << 1
                                            << -1.0 << 0 << hex("aaaa7b000102030405060708090a0b0c0d0e0f10ec25")
                                            << QString() << 0u << 0u << Hex() << QStringList();
    QTest::newRow("empty") << Hex() << 1 << -1.0 << 0 << Hex() << QString() << 0u << 0u << Hex()
                           << QStringList();
}

void TestHeightDecoders::cutOffFrameCompletesWithNextBytes_data()
{
    QTest::addColumn<int>("decoder");
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<double>("height");

    // Each row holds one frame that decodes on its own, taken from the decoder tables above, with
    // the height it gives.
    QTest::newRow("klv") << int(Klv) << hex("4b4c0d0000303901 5ace") << double(12.345f);
    QTest::newRow("48") << int(Fortyeight) << hex("481002") << double(6.8f);
    QTest::newRow("nra24") << int(Nra24) << hex("aaaa 0c07 0000 01f4 000000 f5 5555") << 5.0;
    QTest::newRow("tf03") << int(Tf03) << hex("5959 2c01 00000000 df") << 3.0;
    QTest::newRow("ver2") << int(Ver2) << hex("aa55 7b00 0102030405060708090a0b0c0d0e0f10 ec25") << double(12.3f);
}

// Every split point of a frame: the first part yields nothing and is kept whole,
// the completed frame then decodes.
void TestHeightDecoders::cutOffFrameCompletesWithNextBytes()
{
    QFETCH(int, decoder);
    QFETCH(QByteArray, frame);
    QFETCH(double, height);

    // Puts the five decoders behind one signature; validity and record are discarded because only
    // the result, height and buffer are checked, and Tf03 takes the default branch.
    const auto decode = [decoder](QByteArray &buffer, double *value) {
        quint8 valid = 0;
        ChecksumRecord record;
        switch (decoder) {
        case Klv:
            return decodeKlvHeight(buffer, value, &valid, &record);
        case Fortyeight:
            return decode48Height(buffer, value);
        case Nra24:
            return decodeNra24Height(buffer, value, &record);
        case Ver2:
            return decodeVer2Height(buffer, value, &record);
        default:
            return decodeTf03Height(buffer, value, &record);
        }
    };
    // Every cut from one byte to all but the last, e.g. for the three-byte 48 frame the splits 48
    // | 10 02 and 48 10 | 02.
    for (int split = 1; split < frame.size(); ++split) {
        // The leading 7f puts the frame away from the buffer's start, so a byte before a waiting
        // frame must survive too.
        QByteArray buffer = hex("7f") + frame.left(split);
        double value = -1.0;
        QCOMPARE(decode(buffer, &value), 1);
        // The partial frame must stay byte for byte; otherwise appending the rest could not
        // complete it.
        QCOMPARE(buffer, hex("7f") + frame.left(split));
        buffer += frame.mid(split);
        QCOMPARE(decode(buffer, &value), 0);
        QCOMPARE(value, height);
        // Only the frame is consumed; the 7f survives both calls.
        QCOMPARE(buffer, hex("7f"));
    }
}

QTEST_GUILESS_MAIN(TestHeightDecoders)
#include "tst_heightdecoders.moc"
