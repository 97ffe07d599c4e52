/*
 * Tests RollingFile, which holds appended bytes in memory and writes them to its file on a timer,
 * on flush and on close, keeping one older generation under a rolled path once an append would
 * pass the size limit. init gives every test function and every data row a fresh temporary
 * directory, so no file carries over between rows. contents reads a file back whole. The roll-over
 * rows trace the expected bytes from the limit and the append sizes.
 */
#include "rollingfile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

// The kept-open log and record files: byte-identical contents, written out by
// the flush timer and at close, one older generation at the size limit.
class TestRollingFile : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void rolledPath_data();
    void rolledPath();
    void keepsBytesUntilTheFlushTimer();
    void closeWritesOutAndNextAppendReopens();
    void rollsOverAtTheLimit_data();
    void rollsOverAtTheLimit();
    void appendFromAnotherThread();

private:
    QString filePath(const QString &name) const { return dir->filePath(name); }
    QByteArray contents(const QString &name) const;

    // Replaced in init before each row; QTemporaryDir cannot be copied or reassigned, and
    // destroying the old one removes its directory along with the files left in it.
    std::unique_ptr<QTemporaryDir> dir;
};

QByteArray TestRollingFile::contents(const QString &name) const
{
    QFile file(filePath(name));
    // The sentinel lets a row say that no file exists. No row expects these bytes as real
    // contents, so the sentinel cannot be confused with them.
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return file.readAll();
}

void TestRollingFile::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
}

void TestRollingFile::rolledPath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("rolled");
    // ".1" goes before the last suffix, or at the end when the name has no suffix.
    QTest::newRow("debug log") << "./debug.txt" << "./debug.1.txt";
    QTest::newRow("checksum records") << "./checksum.txt" << "./checksum.1.txt";
    QTest::newRow("no suffix") << "/tmp/log" << "/tmp/log.1";
}

void TestRollingFile::rolledPath()
{
    QFETCH(QString, path);
    QFETCH(QString, rolled);
    QCOMPARE(RollingFile(path).rolledPath(), rolled);
}

void TestRollingFile::keepsBytesUntilTheFlushTimer()
{
    RollingFile file(filePath(QStringLiteral("debug.txt")));
    const QByteArray line("09:15:02.417 Debug: COM Read: 10\n");
    file.append(line);
    QVERIFY(file.isOpen());
    // The file is already open, but nothing has reached the disk yet, because the bytes wait for
    // the flush timer.
    QCOMPARE(contents(QStringLiteral("debug.txt")), QByteArray());
    // QTRY_COMPARE polls while spinning the event loop, which lets the flush timer fire and write
    // the line out.
    QTRY_COMPARE(contents(QStringLiteral("debug.txt")), line);
    // A multi-byte UTF-8 character and a CRLF check that bytes are written exactly as given, not
    // as text.
    file.append("\xe4\xb8\xad\r\n");
    file.flush();
    QCOMPARE(contents(QStringLiteral("debug.txt")), line + "\xe4\xb8\xad\r\n");
}

void TestRollingFile::closeWritesOutAndNextAppendReopens()
{
    RollingFile file(filePath(QStringLiteral("checksum.txt")));
    file.append("first\n");
    // close writes out what is held and closes the file, without waiting for the timer.
    file.close();
    QVERIFY(!file.isOpen());
    QCOMPARE(contents(QStringLiteral("checksum.txt")), QByteArray("first\n"));
    // The next append reopens the file in append mode, so "first\n" is kept and not truncated.
    file.append("second\n");
    file.close();
    QCOMPARE(contents(QStringLiteral("checksum.txt")), QByteArray("first\nsecond\n"));
}

void TestRollingFile::rollsOverAtTheLimit_data()
{
    QTest::addColumn<int>("limit");
    QTest::addColumn<QByteArray>("existing");
    QTest::addColumn<QByteArrayList>("appends");
    QTest::addColumn<QByteArray>("current");
    QTest::addColumn<QByteArray>("rolled"); // "<missing>" when nothing rolled over
    // 5 + 5 = 10 bytes meets the limit without passing it, so nothing rolls over.
    QTest::newRow("fills the limit exactly") << 10 << QByteArray() << QByteArrayList{ "12345", "67890" }
                                             << QByteArray("1234567890") << QByteArray("<missing>");
    // 5 + 6 = 11 > 10, so "12345" moves to debug.1.txt and "678901" starts a new file.
    QTest::newRow("one byte over the limit") << 10 << QByteArray() << QByteArrayList{ "12345", "678901" }
                                             << QByteArray("678901") << QByteArray("12345");
    // With a limit of 6: 4 + 4 = 8 rolls "aaaa" out, then 4 + 4 = 8 rolls "bbbb" out, overwriting
    // "aaaa". Only one older generation is kept.
    QTest::newRow("second roll-over replaces the older file")
        << 6 << QByteArray() << QByteArrayList{ "aaaa", "bbbb", "cccc" } << QByteArray("cccc") << QByteArray("bbbb");
    // 2 + 6 = 8 > 4 rolls "ab" out. The 6-byte append is never split, so the new file starts
    // already over the limit.
    QTest::newRow("append larger than the limit") << 4 << QByteArray() << QByteArrayList{ "ab", "cdefgh" }
                                                  << QByteArray("cdefgh") << QByteArray("ab");
    // An empty file has nothing to roll out, so an oversized first append just goes into the
    // current file.
    QTest::newRow("first append larger than the limit") << 4 << QByteArray() << QByteArrayList{ "cdefgh" }
                                                        << QByteArray("cdefgh") << QByteArray("<missing>");
    // The 8 bytes already on disk count toward the limit: 8 + 3 = 11 > 10, so they roll out.
    QTest::newRow("file from an earlier run counts") << 10 << QByteArray("xxxxxxxx") << QByteArrayList{ "yyy" }
                                                     << QByteArray("yyy") << QByteArray("xxxxxxxx");
    // 7 + 3 = 10 still fits, so the append joins the old bytes.
    QTest::newRow("file from an earlier run with room") << 10 << QByteArray("xxxxxxx") << QByteArrayList{ "yyy" }
                                                        << QByteArray("xxxxxxxyyy") << QByteArray("<missing>");
}

void TestRollingFile::rollsOverAtTheLimit()
{
    QFETCH(int, limit);
    QFETCH(QByteArray, existing);
    QFETCH(QByteArrayList, appends);
    QFETCH(QByteArray, current);
    QFETCH(QByteArray, rolled);
    // The earlier file is written and closed before RollingFile is built, so its size is on disk
    // when the first append arrives.
    if (!existing.isEmpty()) {
        QFile earlier(filePath(QStringLiteral("debug.txt")));
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write(existing);
    }
    RollingFile file(filePath(QStringLiteral("debug.txt")), limit);
    for (const QByteArray &bytes : appends)
        file.append(bytes);
    // flush makes the bytes readable at once, so the row does not depend on the timer.
    file.flush();
    QCOMPARE(contents(QStringLiteral("debug.txt")), current);
    QCOMPARE(contents(QStringLiteral("debug.1.txt")), rolled);
}

void TestRollingFile::appendFromAnotherThread()
{
    RollingFile file(filePath(QStringLiteral("debug.txt")));
    // append is called only from a thread that runs no event loop. The timer that writes the bytes
    // out therefore has to live outside that thread.
    std::unique_ptr<QThread> writer(QThread::create([&file] {
        for (int line = 0; line < 100; ++line)
            file.append(QByteArray::number(line) + '\n');
    }));
    writer->start();
    QVERIFY(writer->wait(5000));
    QByteArray expected;
    for (int line = 0; line < 100; ++line)
        expected += QByteArray::number(line) + '\n';
    // Nobody flushes here: the timer, started for the other thread, does.
    QTRY_COMPARE(contents(QStringLiteral("debug.txt")), expected);
}

// The GUI-less main still creates a QCoreApplication, which the flush timer needs.
QTEST_GUILESS_MAIN(TestRollingFile)
#include "tst_rollingfile.moc"
