/*
 * Qt Test cases for Recorder and the HeightCsv row format, run in the current directory where
 * recordings are written. Most tests start a recording at a set clock time, feed heights per
 * channel or raw echo frames, stop it, and read back the files whose names carry that time: a text
 * file and a CSV table per height channel, and a hex text file per echo channel. init() deletes
 * earlier recordings before every test, so each test reads only its own output. Other cases cover
 * the flush timer, a restart within the same second, recording calls made outside a recording, and
 * the per-file line counts with their signal.
 */
#include "heightcsv.h"
#include "recorder.h"

#include <QDir>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

namespace {

// An empty array stands for a file that is missing or cannot be opened, so a comparison against a
// file that was never created fails visibly.
QByteArray contents(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Only names the files: 14:05:09 becomes the suffix ".14.05.09". The table's time column is the
// wall clock, not this value.
const QTime kStart(14, 5, 9);

} // namespace

class tst_Recorder : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void csvRow_data();
    void csvRow();
    void heightsGoToTextAndTablePerChannel();
    void tableTimesAreMonotonic();
    void linesReachTheDiskWhileTheFileStaysOpen();
    void restartInTheSameSecondContinuesWithoutSecondHeader();
    void echoFramesAsHexLines();
    void nothingIsWrittenWithoutARecording();
    void countsTheLinesOfEachRecording();
};

// Runs before every test. Recordings started in the same second continue an existing file, so a
// leftover file from an earlier run would add lines to the next read.
void tst_Recorder::init()
{
    const QStringList recordings = QDir::current().entryList({QStringLiteral("Height*"), QStringLiteral("Wave*")});
    for (const QString &name : recordings)
        QFile::remove(name);
}

void tst_Recorder::csvRow_data()
{
    QTest::addColumn<QDateTime>("time");
    QTest::addColumn<qint64>("elapsedMs");
    QTest::addColumn<double>("height");
    // Rows pass -1 here and csvRow() turns it into std::nullopt; the same sentinel is used for
    // device.
    QTest::addColumn<int>("validity"); // -1: the protocol has none
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("device"); // -1: off the TCP server
    QTest::addColumn<QByteArray>("expected");

    // An offset of 3600 s is rendered as "+01:00", and the 7 ms as ".007".
    const QDateTime utcPlusOne(QDate(2026, 3, 5), QTime(14, 5, 9, 7), Qt::OffsetFromUTC, 3600);
    // 12.3456 is rounded to three decimals, giving 12.346. With no device the last field stays
    // empty, so the row ends in "1,".
    QTest::newRow("KLV with validity") << utcPlusOne << qint64(1234) << 12.3456 << 1 << 1 << -1
                                       << QByteArray("2026-03-05T14:05:09.007+01:00,1.234,12.346,1,1,\n");
    // Without validity that field is empty (",,"), and elapsed 0 ms becomes "0.000".
    QTest::newRow("no validity, channel 2") << utcPlusOne << qint64(0) << 3.25 << -1 << 2 << 7
                                            << QByteArray("2026-03-05T14:05:09.007+01:00,0.000,3.250,,2,7\n");
    QTest::newRow("elapsed 999 ms") << utcPlusOne << qint64(999) << 0.0 << -1 << 1 << 0
                                    << QByteArray("2026-03-05T14:05:09.007+01:00,0.999,0.000,,1,0\n");
    // 3600005 ms is printed as seconds with three decimals: 3600.005.
    QTest::newRow("elapsed 1 h 5 ms") << utcPlusOne << qint64(3600005) << 195.31 << 0 << 1 << -1
                                      << QByteArray("2026-03-05T14:05:09.007+01:00,3600.005,195.310,0,1,\n");
    // A UTC time is written with "Z" instead of a numeric offset.
    const QDateTime utc(QDate(2026, 3, 5), QTime(14, 5, 9, 7), Qt::UTC);
    QTest::newRow("utc") << utc << qint64(10) << 1.0 << -1 << 1 << -1
                         << QByteArray("2026-03-05T14:05:09.007Z,0.010,1.000,,1,\n");
}

void tst_Recorder::csvRow()
{
    QFETCH(QDateTime, time);
    QFETCH(qint64, elapsedMs);
    QFETCH(double, height);
    QFETCH(int, validity);
    QFETCH(int, channel);
    QFETCH(int, device);
    QFETCH(QByteArray, expected);
    // Maps the -1 sentinel to std::nullopt, because the data table cannot hold an optional.
    const std::optional<int> maybeValidity = validity < 0 ? std::nullopt : std::optional<int>(validity);
    const std::optional<int> maybeDevice = device < 0 ? std::nullopt : std::optional<int>(device);
    QCOMPARE(HeightCsv::row(time, elapsedMs, height, maybeValidity, channel, maybeDevice), expected);
}

void tst_Recorder::heightsGoToTextAndTablePerChannel()
{
    {
        // The scope destroys the recorder before the files are read.
        Recorder recorder;
        recorder.startHeights(kStart);
        recorder.recordHeight(1, 12.3456, 1, std::nullopt);
        recorder.recordHeight(2, 3.25, std::nullopt, 4);
        recorder.recordHeight(1, 0.0, 0, std::nullopt);
        recorder.stopHeights();
    }
    // Channel 1 has no number in its file name; channel 2 gets "Height2". Each file holds only its
    // own channel's heights, one per line with three decimals.
    QCOMPARE(contents(QStringLiteral("Height.14.05.09.txt")), QByteArray("12.346\n0.000\n"));
    QCOMPARE(contents(QStringLiteral("Height2.14.05.09.txt")), QByteArray("3.250\n"));

    const QList<QByteArray> table = contents(QStringLiteral("Height.14.05.09.csv")).split('\n');
    // The header comes first, then the two channel 1 rows, then the empty text that split() yields
    // after the last newline.
    QCOMPARE(table.size(), 4); // header, two rows, the empty text after the last line end
    QCOMPARE(table.at(0), QByteArray("local_time,elapsed_s,height_m,validity,channel,device"));
    const QRegularExpression row(QStringLiteral(
        "^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}(Z|[+-]\\d\\d:\\d\\d),\\d+\\.\\d{3},([0-9.]+),(\\d*),(\\d),$"));
    const QRegularExpressionMatch first = row.match(QString::fromLatin1(table.at(1)));
    QVERIFY2(first.hasMatch(), table.at(1).constData());
    QCOMPARE(first.captured(2), QStringLiteral("12.346"));
    QCOMPARE(first.captured(3), QStringLiteral("1"));
    QCOMPARE(first.captured(4), QStringLiteral("1"));
    // Validity 0 is written as "0", not left empty as a missing validity is.
    QVERIFY(table.at(2).endsWith(",0.000,0,1,"));

    const QList<QByteArray> table2 = contents(QStringLiteral("Height2.14.05.09.csv")).split('\n');
    QCOMPARE(table2.size(), 3);
    // Channel 2 has no validity but does have device 4, so the row ends ",,2,4".
    QVERIFY(table2.at(1).endsWith(",3.250,,2,4"));
}

void tst_Recorder::tableTimesAreMonotonic()
{
    Recorder recorder;
    recorder.startHeights(kStart);
    QElapsedTimer waited;
    waited.start();
    recorder.recordHeight(1, 1.0, std::nullopt, std::nullopt);
    // QTRY_VERIFY keeps the event loop turning until at least 30 ms have passed between the two
    // heights.
    QTRY_VERIFY(waited.elapsed() >= 30);
    recorder.recordHeight(1, 2.0, std::nullopt, std::nullopt);
    recorder.stopHeights();

    const QList<QByteArray> table = contents(QStringLiteral("Height.14.05.09.csv")).split('\n');
    QCOMPARE(table.size(), 4);
    const double first = table.at(1).split(',').at(1).toDouble();
    const double second = table.at(2).split(',').at(1).toDouble();
    // Elapsed time counts from startHeights(), so the first row comes well under 30 ms after it.
    QVERIFY(first < 0.03);
    QVERIFY2(second - first >= 0.03, table.at(2).constData());
    const QDateTime firstTime = QDateTime::fromString(QString::fromLatin1(table.at(1).split(',').at(0)), Qt::ISODateWithMs);
    const QDateTime secondTime = QDateTime::fromString(QString::fromLatin1(table.at(2).split(',').at(0)), Qt::ISODateWithMs);
    QVERIFY(firstTime.isValid());
    // The first column is the current local time, not kStart, so it must lie within a minute of
    // now.
    QVERIFY(qAbs(firstTime.msecsTo(QDateTime::currentDateTime())) < 60000);
    QVERIFY(firstTime.msecsTo(secondTime) >= 30);
}

void tst_Recorder::linesReachTheDiskWhileTheFileStaysOpen()
{
    Recorder recorder;
    // The timer is found by its object name. No recording is open yet, so it must be idle.
    QTimer *flushTimer = recorder.findChild<QTimer *>(QStringLiteral("flushTimer"));
    QVERIFY(flushTimer);
    QVERIFY(!flushTimer->isActive());

    recorder.startHeights(kStart);
    recorder.startEchoes(kStart);
    recorder.recordHeight(1, 5.0, std::nullopt, std::nullopt);
    recorder.recordEcho(2, QByteArray::fromHex("4b4c0c"));
    // Recording a line into an open file starts the timer.
    QVERIFY(flushTimer->isActive());
    QVERIFY(flushTimer->interval() <= 200);
    // QTRY_COMPARE polls while the file is still open, so these lines reach the disk through the
    // timer's flush, not through a close.
    QTRY_COMPARE(contents(QStringLiteral("Height.14.05.09.txt")), QByteArray("5.000\n"));
    QTRY_COMPARE(contents(QStringLiteral("Wave2.14.05.09.txt")), QByteArray("4b 4c 0c\n"));

    // Once every file is closed the timer rests.
    recorder.stopHeights();
    recorder.stopEchoes();
    // After both recordings are stopped, flushing leaves the timer inactive.
    recorder.flush();
    QVERIFY(!flushTimer->isActive());
}

void tst_Recorder::restartInTheSameSecondContinuesWithoutSecondHeader()
{
    Recorder recorder;
    recorder.startHeights(kStart);
    recorder.recordHeight(1, 1.0, std::nullopt, std::nullopt);
    // Starting again with the same time reuses the same file names and appends to them.
    recorder.startHeights(kStart);
    recorder.recordHeight(1, 2.0, std::nullopt, std::nullopt);
    recorder.stopHeights();

    QCOMPARE(contents(QStringLiteral("Height.14.05.09.txt")), QByteArray("1.000\n2.000\n"));
    const QByteArray table = contents(QStringLiteral("Height.14.05.09.csv"));
    QCOMPARE(table.count("local_time"), 1);
    // One header and two rows give exactly three newlines.
    QCOMPARE(table.count('\n'), 3);
}

void tst_Recorder::echoFramesAsHexLines()
{
    QByteArray frame = QByteArray::fromHex("4b4c0c0904");
    // Five leading bytes plus 1028 filler bytes make a 1033-byte frame, written as one line of
    // space-separated hex.
    frame += QByteArray(1028, '\xab');
    {
        Recorder recorder;
        recorder.startEchoes(QTime(9, 3, 7));
        recorder.recordEcho(1, frame);
        recorder.recordEcho(1, frame);
    } // the destructor flushes and closes
    const QByteArray line = frame.toHex(' ') + '\n';
    QCOMPARE(contents(QStringLiteral("Wave.09.03.07.txt")), line + line);
    // Only channel 1 received frames, so no channel 2 file may appear.
    QVERIFY(!QFile::exists(QStringLiteral("Wave2.09.03.07.txt")));
}

void tst_Recorder::nothingIsWrittenWithoutARecording()
{
    Recorder recorder;
    // Both calls come before any recording and must create nothing.
    recorder.recordHeight(1, 1.0, std::nullopt, std::nullopt);
    recorder.recordEcho(1, QByteArray("\x01", 1));
    recorder.startHeights(kStart);
    // A start followed by a stop with no lines in between must still leave no file behind.
    recorder.stopHeights();
    // A height after the stop is also dropped.
    recorder.recordHeight(1, 1.0, std::nullopt, std::nullopt);
    recorder.flush();
    QCOMPARE(QDir::current().entryList({QStringLiteral("Height*"), QStringLiteral("Wave*")}), QStringList());
}

// What the form shows while it records: the lines per file, told at most once
// per flush and only when there are new ones.
void tst_Recorder::countsTheLinesOfEachRecording()
{
    Recorder recorder;
    // QSignalSpy records every linesWritten emission.
    QSignalSpy written(&recorder, &Recorder::linesWritten);
    recorder.startHeights(kStart);
    recorder.startEchoes(kStart);
    recorder.recordHeight(1, 1.0, std::nullopt, std::nullopt);
    recorder.recordHeight(1, 2.0, 1, std::nullopt);
    recorder.recordHeight(2, 3.0, std::nullopt, std::nullopt);
    recorder.recordEcho(1, QByteArray::fromHex("4b4c0c"));
    QCOMPARE(recorder.heightLineCount(1), 2);
    QCOMPARE(recorder.heightLineCount(2), 1);
    QCOMPARE(recorder.echoLineCount(1), 1);
    QCOMPARE(recorder.echoLineCount(2), 0);
    // The counts already include the new lines, but the signal waits for a flush.
    QVERIFY(written.isEmpty());

    recorder.flush();
    QCOMPARE(written.size(), 1);
    recorder.flush();
    // A second flush with no new lines must not emit again.
    QCOMPARE(written.size(), 1);

    // A new recording counts from zero; a stopped one has nothing.
    recorder.startHeights(kStart.addSecs(1));
    // Restarting heights resets only the height counts; the echo recording keeps its one line.
    QCOMPARE(recorder.heightLineCount(1), 0);
    QCOMPARE(recorder.echoLineCount(1), 1);
    recorder.stopEchoes();
    QCOMPARE(recorder.echoLineCount(1), 0);
}

QTEST_MAIN(tst_Recorder)
#include "tst_recorder.moc"
