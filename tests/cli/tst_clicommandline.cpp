#include "clirun.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Every argument error ends with status 2 and a one-line reason before the
// radar is reached; values that pass go on to the link, which here is a
// serial port that does not exist (status 1).
class TestCliCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void exitStatus_data();
    void exitStatus();
    void helpNamesEveryCommandAndExitStatus();

private:
    QTemporaryDir directory;
};

namespace {
const QString kNoPort = QStringLiteral("/dev/velmoro-no-such-port");
} // namespace

void TestCliCommandLine::initTestCase()
{
    QVERIFY(directory.isValid());
    const auto writeFile = [this](const char *name, const QByteArray &contents) {
        QFile file(directory.filePath(QLatin1String(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(contents);
    };
    writeFile("firmware.hex", QByteArray(300, '\x5a'));
    writeFile("empty.hex", QByteArray());
    writeFile("right.txt", "2753\n");
    writeFile("wrong.txt", "2754\n");
}

void TestCliCommandLine::exitStatus_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("reason"); // part of the stderr line

    const QString firmware = directory.filePath(QStringLiteral("firmware.hex"));
    const auto serial24g = [](const QStringList &rest) {
        return QStringList{QStringLiteral("--family"), QStringLiteral("24G"), QStringLiteral("--serial"), kNoPort} + rest;
    };
    const auto set24g = [&](const char *group, const char *json) {
        return serial24g({QStringLiteral("set"), QLatin1String(group), QLatin1String(json)});
    };
    const auto set1000m = [](const char *group, const char *json) {
        return QStringList{QStringLiteral("--family"), QStringLiteral("1000M"), QStringLiteral("--serial"), kNoPort,
                           QStringLiteral("set"), QLatin1String(group), QLatin1String(json)};
    };
    const QString cannotOpen = QStringLiteral("cannot open ") + kNoPort;

    QTest::newRow("no family") << QStringList{QStringLiteral("--serial"), kNoPort, QStringLiteral("info")} << 2 << "--family is required";
    QTest::newRow("family 48G") << QStringList{QStringLiteral("--family"), QStringLiteral("48G"), QStringLiteral("--serial"), kNoPort, QStringLiteral("info")} << 2 << "Unknown family";
    QTest::newRow("no link") << QStringList{QStringLiteral("--family"), QStringLiteral("24G"), QStringLiteral("info")} << 2 << "exactly one of";
    QTest::newRow("two links") << serial24g({QStringLiteral("--tcp"), QStringLiteral("127.0.0.1:5000"), QStringLiteral("info")}) << 2 << "exactly one of";
    QTest::newRow("tcp without port") << QStringList{QStringLiteral("--family"), QStringLiteral("24G"), QStringLiteral("--tcp"), QStringLiteral("localhost"), QStringLiteral("info")} << 2 << "Bad --tcp";
    QTest::newRow("tcp port 65536") << QStringList{QStringLiteral("--family"), QStringLiteral("24G"), QStringLiteral("--tcp"), QStringLiteral("localhost:65536"), QStringLiteral("info")} << 2 << "Bad --tcp";
    QTest::newRow("can without interface") << QStringList{QStringLiteral("--family"), QStringLiteral("24G"), QStringLiteral("--can"), QStringLiteral("virtualcan"), QStringLiteral("info")} << 2 << "Bad --can";
    QTest::newRow("1000M over can") << QStringList{QStringLiteral("--family"), QStringLiteral("1000M"), QStringLiteral("--can"), QStringLiteral("virtualcan:can0"), QStringLiteral("info")} << 2 << "not reached over CAN";
    QTest::newRow("baud 0") << serial24g({QStringLiteral("--baud"), QStringLiteral("0"), QStringLiteral("info")}) << 2 << "Bad baud rate";
    QTest::newRow("baud with tcp") << QStringList{QStringLiteral("--family"), QStringLiteral("24G"), QStringLiteral("--tcp"), QStringLiteral("localhost:5000"), QStringLiteral("--baud"), QStringLiteral("9600"), QStringLiteral("info")} << 2 << "go with --serial";
    QTest::newRow("parity mark") << serial24g({QStringLiteral("--parity"), QStringLiteral("mark"), QStringLiteral("info")}) << 2 << "Bad parity";
    QTest::newRow("timeout 0") << serial24g({QStringLiteral("--timeout"), QStringLiteral("0"), QStringLiteral("info")}) << 2 << "Bad --timeout";
    QTest::newRow("no command") << serial24g({}) << 2 << "No command";
    QTest::newRow("command reset") << serial24g({QStringLiteral("reset")}) << 2 << "Unknown command";
    QTest::newRow("info with a word") << serial24g({QStringLiteral("info"), QStringLiteral("ports")}) << 2 << "Usage: info";
    QTest::newRow("get without group") << serial24g({QStringLiteral("get")}) << 2 << "Usage: get GROUP";
    QTest::newRow("get echo") << serial24g({QStringLiteral("get"), QStringLiteral("echo")}) << 2 << "Unknown group";
    QTest::newRow("1000M get advanced") << QStringList{QStringLiteral("--family"), QStringLiteral("1000M"), QStringLiteral("--serial"), kNoPort, QStringLiteral("get"), QStringLiteral("advanced")} << 2 << "Unknown group";
    QTest::newRow("set without values") << serial24g({QStringLiteral("set"), QStringLiteral("detection")}) << 2 << "Usage: set GROUP JSON";
    QTest::newRow("set json array") << set24g("detection", "[100]") << 2 << "JSON object";
    QTest::newRow("set json broken") << set24g("detection", "{\"detectPeriod\":") << 2 << "JSON object";
    QTest::newRow("set unknown field") << set24g("detection", "{\"period\":100}") << 2 << "no field \"period\"";
    QTest::newRow("detectPeriod 49") << set24g("detection", "{\"detectPeriod\":49}") << 2 << "detectPeriod must be";
    QTest::newRow("detectPeriod 50") << set24g("detection", "{\"detectPeriod\":50}") << 1 << cannotOpen;
    QTest::newRow("detectPeriod 1000") << set24g("detection", "{\"detectPeriod\":1000}") << 1 << cannotOpen;
    QTest::newRow("detectPeriod 1001") << set24g("detection", "{\"detectPeriod\":1001}") << 2 << "detectPeriod must be";
    QTest::newRow("detectPeriod 99.5") << set24g("detection", "{\"detectPeriod\":99.5}") << 2 << "detectPeriod must be";
    QTest::newRow("detectPeriod as text") << set24g("detection", "{\"detectPeriod\":\"100\"}") << 2 << "detectPeriod must be";
    QTest::newRow("comProtocol NRA24") << set24g("detection", "{\"comProtocol\":\"NRA24\"}") << 1 << cannotOpen;
    QTest::newRow("comProtocol XYZ") << set24g("detection", "{\"comProtocol\":\"XYZ\"}") << 2 << "comProtocol must be one of";
    QTest::newRow("comProtocolIndex 16") << set24g("detection", "{\"comProtocolIndex\":16}") << 1 << cannotOpen;
    QTest::newRow("comProtocolIndex 17") << set24g("detection", "{\"comProtocolIndex\":17}") << 2 << "comProtocolIndex must be";
    QTest::newRow("text and index disagree") << set24g("detection", "{\"comProtocol\":\"TF03\",\"comProtocolIndex\":4}") << 2 << "disagree";
    QTest::newRow("displayModeCode 4") << set24g("detection", "{\"displayModeCode\":4}") << 1 << cannotOpen;
    QTest::newRow("displayModeCode 2") << set24g("detection", "{\"displayModeCode\":2}") << 2 << "displayModeCode must be one of 0, 1, 4";
    QTest::newRow("uart as 1") << set24g("detection", "{\"uart\":1}") << 2 << "uart must be true or false";
    QTest::newRow("canId 1FFFFFFF") << set24g("ports", "{\"canId\":\"1FFFFFFF\"}") << 1 << cannotOpen;
    QTest::newRow("canId 20000000") << set24g("ports", "{\"canId\":\"20000000\"}") << 2 << "canId must be";
    QTest::newRow("uartBaud 1200") << set24g("ports", "{\"uartBaud\":\"1200\"}") << 1 << cannotOpen;
    QTest::newRow("uartBaud 3000000") << set24g("ports", "{\"uartBaud\":\"3000000\"}") << 2 << "uartBaud must be one of";
    QTest::newRow("description 32 bytes") << set24g("description", "{\"description\":\"abcdefghijklmnopqrstuvwxyz012345\"}") << 1 << cannotOpen;
    QTest::newRow("description 33 bytes") << set24g("description", "{\"description\":\"abcdefghijklmnopqrstuvwxyz0123456\"}") << 2 << "at most 32 bytes";
    QTest::newRow("pulseWidth 24") << set24g("advanced", "{\"pulseWidth\":24}") << 2 << "pulseWidth must be";
    QTest::newRow("pulseWidth 25") << set24g("advanced", "{\"pulseWidth\":25}") << 1 << cannotOpen;
    QTest::newRow("1000M detectPeriod 69") << set1000m("detection", "{\"detectPeriod\":69}") << 2 << "detectPeriod must be";
    QTest::newRow("1000M detectPeriod 70") << set1000m("detection", "{\"detectPeriod\":70}") << 1 << cannotOpen;
    QTest::newRow("1000M protocolNumber 12") << set1000m("detection", "{\"protocolNumber\":12}") << 2 << "protocolNumber must be";
    QTest::newRow("1000M deviceNumber 99") << set1000m("ports", "{\"deviceNumber\":99}") << 1 << cannotOpen;
    QTest::newRow("1000M deviceNumber 100") << set1000m("ports", "{\"deviceNumber\":100}") << 2 << "deviceNumber must be";
    QTest::newRow("count with info") << serial24g({QStringLiteral("--count"), QStringLiteral("5"), QStringLiteral("info")}) << 2 << "go with stream";
    QTest::newRow("count 0") << serial24g({QStringLiteral("stream"), QStringLiteral("--count"), QStringLiteral("0")}) << 2 << "Bad --count";
    QTest::newRow("duration -1") << serial24g({QStringLiteral("stream"), QStringLiteral("--duration"), QStringLiteral("-1")}) << 2 << "Bad --duration";
    QTest::newRow("password file with get") << serial24g({QStringLiteral("--password-file"), directory.filePath(QStringLiteral("right.txt")), QStringLiteral("get"), QStringLiteral("ports")}) << 2 << "goes with update";
    QTest::newRow("update over can") << QStringList{QStringLiteral("--family"), QStringLiteral("24G"), QStringLiteral("--can"), QStringLiteral("virtualcan:can0"), QStringLiteral("update"), firmware} << 2 << "not over CAN";
    QTest::newRow("update missing file") << serial24g({QStringLiteral("update"), directory.filePath(QStringLiteral("none.hex"))}) << 2 << "Cannot read the firmware file";
    QTest::newRow("update empty file") << serial24g({QStringLiteral("update"), directory.filePath(QStringLiteral("empty.hex"))}) << 2 << "is empty";
    // The test's stdin is not a terminal and its settings store is empty.
    QTest::newRow("update without password") << serial24g({QStringLiteral("update"), firmware}) << 2 << "needs its password";
    QTest::newRow("update wrong password") << serial24g({QStringLiteral("update"), firmware, QStringLiteral("--password-file"), directory.filePath(QStringLiteral("wrong.txt"))}) << 2 << "password is wrong";
    QTest::newRow("update right password") << serial24g({QStringLiteral("update"), firmware, QStringLiteral("--password-file"), directory.filePath(QStringLiteral("right.txt"))}) << 1 << cannotOpen;
}

void TestCliCommandLine::exitStatus()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, reason);

    const CliRun run = CliRun::of(arguments);
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY(run.out.isEmpty());
    const QList<QByteArray> lines = run.err.trimmed().split('\n');
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().startsWith("velmoro-cli: ") && lines.first().contains(reason.toUtf8()), run.err.constData());
    // The password is never printed.
    QVERIFY(!run.err.contains("2753"));
}

void TestCliCommandLine::helpNamesEveryCommandAndExitStatus()
{
    const CliRun run = CliRun::of({QStringLiteral("--help")});
    QCOMPARE(run.exitCode, 0);
    for (const char *part : {"--family", "--serial", "--baud", "--parity", "--tcp", "--can", "--timeout", "--count",
                             "--duration", "--password-file", "info", "get GROUP", "set GROUP JSON", "stream",
                             "update FILE", "UpdatePassword", "Exit status"})
        QVERIFY2(run.out.contains(part), part);
}

QTEST_GUILESS_MAIN(TestCliCommandLine)
#include "tst_clicommandline.moc"
