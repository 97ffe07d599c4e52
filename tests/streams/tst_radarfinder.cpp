#include "radarfinder.h"

#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

namespace {

// The two identification requests on a byte stream: 0x0B and the 1000M 0x70.
const QByteArray kRequests = QByteArray::fromHex("4b4c0b0900000000ab" "51567006011e");
// A 24G radar's answer: device type 22, version 2.1.0.5.
const QByteArray k24gAnswer = QByteArray::fromHex("4b4c0b0f00000000" "1600" "02010005" "cf");
// A 1000M radar's answer: model code 5, version 1.4.2, output type 1, scan on, period code 20.
const QByteArray k1000mAnswer = QByteArray::fromHex("5156700e00" "05" "010402" "01" "00" "01" "14" "47");

// A serial port as the finder sees it, with a radar that answers the requests
// only at its rate (0: no radar). It notes the rates it was switched to.
class FakePort : public ByteLink
{
public:
    qint32 rate = 0;
    qint32 radarRate = 0;
    QByteArray answer;
    QString openError;
    // An answer that comes once, by itself, right after the switch to this rate.
    qint32 strayAnswerAt = 0;
    QVector<qint32> *ratesTried = nullptr;
    bool *deleted = nullptr;

    ~FakePort() override
    {
        if (deleted)
            *deleted = true;
    }

    void open() override
    {
        if (!openError.isEmpty()) {
            emit failed(openError);
            return;
        }
        ratesTried->append(rate);
        QTimer::singleShot(0, this, &ByteLink::opened);
    }

    void sendBytes(const QByteArray &bytes) override
    {
        if (bytes == kRequests && radarRate != 0 && rate == radarRate)
            QTimer::singleShot(1, this, [this] { emit bytesReceived(answer); });
    }

    void switchToRate(qint32 baud) override
    {
        rate = baud;
        ratesTried->append(baud);
        if (baud == strayAnswerAt)
            QTimer::singleShot(0, this, [this] { emit bytesReceived(k24gAnswer); });
    }
};

using Outcome = RadarFinder::Result::Outcome;

} // namespace

Q_DECLARE_METATYPE(RadarFinder::Result)

// The radar search on ports whose radars answer only at their own rate.
class TestRadarFinder : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void onePort_data();
    void onePort();
    void portsAtOnceAndCancel();
};

void TestRadarFinder::initTestCase()
{
    qRegisterMetaType<RadarFinder::Result>();
}

void TestRadarFinder::onePort_data()
{
    QTest::addColumn<qint32>("radarRate");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<qint32>("strayAnswerAt");
    QTest::addColumn<QString>("openError");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("family");
    QTest::addColumn<QVector<qint32>>("ratesTried");

    const QVector<qint32> all{115200, 921600, 9600};
    QTest::newRow("24G at 115200, first") << 115200 << k24gAnswer << 0 << QString() << int(Outcome::Found) << "24G"
                                          << QVector<qint32>{115200};
    QTest::newRow("1000M at 9600, last") << 9600 << k1000mAnswer << 0 << QString() << int(Outcome::Found) << "1000M"
                                         << all;
    QTest::newRow("no radar") << 0 << QByteArray() << 0 << QString() << int(Outcome::NotFound) << "" << all;
    QTest::newRow("a stray answer is not taken") << 0 << QByteArray() << 921600 << QString() << int(Outcome::NotFound)
                                                 << "" << all;
    QTest::newRow("port that cannot open") << 0 << QByteArray() << 0 << QStringLiteral("busy") << int(Outcome::Failed)
                                           << "" << QVector<qint32>{};
}

void TestRadarFinder::onePort()
{
    QFETCH(qint32, radarRate);
    QFETCH(QByteArray, answer);
    QFETCH(qint32, strayAnswerAt);
    QFETCH(QString, openError);
    QFETCH(int, outcome);
    QFETCH(QString, family);
    QFETCH(QVector<qint32>, ratesTried);

    QVector<qint32> tried;
    bool closed = false;
    RadarFinder finder([&](const QString &, qint32 baud) {
        auto port = std::make_unique<FakePort>();
        port->rate = baud;
        port->radarRate = radarRate;
        port->answer = answer;
        port->strayAnswerAt = strayAnswerAt;
        port->openError = openError;
        port->ratesTried = &tried;
        port->deleted = &closed;
        return port;
    });
    QSignalSpy results(&finder, &RadarFinder::portFinished);
    QSignalSpy finished(&finder, &RadarFinder::finished);
    QSignalSpy progress(&finder, &RadarFinder::progress);
    finder.start({QStringLiteral("/dev/ttyX")}, {115200, 921600, 9600}, 30);
    QVERIFY(finished.count() == 1 || finished.wait(10000));

    QCOMPARE(results.count(), 1);
    const auto result = results.first().first().value<RadarFinder::Result>();
    QCOMPARE(result.port, QStringLiteral("/dev/ttyX"));
    QCOMPARE(int(result.outcome), outcome);
    QCOMPARE(tried, ratesTried);
    if (outcome == int(Outcome::Found)) {
        QCOMPARE(result.baud, radarRate);
        QCOMPARE(RadarFamilies::name(*result.identity.family), family);
    }
    if (outcome == int(Outcome::Failed))
        QCOMPARE(result.error, openError);
    QCOMPARE(progress.last().at(0).toInt(), 3);
    QCOMPARE(progress.last().at(1).toInt(), 3);
    QTRY_VERIFY(closed);
    QVERIFY(!finder.isRunning());
}

void TestRadarFinder::portsAtOnceAndCancel()
{
    // Three ports without a radar, at a slow pace: all are tried at the first
    // rate before any moves on, and a cancel ends each with one result.
    QVector<qint32> tried;
    RadarFinder finder([&](const QString &, qint32 baud) {
        auto port = std::make_unique<FakePort>();
        port->rate = baud;
        port->ratesTried = &tried;
        return port;
    });
    QSignalSpy results(&finder, &RadarFinder::portFinished);
    QSignalSpy finished(&finder, &RadarFinder::finished);
    QSignalSpy probing(&finder, &RadarFinder::probing);
    const QStringList ports{QStringLiteral("/dev/ttyA"), QStringLiteral("/dev/ttyB"), QStringLiteral("/dev/ttyC")};
    finder.start(ports, {115200, 921600, 9600}, 60000);
    QTRY_COMPARE(probing.count(), 3);
    QCOMPARE(tried, (QVector<qint32>{115200, 115200, 115200}));
    QVERIFY(finder.isRunning());

    finder.cancel();
    QCOMPARE(finished.count(), 1);
    QCOMPARE(results.count(), 3);
    QStringList reported;
    for (const QList<QVariant> &arguments : qAsConst(results)) {
        const auto result = arguments.first().value<RadarFinder::Result>();
        QCOMPARE(int(result.outcome), int(Outcome::Cancelled));
        reported.append(result.port);
    }
    QCOMPARE(reported, ports);
    QVERIFY(!finder.isRunning());
}

QTEST_GUILESS_MAIN(TestRadarFinder)
#include "tst_radarfinder.moc"
