/*
 * Tests the startup helpers. logMessageHandler should write timestamped lines to ./debug.txt in
 * the working directory. setFileLogEnabled(false) should leave debug.txt alone and print only
 * warnings and errors to stderr. buildStamp should turn a textual build date and time into ISO
 * form, and windowHeightForScreen should size the window from the screen height. init deletes
 * ./debug.txt before every row, so logLines sees only what that row wrote.
 */
#include "logmessagehandler.h"
#include "windowrules.h"

#include <QFile>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QtTest>

#include <cstdio>
#include <functional>
#include <unistd.h>

class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void logLine_data();
    void logLine();
    void logAppendsAndNeverTruncates();
    void withTheLogOffStderrGetsWarningsAndErrors_data();
    void withTheLogOffStderrGetsWarningsAndErrors();
    void buildStamp_data();
    void buildStamp();
    void windowHeight_data();
    void windowHeight();
};

// This reads the log as text and drops empty lines. A missing file gives an empty list, which the
// stderr test treats as "nothing logged".
static QStringList logLines()
{
    QFile file(QStringLiteral("./debug.txt"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void TestStartup::init()
{
    QFile::remove(QStringLiteral("./debug.txt"));
}

void TestStartup::logLine_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("expected");
    QTest::newRow("debug") << int(QtDebugMsg) << "Debug: COM Read: 10";
    QTest::newRow("warning") << int(QtWarningMsg) << "Warning: COM Read: 10";
    QTest::newRow("critical") << int(QtCriticalMsg) << "Critical: COM Read: 10";
    QTest::newRow("fatal") << int(QtFatalMsg) << "Fatal: COM Read: 10";
    QTest::newRow("info") << int(QtInfoMsg) << "Info: COM Read: 10";
    // An out-of-range type still writes one line, but nothing follows the timestamp and its space:
    // neither a label nor the message.
    QTest::newRow("type 5 out of range") << 5 << "";
    QTest::newRow("type -1 out of range") << -1 << "";
}

void TestStartup::logLine()
{
    QFETCH(int, type);
    QFETCH(QString, expected);
    logMessageHandler(QtMsgType(type), QMessageLogContext(), QStringLiteral("COM Read: 10"));
    const QStringList lines = logLines();
    QCOMPARE(lines.size(), 1);
    // The pattern requires two-digit hours, minutes and seconds, three-digit milliseconds and one
    // space, with the rest captured.
    const QRegularExpression shape(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d (.*)$"));
    const QRegularExpressionMatch match = shape.match(lines.first());
    QVERIFY2(match.hasMatch(), qPrintable(lines.first()));
    QCOMPARE(match.captured(1), expected);
}

void TestStartup::logAppendsAndNeverTruncates()
{
    // Two calls in one row must leave both lines in order. This shows that the file is appended
    // to, not rewritten per message.
    logMessageHandler(QtDebugMsg, QMessageLogContext(), QStringLiteral("first"));
    logMessageHandler(QtInfoMsg, QMessageLogContext(), QStringLiteral("second"));
    const QStringList lines = logLines();
    QCOMPARE(lines.size(), 2);
    QVERIFY(lines.at(0).endsWith(QLatin1String(" Debug: first")));
    QVERIFY(lines.at(1).endsWith(QLatin1String(" Info: second")));
}

namespace {
// This category's debug output is switched on by a filter rule in the stderr test.
Q_LOGGING_CATEGORY(lcTest, "velmoro.test")

// What reaches stderr while write runs.
QByteArray stderrOf(const std::function<void()> &write)
{
    // A temporary file stands in for stderr. If it cannot be opened, the returned text matches no
    // expected row, so the check fails visibly.
    QTemporaryFile file;
    if (!file.open())
        return "cannot capture stderr";
    // C stdio is flushed before redirecting and again before restoring, so buffered output lands
    // on the descriptor that was current when it was written.
    std::fflush(stderr);
    // A duplicate of the real stderr is kept so it can be put back on descriptor 2 afterwards and
    // then closed.
    const int saved = ::dup(STDERR_FILENO);
    ::dup2(file.handle(), STDERR_FILENO);
    write();
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    // Writing left the file position at the end, so it must be rewound before reading.
    file.seek(0);
    return file.readAll();
}
} // namespace

void TestStartup::withTheLogOffStderrGetsWarningsAndErrors_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("printed");
    QTest::newRow("debug: a request dump") << int(QtDebugMsg) << QByteArray();
    QTest::newRow("info: a report") << int(QtInfoMsg) << QByteArray();
    // The plain message prints bare and the categorized one gets a "velmoro.test: " prefix. The
    // debug and info rows expect nothing at all.
    QTest::newRow("warning") << int(QtWarningMsg) << QByteArray("COM Write: 4b 4c\nvelmoro.test: COM Write: 4b 4c\n");
    QTest::newRow("critical") << int(QtCriticalMsg) << QByteArray("COM Write: 4b 4c\nvelmoro.test: COM Write: 4b 4c\n");
}

// Qt's own format, with the category where a message has one.
void TestStartup::withTheLogOffStderrGetsWarningsAndErrors()
{
    QFETCH(int, type);
    // With the file log off, nothing may reach debug.txt; the last check confirms that.
    setFileLogEnabled(false);
    // Debug is enabled for the category, so a silent debug row comes from the handler and not from
    // the category being off.
    QLoggingCategory::setFilterRules(QStringLiteral("velmoro.test.debug=true"));
    const QByteArray printed = stderrOf([type] {
        const char *text = "COM Write: 4b 4c";
        switch (QtMsgType(type)) {
        case QtDebugMsg: qDebug("%s", text); qCDebug(lcTest, "%s", text); break;
        case QtInfoMsg: qInfo("%s", text); qCInfo(lcTest, "%s", text); break;
        case QtWarningMsg: qWarning("%s", text); qCWarning(lcTest, "%s", text); break;
        default: qCritical("%s", text); qCCritical(lcTest, "%s", text); break;
        }
    });
    // The filter rules are cleared and Qt's default handler restored before any comparison, so a
    // failing row cannot leave them set for the rows after it.
    QLoggingCategory::setFilterRules(QString());
    qInstallMessageHandler(nullptr);
    QTEST(printed, "printed");
    QVERIFY(logLines().isEmpty());
}

void TestStartup::buildStamp_data()
{
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("expected");
    // A space-padded one-digit day becomes a zero-padded one, and the month name becomes its
    // number.
    QTest::newRow("one-digit day") << "Mar  5 2026" << "09:15:02" << "2026-03-05 09:15:02";
    QTest::newRow("two-digit day") << "Dec 13 2026" << "23:59:59" << "2026-12-13 23:59:59";
    QTest::newRow("first of january") << "Jan  1 2027" << "00:00:00" << "2027-01-01 00:00:00";
    // Text that cannot be read gives an empty stamp rather than a partial one.
    QTest::newRow("unreadable") << "??? ?? ????" << "??:??:??" << "";
}

void TestStartup::buildStamp()
{
    QFETCH(QString, date);
    QFETCH(QString, time);
    QFETCH(QString, expected);
    QCOMPARE(::buildStamp(date, time), expected);
}

void TestStartup::windowHeight_data()
{
    QTest::addColumn<int>("screenHeight");
    QTest::addColumn<int>("expected");
    // The rows take 80% of the screen height, drop the fraction and cap the result at the first
    // argument. For example, 1249 × 0.8 = 999.2 becomes 999, 1440 × 0.8 = 1152 is capped at 1000,
    // and 768 × 0.8 = 614.4 becomes 614.
    QTest::newRow("1080 screen") << 1080 << 864;
    QTest::newRow("1440 screen") << 1440 << 1000;
    QTest::newRow("1250 screen, exactly 1000") << 1250 << 1000;
    QTest::newRow("1251 screen") << 1251 << 1000;
    QTest::newRow("1249 screen truncates") << 1249 << 999;
    QTest::newRow("768 screen") << 768 << 614;
}

void TestStartup::windowHeight()
{
    QFETCH(int, screenHeight);
    QFETCH(int, expected);
    QCOMPARE(windowHeightForScreen(1000, screenHeight), expected);
}

QTEST_APPLESS_MAIN(TestStartup)
#include "tst_startup.moc"
