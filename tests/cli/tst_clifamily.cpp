/*
 * Runs velmoro-cli as a child process against radar simulators of the 24G, 77G and 1000M families
 * and checks its exit code, its error text and the JSON it prints. Each case starts a simulator
 * with startSimulator, builds the link options with linkTo, runs the tool through CliRun::of, and
 * where needed reads back the requests the simulator logged. The cases cover the info report for
 * each family, a wrongly named family refused before any write, radars in a boot loader or of an
 * unknown type, and a scan over several serial ports. initTestCase has to run first, because the
 * update rows pass the files it writes.
 */
#include "clirun.h"
#include "ptypair.h"

#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

// velmoro-cli asks the radar what it is before it writes anything, and finds
// radars on serial ports: against the simulator of each family.
class TestCliFamily : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void familyIsAsked_data();
    void familyIsAsked();
    void wrongFamilyWritesNothing_data();
    void wrongFamilyWritesNothing();
    void radarWithoutKnownFamily_data();
    void radarWithoutKnownFamily();
    void scanFindsEachFamily();

private:
    // Holds the firmware and password files for the whole run; QTemporaryDir removes it when the
    // test object goes away.
    QTemporaryDir directory;
    // Path of a 300-byte image of 0x5a bytes, given to update in the wrong-family rows.
    QString firmware;
    QString passwordFile;
};

namespace {

// The identification requests: 0x0B and the 1000M 0x70.
const QByteArray kDeviceInfoRequest = QByteArray::fromHex("4b4c0b0900000000ab");
// In wrongFamilyWritesNothing these two are the only requests a simulator may have logged; any
// other request fails that row and is printed in hex.
const QByteArray kRadarInfoRequest = QByteArray::fromHex("51567006011e");

// Turns a brace list of C strings into a QStringList, so table rows can write options({...})
// without wrapping each word; an empty list gives an empty QStringList.
QStringList options(std::initializer_list<const char *> words)
{
    QStringList list;
    for (const char *word : words)
        list.append(QLatin1String(word));
    return list;
}

} // namespace

void TestCliFamily::initTestCase()
{
    // Without the directory every path below would point nowhere, so the whole test stops here.
    QVERIFY(directory.isValid());
    firmware = directory.filePath(QStringLiteral("firmware.hex"));
    passwordFile = directory.filePath(QStringLiteral("password.txt"));
    QFile image(firmware);
    QVERIFY(image.open(QIODevice::WriteOnly));
    image.write(QByteArray(300, '\x5a'));
    QFile password(passwordFile);
    QVERIFY(password.open(QIODevice::WriteOnly));
    password.write("2753\n");
}

void TestCliFamily::familyIsAsked_data()
{
    // The 1000M info reports its rate as ports.baud, the other two families as ports.uartBaud;
    // every row expects the text 115200 there.
    QTest::addColumn<bool>("tcp");
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("baudField");
    QTest::newRow("24G pty") << false << "24G" << "KV-RT02" << "uartBaud";
    // The 77G radar's UART index 5 is 115200 in its own list, 38400 in the 24G one.
    QTest::newRow("77G tcp") << true << "77G" << "KV-RD01K" << "uartBaud";
    QTest::newRow("1000M pty") << false << "1000M" << "5 - HX500" << "baud";
}

void TestCliFamily::familyIsAsked()
{
    QFETCH(bool, tcp);
    QFETCH(QString, family);
    QFETCH(QString, model);
    QFETCH(QString, baudField);
    // The row chooses a TCP or a pty simulator; linkTo gives the matching options, and their last
    // word is the port the info must name.
    const auto simulator = startSimulator(tcp, {QStringLiteral("--family"), family});
    QVERIFY(simulator->isRunning());
    const CliRun run = CliRun::of(linkTo(*simulator) + QStringList{QStringLiteral("info")});
    QCOMPARE_EXIT(run, 0);
    QVERIFY2(run.err.isEmpty(), run.err.constData());
    const QJsonObject info = run.json();
    QCOMPARE(info.value("family").toString(), family);
    QCOMPARE(info.value("radar").toObject().value("model").toString(), model);
    // Compared as text: QJsonValue::toString gives an empty string for a number, so a numeric
    // 115200 would fail here.
    QCOMPARE(info.value("ports").toObject().value(baudField).toString(), QStringLiteral("115200"));
    QCOMPARE(info.value("port").toString(), linkTo(*simulator).last());
    QVERIFY(QDateTime::fromString(info.value("time").toString(), Qt::ISODateWithMs).isValid());
    QVERIFY(info.value("tool").toString().startsWith(QLatin1String("velmoro-cli ")));
}

void TestCliFamily::wrongFamilyWritesNothing_data()
{
    QTest::addColumn<QString>("radar");
    QTest::addColumn<QString>("named");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("reason");

    // Each entry is the simulator's family, the family named on the command line and the reason
    // expected on stderr; crossed with three commands this gives nine rows, such as "24G as 77G,
    // set ports".
    const QList<QStringList> cases{
        {"24G", "77G", "not a 77G radar: device type 22 (KV-RT02)"},
        {"77G", "24G", "not a 24G radar: device type 30 (KV-RD01K)"},
        {"1000M", "24G", "not a 24G radar: 1000M model code 5 (5 - HX500)"},
    };
    for (const QStringList &entry : cases) {
        for (const char *command : {"info", "set ports", "update"}) {
            QTest::addRow("%s as %s, %s", qPrintable(entry.at(0)), qPrintable(entry.at(1)), command)
                << entry.at(0) << entry.at(1) << QString::fromLatin1(command) << entry.at(2);
        }
    }
}

void TestCliFamily::wrongFamilyWritesNothing()
{
    QFETCH(QString, radar);
    QFETCH(QString, named);
    QFETCH(QString, command);
    QFETCH(QString, reason);
    const auto simulator = startSimulator(false, {QStringLiteral("--family"), radar});
    QVERIFY(simulator->isRunning());
    // The named family goes before the link options and the command words go after them.
    QStringList arguments = QStringList{QStringLiteral("--family"), named} + linkTo(*simulator);
    if (command == QLatin1String("info"))
        arguments << QStringLiteral("info");
    else if (command == QLatin1String("update"))
        arguments << QStringLiteral("update") << firmware << QStringLiteral("--password-file") << passwordFile;
    else
        arguments << QStringLiteral("set") << QStringLiteral("ports") << QStringLiteral("{\"uartBaud\":\"921600\"}");
    const CliRun run = CliRun::of(arguments);
    // Exit code 5 is the refusal; stdout must stay empty and stderr must carry only the one
    // prefixed reason line.
    QCOMPARE_EXIT(run, 5);
    QCOMPARE(run.err, "velmoro-cli: " + reason.toUtf8() + '\n');
    QVERIFY(run.out.isEmpty());
    // The radar heard nothing but the question what it is.
    const QList<QByteArray> requests = simulator->requests();
    // An empty log would let the loop below pass without checking anything, so at least one
    // identification request must have reached the radar.
    QVERIFY(!requests.isEmpty());
    for (const QByteArray &request : requests)
        QVERIFY2(request == kDeviceInfoRequest || request == kRadarInfoRequest, request.toHex(' ').constData());
}

void TestCliFamily::radarWithoutKnownFamily_data()
{
    QTest::addColumn<QStringList>("simulator");
    // Each row starts the simulator with its own options; a row with no arguments lets the tool
    // ask the radar for its family.
    QTest::addColumn<QStringList>("arguments"); // before the link
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("error");

    QTest::newRow("24G in its boot loader") << options({"--family", "24G", "--version-bytes", "10.0.0.1"}) << QStringList()
                                            << 5
                                            << QByteArray("velmoro-cli: The radar answers from its boot loader (version "
                                                          "10.0.0.1, device type 22 (KV-RT02)); only update can run.\n");
    QTest::newRow("type 99, family asked") << options({"--family", "24G", "--device-type", "99"}) << QStringList() << 5
                                           << QByteArray("velmoro-cli: The radar's device type 99 (N/A) is not one we "
                                                         "know; name its family with --family 24G or 77G.\n");
    // Naming a family that can fit lets an unknown type go on with exit 0 and only a warning,
    // while naming 1000M in the next row is refused.
    QTest::newRow("type 99, family named") << options({"--family", "24G", "--device-type", "99"})
                                           << options({"--family", "24G"}) << 0
                                           << QByteArray("velmoro-cli: The radar's device type 99 (N/A) is not one we "
                                                         "know; going on as a 24G radar.\n");
    QTest::newRow("type 99, named 1000M") << options({"--family", "24G", "--device-type", "99"})
                                          << options({"--family", "1000M"}) << 5
                                          << QByteArray("velmoro-cli: not a 1000M radar: device type 99 (N/A)\n");
    QTest::newRow("force") << options({"--family", "24G"}) << options({"--family", "77G", "--force"}) << 0
                           << QByteArray("velmoro-cli: --force: the radar is not asked for its family; running the "
                                         "77G commands.\n");
}

void TestCliFamily::radarWithoutKnownFamily()
{
    QFETCH(QStringList, simulator);
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, error);
    const auto radar = startSimulator(false, simulator);
    QVERIFY(radar->isRunning());
    const CliRun run = CliRun::of(arguments + linkTo(*radar) + options({"get", "detection"}));
    QCOMPARE_EXIT(run, exitCode);
    QCOMPARE(run.err, error);
    // A successful get detection reads detectPeriod 100 from the simulator; a refused run is
    // expected to give no such field, and toInt() of a missing value is 0.
    QCOMPARE(run.json().value("detectPeriod").toInt(), exitCode == 0 ? 100 : 0);
}

void TestCliFamily::scanFindsEachFamily()
{
    // Each radar listens at a rate of its family's list other than 115200 and
    // ignores what is sent at another line speed; a fourth port has no radar.
    const auto radar24g = startSimulator(false, options({"--family", "24G", "--baud", "9600", "--strict-baud"}));
    const auto radar77g = startSimulator(false, options({"--family", "77G", "--baud", "57600", "--strict-baud"}));
    const auto radar1000m = startSimulator(false, options({"--family", "1000M", "--baud", "921600", "--strict-baud"}));
    // A pty pair with nothing behind it, so one scanned port has no radar that could answer.
    PtyPair empty;
    QVERIFY(radar24g->isRunning() && radar77g->isRunning() && radar1000m->isRunning() && empty.isValid());

    const CliRun run = CliRun::of({QStringLiteral("scan"), QStringLiteral("--serial"), radar24g->ptyPath(),
                                   QStringLiteral("--serial"), radar77g->ptyPath(), QStringLiteral("--serial"),
                                   radar1000m->ptyPath(), QStringLiteral("--serial"), empty.slavePath()});
    QCOMPARE_EXIT(run, 0);
    // A silent port only adds a note on stderr; the scan still exits 0 because other ports
    // answered.
    QCOMPARE(run.err, "velmoro-cli: No radar answered on " + empty.slavePath().toUtf8() + ".\n");
    QHash<QString, QJsonObject> found;
    // Each stdout line is one JSON object, keyed here by its port; a line that is not JSON gives
    // an empty object under an empty key.
    for (const QByteArray &line : run.out.trimmed().split('\n')) {
        const QJsonObject radar = QJsonDocument::fromJson(line).object();
        found.insert(radar.value("port").toString(), radar);
    }
    // Exactly the three simulators were reported, so the empty port produced no line.
    QCOMPARE(found.size(), 3);
    // Ties each simulator to the rate it was started at and to the identity its family reports.
    const struct {
        const RadarSimProcess &simulator;
        int baud;
        const char *family;
        int deviceType;
        const char *model;
        const char *version;
    } expected[] = {
        {*radar24g, 9600, "24G", 22, "KV-RT02", "2.1.0.5"},
        {*radar77g, 57600, "77G", 30, "KV-RD01K", "3.0.1.2"},
        {*radar1000m, 921600, "1000M", 5, "5 - HX500", "1.4.2"},
    };
    for (const auto &radar : expected) {
        // A port missing from the map gives an empty object, so the comparisons below fail for it.
        const QJsonObject line = found.value(radar.simulator.ptyPath());
        QCOMPARE(line.value("baud").toInt(), radar.baud);
        QCOMPARE(line.value("family").toString(), QLatin1String(radar.family));
        QCOMPARE(line.value("deviceType").toInt(), radar.deviceType);
        QCOMPARE(line.value("model").toString(), QLatin1String(radar.model));
        QCOMPARE(line.value("version").toString(), QLatin1String(radar.version));
        QCOMPARE(line.value("bootLoader").toBool(), false);
        QVERIFY(line.value("tool").toString().startsWith(QLatin1String("velmoro-cli ")));
    }

    // Without a radar anywhere: exit 4.
    const CliRun none = CliRun::of({QStringLiteral("scan"), QStringLiteral("--timeout"), QStringLiteral("0.1"),
                                    QStringLiteral("--serial"), empty.slavePath()});
    QCOMPARE_EXIT(none, 4);
    QVERIFY(none.out.isEmpty());
}

QTEST_GUILESS_MAIN(TestCliFamily)
#include "tst_clifamily.moc"
