/*
 * Exercises the serial page's radar search from start to finish. Simulator processes on
 * pseudo-terminals answer only at their configured rate, extra pty pairs give silent ports, and a
 * device path that does not exist gives a port that cannot open. Each case builds a page that
 * lists just its own ports, clicks the find button and waits for isSearching to drop. It then
 * checks the result label, the button states and any radarOfOtherFamilyFound emission, and
 * confirms that every probed port was closed again. openCount reads /proc/self/fd, so the checks
 * on closed ports depend on Linux.
 */
#include "comform.h"
#include "ptypair.h"
#include "radarsimprocess.h"
#include "ui_comform.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// How many descriptors of this process point at the port: the test's own pty
// end counts, a port the page still probes adds one.
int openCount(const QString &path)
{
    // canonicalFilePath resolves symlinks, so the path compares equal to the link targets the
    // kernel reports for each descriptor.
    const QString target = QFileInfo(path).canonicalFilePath();
    int count = 0;
    // QDir::System is needed because pty devices are character devices, which QDir::Files alone
    // would not list.
    const QFileInfoList fds = QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::Files | QDir::System);
    for (const QFileInfo &fd : fds) {
        if (fd.symLinkTarget() == target)
            ++count;
    }
    return count;
}

std::unique_ptr<RadarSimProcess> startSimulator(const char *family, const char *baud)
{
    auto simulator = std::make_unique<RadarSimProcess>(QStringList{ QStringLiteral("--family"), QLatin1String(family),
                                                                    QStringLiteral("--baud"), QLatin1String(baud),
                                                                    QStringLiteral("--strict-baud") });
    // A failed start only logs a warning; callers detect it through isRunning.
    if (!simulator->start())
        qWarning("%s", qPrintable(simulator->errorString()));
    // The simulator is handed to the caller and lives as long as the returned pointer.
    return simulator;
}

// A serial page of a form of the family, listing only these ports.
std::unique_ptr<ComForm> searchPage(RadarFamily family, const QStringList &ports)
{
    auto page = std::make_unique<ComForm>();
    page->setBaudList(RadarFamilies::uartBaudRateTexts(family));
    page->setSearchFamily(family);
    // The combo box is cleared before the ports are added, so the search walks only the paths
    // given and never the machine's real serial ports.
    page->ui->comboBoxComPortNum->clear();
    page->ui->comboBoxComPortNum->addItems(ports);
    return page;
}

} // namespace

// RadarFamily is registered as a metatype so it can serve as a QTest data column and be read back
// from the QVariant arguments that QSignalSpy records.
Q_DECLARE_METATYPE(RadarFamily)

// 查找雷达 on the serial page, against simulators on ptys that answer only at
// their own rate, and ports with nothing behind them.
class TestComFormSearch : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void findsPortRateAndFamily_data();
    void findsPortRateAndFamily();
    void nothingFoundLeavesPortsClosed();
    void cancelStopsAtOnce_data();
    void cancelStopsAtOnce();
    void openPortIsNotProbed();
};

void TestComFormSearch::init()
{
    // The settings store under these names is wiped before each test, so nothing one test leaves
    // there can influence the next.
    QSettings(QStringLiteral("KLV"), QStringLiteral("Velmoro")).clear();
}

// found is the text after "@ port" in the result label, and otherFamily marks rows where the
// radar's family differs from the page's family.
void TestComFormSearch::findsPortRateAndFamily_data()
{
    QTest::addColumn<RadarFamily>("pageFamily");
    QTest::addColumn<QByteArray>("radarFamily");
    QTest::addColumn<QByteArray>("radarBaud");
    QTest::addColumn<bool>("otherFamily");
    QTest::addColumn<QString>("found");
    QTest::newRow("24G page, 24G radar at 9600") << RadarFamily::Radar24g << QByteArray("24G") << QByteArray("9600")
                                                 << false << QStringLiteral("9600 (24G KV-RT02, 2.1.0.5)");
    QTest::newRow("1000M page, 1000M radar at 921600")
        << RadarFamily::Radar1000m << QByteArray("1000M") << QByteArray("921600") << false
        << QStringLiteral("921600 (1000M 5 - HX500, 1.4.2)");
    QTest::newRow("24G page, 77G radar at 57600") << RadarFamily::Radar24g << QByteArray("77G") << QByteArray("57600")
                                                  << true << QStringLiteral("57600 (77G KV-RD01K, 3.0.1.2)");
    QTest::newRow("77G page, 1000M radar at 3000000")
        << RadarFamily::Radar77g << QByteArray("1000M") << QByteArray("3000000") << true
        << QStringLiteral("3000000 (1000M 5 - HX500, 1.4.2)");
}

void TestComFormSearch::findsPortRateAndFamily()
{
    QFETCH(RadarFamily, pageFamily);
    QFETCH(QByteArray, radarFamily);
    QFETCH(QByteArray, radarBaud);
    QFETCH(bool, otherFamily);
    QFETCH(QString, found);
    const auto radar = startSimulator(radarFamily.constData(), radarBaud.constData());
    QVERIFY(radar->isRunning());
    PtyPair empty;
    QVERIFY(empty.isValid());
    // The silent port is listed first, so the search has to pass over it before it reaches the
    // radar.
    auto page = searchPage(pageFamily, { empty.slavePath(), radar->ptyPath() });
    QSignalSpy other(page.get(), &ComForm::radarOfOtherFamilyFound);

    page->ui->pushButtonFindRadar->click();
    QVERIFY(page->isSearching());
    QCOMPARE(page->ui->pushButtonFindRadar->text(), QStringLiteral("取消"));
    QVERIFY(!page->ui->pushButtonComPotConnect->isEnabled());
    // The timeout is long because the search tries several rates on each port before it finishes.
    QTRY_VERIFY_WITH_TIMEOUT(!page->isSearching(), 30000);

    const QString summary = QStringLiteral("找到雷达: %1 @ %2").arg(radar->ptyPath(), found);
    QCOMPARE(page->ui->labelFindRadar->text(), summary);
    QCOMPARE(page->ui->pushButtonFindRadar->text(), QStringLiteral("查找雷达"));
    QVERIFY(page->ui->pushButtonComPotConnect->isEnabled());
    if (otherFamily) {
        // The other family's form takes the port and rate; this page keeps its choice.
        QCOMPARE(other.count(), 1);
        // The signal carries the family, the port path, the rate as an integer and the same
        // summary the label shows.
        QCOMPARE(other.at(0).at(0).value<RadarFamily>(), *RadarFamilies::named(QString::fromLatin1(radarFamily)));
        QCOMPARE(other.at(0).at(1).toString(), radar->ptyPath());
        QCOMPARE(other.at(0).at(2).toInt(), radarBaud.toInt());
        QCOMPARE(other.at(0).at(3).toString(), summary);
    } else {
        QCOMPARE(other.count(), 0);
        QCOMPARE(page->ui->comboBoxComPortNum->currentText(), radar->ptyPath());
        QCOMPARE(page->ui->comboBoxComPortBaud->currentText(), QString::fromLatin1(radarBaud));
    }
    // Neither the radar's port nor the empty one stays open.
    QTRY_COMPARE(openCount(empty.slavePath()), 1);
    QTRY_COMPARE(openCount(radar->ptyPath()), 0);
    // A found radar is reported but not connected, so the page's own serial port stays closed.
    QVERIFY(!page->serialPort.isOpen());
}

void TestComFormSearch::nothingFoundLeavesPortsClosed()
{
    PtyPair empty;
    QVERIFY(empty.isValid());
    // A path with no device behind it, so opening it fails rather than timing out.
    const QString missing = QStringLiteral("/dev/velmoro-no-such-port");
    auto page = searchPage(RadarFamily::Radar24g, { empty.slavePath(), missing });
    QSignalSpy reports(page.get(), &ComForm::reportMessage);
    page->ui->pushButtonFindRadar->click();
    QTRY_VERIFY_WITH_TIMEOUT(!page->isSearching(), 30000);
    // Both ports at each of the eleven rates of the 24G search.
    QCOMPARE(page->ui->progressBarFindRadar->maximum(), 22);
    QCOMPARE(page->ui->progressBarFindRadar->value(), 22);

    const QString text = page->ui->labelFindRadar->text();
    // The label names the port that could not be opened, and the same text goes out once through
    // reportMessage.
    QVERIFY2(text.startsWith(QStringLiteral("未找到雷达; cannot open ") + missing), qPrintable(text));
    QCOMPARE(reports.count(), 1);
    QCOMPARE(reports.at(0).at(0).toString(), text);
    QTRY_COMPARE(openCount(empty.slavePath()), 1);
}

void TestComFormSearch::cancelStopsAtOnce_data()
{
    QTest::addColumn<bool>("byButton");
    QTest::newRow("取消 pressed") << true;
    QTest::newRow("link closed") << false;
}

void TestComFormSearch::cancelStopsAtOnce()
{
    QFETCH(bool, byButton);
    PtyPair first;
    PtyPair second;
    QVERIFY(first.isValid() && second.isValid());
    auto page = searchPage(RadarFamily::Radar1000m, { first.slavePath(), second.slavePath() });
    page->ui->pushButtonFindRadar->click();
    // Right after the click, each port already has a second descriptor open, so the page opens
    // every listed port at the start of the search rather than one after another.
    QCOMPARE(openCount(first.slavePath()), 2);
    QCOMPARE(openCount(second.slavePath()), 2);
    // Mid-search: a rate later than the first.
    QTRY_COMPARE_WITH_TIMEOUT(first.baudRate(), 3000000, 10000);

    // While searching, the find button acts as cancel; closeLink must stop the search the same
    // way.
    if (byButton)
        page->ui->pushButtonFindRadar->click();
    else
        page->closeLink();
    // There is no QTRY here, because cancelling finishes before control returns.
    QVERIFY(!page->isSearching());
    QCOMPARE(page->ui->labelFindRadar->text(), QStringLiteral("查找已取消"));
    QCOMPARE(page->ui->pushButtonFindRadar->text(), QStringLiteral("查找雷达"));
    // The page's descriptors are released and only the test's own pty ends remain.
    QTRY_COMPARE(openCount(first.slavePath()), 1);
    QTRY_COMPARE(openCount(second.slavePath()), 1);
}

void TestComFormSearch::openPortIsNotProbed()
{
    PtyPair open;
    QVERIFY(open.isValid());
    auto page = searchPage(RadarFamily::Radar24g, { open.slavePath() });
    // The link is opened first at 9600, so the only listed port is already in use when the search
    // starts.
    page->ui->comboBoxComPortBaud->setCurrentText(QStringLiteral("9600"));
    page->ui->pushButtonComPotConnect->click();
    QVERIFY(page->serialPort.isOpen());
    page->ui->pushButtonFindRadar->click();
    // With no free port to probe, the search never starts and the label gives the reason.
    QVERIFY(!page->isSearching());
    QCOMPARE(page->ui->labelFindRadar->text(),
             QStringLiteral("没有可查找的串口; %1 已连接, 未查找").arg(open.slavePath()));
    // The link was left as it was.
    QVERIFY(page->serialPort.isOpen());
    // The pty still reports 9600, so the search did not change the rate on the open link.
    QCOMPARE(open.baudRate(), 9600);
}

// QTEST_MAIN supplies main(). The test class is declared in this source file, so its moc output is
// included below.
QTEST_MAIN(TestComFormSearch)
#include "tst_comformsearch.moc"
