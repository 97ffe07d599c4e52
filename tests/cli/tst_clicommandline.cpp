/*
 * Runs the built velmoro-cli as a separate process for each argument list and checks how it ends,
 * with no radar attached. initTestCase first writes firmware, password and profile files into a
 * temporary directory, and the table rows name these files by path. exitStatus then checks, row by
 * row, the exit status and the single stderr line. The help and version tests check what is
 * printed on stdout instead.
 */
#include "clirun.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Every argument error ends with status 2 and a one-line reason before the
// radar is reached; values that pass go on to the link, which here is a
// serial port that does not exist (status 1). Profiles for apply and verify
// are checked the same way.
class TestCliCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void exitStatus_data();
    void exitStatus();
    void helpNamesEveryCommandAndExitStatus();
    void versionNamesTheTool();

private:
    // Holds the files written by initTestCase; the directory is removed with the test object,
    // after every row has run.
    QTemporaryDir directory;
};

namespace {
// A path no row expects to exist: arguments that pass every check reach this port and fail to open
// it, which the rows expect as status 1 with the reason built in cannotOpen.
const QString kNoPort = QStringLiteral("/dev/velmoro-no-such-port");
} // namespace

void TestCliCommandLine::initTestCase()
{
    QVERIFY(directory.isValid());
    // QVERIFY inside the lambda returns only from the lambda, so a file that cannot be opened is
    // recorded as a failure while the remaining files are still written.
    const auto writeFile = [this](const char *name, const QByteArray &contents) {
        QFile file(directory.filePath(QLatin1String(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(contents);
    };
    // Every update row here stops before a port is opened, so the firmware file only has to exist
    // and be non-empty, unlike empty.hex.
    writeFile("firmware.hex", QByteArray(300, '\x5a'));
    writeFile("empty.hex", QByteArray());
    // right.txt holds the password that the "update right password" row gets past; wrong.txt holds
    // a different number, which is refused before any port is opened.
    writeFile("right.txt", "2753\n");
    writeFile("wrong.txt", "2754\n");
    // profile24g.json carries the unknown field "uartx". good24g.json carries a tool stamp, an
    // empty radar object and a valid port setting, so the first is refused and the second reaches
    // the port.
    writeFile("profile24g.json", "{\"family\":\"24G\",\"detection\":{\"detectPeriod\":100,\"uartx\":1}}");
    writeFile("good24g.json", "{\"family\":\"24G\",\"tool\":\"velmoro-cli 0.1\",\"radar\":{},"
                              "\"ports\":{\"uartBaud\":115200}}");
    writeFile("profile1000m.json", "{\"family\":\"1000M\",\"ports\":{\"baud\":\"921600\"}}");
    writeFile("notjson.json", "detectPeriod=100");
    writeFile("nofamily.json", "{\"detection\":{\"detectPeriod\":100}}");
    writeFile("badgroup.json", "{\"family\":\"24G\",\"echo\":{}}");
}

void TestCliCommandLine::exitStatus_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("reason"); // part of the stderr line

    const QString firmware = directory.filePath(QStringLiteral("firmware.hex"));
    // Each builder fixes the family and the missing serial port, so a row differs only in the
    // words that follow; noFamily leaves the family out, the case the row names call "asked".
    const auto serial24g = [](const QStringList &rest) {
        return QStringList{QStringLiteral("--family"), QStringLiteral("24G"), QStringLiteral("--serial"), kNoPort} + rest;
    };
    // set24g and set1000m put "set GROUP JSON" after the link options.
    const auto set24g = [&](const char *group, const char *json) {
        return serial24g({QStringLiteral("set"), QLatin1String(group), QLatin1String(json)});
    };
    const auto set1000m = [](const char *group, const char *json) {
        return QStringList{QStringLiteral("--family"), QStringLiteral("1000M"), QStringLiteral("--serial"), kNoPort,
                           QStringLiteral("set"), QLatin1String(group), QLatin1String(json)};
    };
    const QString cannotOpen = QStringLiteral("cannot open ") + kNoPort;

    const auto file = [this](const char *name) { return directory.filePath(QLatin1String(name)); };
    const auto noFamily = [](const QStringList &rest) { return QStringList{QStringLiteral("--serial"), kNoPort} + rest; };
    // Leaving out --family, or naming auto, is accepted: both rows reach the port.
    QTest::newRow("no family: asked") << noFamily({QStringLiteral("info")}) << 1 << cannotOpen;
    QTest::newRow("family auto") << QStringList{QStringLiteral("--family"), QStringLiteral("auto"), QStringLiteral("--serial"), kNoPort, QStringLiteral("info")} << 1 << cannotOpen;
    // --force is refused without a named family but accepted with 24G.
    QTest::newRow("force without family") << noFamily({QStringLiteral("--force"), QStringLiteral("info")}) << 2 << "--force needs a named --family";
    QTest::newRow("force 24G") << serial24g({QStringLiteral("--force"), QStringLiteral("info")}) << 1 << cannotOpen;
    QTest::newRow("family 48G") << QStringList{QStringLiteral("--family"), QStringLiteral("48G"), QStringLiteral("--serial"), kNoPort, QStringLiteral("info")} << 2 << "Unknown family";
    QTest::newRow("no link") << QStringList{QStringLiteral("--family"), QStringLiteral("24G"), QStringLiteral("info")} << 2 << "exactly one of";
    QTest::newRow("two links") << serial24g({QStringLiteral("--tcp"), QStringLiteral("127.0.0.1:5000"), QStringLiteral("info")}) << 2 << "exactly one of";
    QTest::newRow("tcp without port") << QStringList{QStringLiteral("--family"), QStringLiteral("24G"), QStringLiteral("--tcp"), QStringLiteral("localhost"), QStringLiteral("info")} << 2 << "Bad --tcp";
    // 65536 is one above the largest TCP port, 65535, so it is refused like a missing port.
    QTest::newRow("tcp port 65536") << QStringList{QStringLiteral("--family"), QStringLiteral("24G"), QStringLiteral("--tcp"), QStringLiteral("localhost:65536"), QStringLiteral("info")} << 2 << "Bad --tcp";
    QTest::newRow("can without interface") << QStringList{QStringLiteral("--family"), QStringLiteral("24G"), QStringLiteral("--can"), QStringLiteral("virtualcan"), QStringLiteral("info")} << 2 << "Bad --can";
    QTest::newRow("1000M over can") << QStringList{QStringLiteral("--family"), QStringLiteral("1000M"), QStringLiteral("--can"), QStringLiteral("virtualcan:can0"), QStringLiteral("info")} << 2 << "not reached over CAN";
    QTest::newRow("baud 0") << serial24g({QStringLiteral("--baud"), QStringLiteral("0"), QStringLiteral("info")}) << 2 << "Bad baud rate";
    // The rates offered depend on the family: without one the list starts with 115200, 921600, and
    // for 24G with 921600, 460800. With no family, a rate that 24G refuses, 3000000, still reaches
    // the port.
    QTest::newRow("baud 12345") << noFamily({QStringLiteral("--baud"), QStringLiteral("12345"), QStringLiteral("info")}) << 2 << "Bad baud rate \"12345\"; choose one of 115200, 921600,";
    QTest::newRow("24G baud 3000000") << serial24g({QStringLiteral("--baud"), QStringLiteral("3000000"), QStringLiteral("info")}) << 2 << "choose one of 921600, 460800,";
    QTest::newRow("family asked, baud 3000000") << noFamily({QStringLiteral("--baud"), QStringLiteral("3000000"), QStringLiteral("info")}) << 1 << cannotOpen;
    QTest::newRow("two serial ports") << serial24g({QStringLiteral("--serial"), QStringLiteral("/dev/other"), QStringLiteral("info")}) << 2 << "--serial is given more than once";
    QTest::newRow("scan over tcp") << QStringList{QStringLiteral("scan"), QStringLiteral("--tcp"), QStringLiteral("127.0.0.1:5000")} << 2 << "scan searches serial ports only";
    QTest::newRow("scan with a word") << QStringList{QStringLiteral("scan"), QStringLiteral("ports")} << 2 << "Usage: scan";
    QTest::newRow("baud with tcp") << QStringList{QStringLiteral("--family"), QStringLiteral("24G"), QStringLiteral("--tcp"), QStringLiteral("localhost:5000"), QStringLiteral("--baud"), QStringLiteral("9600"), QStringLiteral("info")} << 2 << "go with --serial";
    QTest::newRow("parity mark") << serial24g({QStringLiteral("--parity"), QStringLiteral("mark"), QStringLiteral("info")}) << 2 << "Bad parity";
    // --timeout must be above 0 and at most 86400: 86400 reaches the port and 86401 is refused.
    QTest::newRow("timeout 0") << serial24g({QStringLiteral("--timeout"), QStringLiteral("0"), QStringLiteral("info")}) << 2 << "Bad --timeout";
    QTest::newRow("timeout 86400") << serial24g({QStringLiteral("--timeout"), QStringLiteral("86400"), QStringLiteral("info")}) << 1 << cannotOpen;
    QTest::newRow("timeout 86401") << serial24g({QStringLiteral("--timeout"), QStringLiteral("86401"), QStringLiteral("info")}) << 2 << "expected seconds above 0 and at most 86400";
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
    // These rows bracket the 24G detectPeriod range from both ends: 49 and 1001 fail, while 50 and
    // 1000 reach the port. 99.5 and the text "100" also fail, so the value must be a whole JSON
    // number.
    QTest::newRow("detectPeriod 49") << set24g("detection", "{\"detectPeriod\":49}") << 2 << "detectPeriod must be";
    QTest::newRow("detectPeriod 50") << set24g("detection", "{\"detectPeriod\":50}") << 1 << cannotOpen;
    QTest::newRow("detectPeriod 1000") << set24g("detection", "{\"detectPeriod\":1000}") << 1 << cannotOpen;
    QTest::newRow("detectPeriod 1001") << set24g("detection", "{\"detectPeriod\":1001}") << 2 << "detectPeriod must be";
    QTest::newRow("detectPeriod 99.5") << set24g("detection", "{\"detectPeriod\":99.5}") << 2 << "detectPeriod must be";
    QTest::newRow("detectPeriod as text") << set24g("detection", "{\"detectPeriod\":\"100\"}") << 2 << "detectPeriod must be";
    QTest::newRow("comProtocol NRA24") << set24g("detection", "{\"comProtocol\":\"NRA24\"}") << 1 << cannotOpen;
    QTest::newRow("comProtocol XYZ") << set24g("detection", "{\"comProtocol\":\"XYZ\"}") << 2 << "comProtocol must be one of";
    // Index 16 is accepted and 17 refused; 1e300, far beyond any int, is refused the same way
    // further down.
    QTest::newRow("comProtocolIndex 16") << set24g("detection", "{\"comProtocolIndex\":16}") << 1 << cannotOpen;
    QTest::newRow("comProtocolIndex 17") << set24g("detection", "{\"comProtocolIndex\":17}") << 2 << "comProtocolIndex must be";
    // setDetectionReadBack in the end-to-end test reads TF03 back as index 5, so index 4
    // contradicts the name.
    QTest::newRow("text and index disagree") << set24g("detection", "{\"comProtocol\":\"TF03\",\"comProtocolIndex\":4}") << 2 << "disagree";
    QTest::newRow("displayModeCode 4") << set24g("detection", "{\"displayModeCode\":4}") << 1 << cannotOpen;
    QTest::newRow("displayModeCode 2") << set24g("detection", "{\"displayModeCode\":2}") << 2 << "displayModeCode must be one of 0, 1, 4";
    QTest::newRow("uart as 1") << set24g("detection", "{\"uart\":1}") << 2 << "uart must be true or false";
    // canId is given as hex text: 1FFFFFFF passes, and 20000000, one more in hex, fails.
    QTest::newRow("canId 1FFFFFFF") << set24g("ports", "{\"canId\":\"1FFFFFFF\"}") << 1 << cannotOpen;
    QTest::newRow("canId 20000000") << set24g("ports", "{\"canId\":\"20000000\"}") << 2 << "canId must be";
    // uartBaud accepts the rate as text or as a JSON number, and refuses both a rate outside its
    // list and a number off by one.
    QTest::newRow("uartBaud 1200") << set24g("ports", "{\"uartBaud\":\"1200\"}") << 1 << cannotOpen;
    QTest::newRow("uartBaud 3000000") << set24g("ports", "{\"uartBaud\":\"3000000\"}") << 2 << "uartBaud must be one of";
    QTest::newRow("uartBaud the number 115200") << set24g("ports", "{\"uartBaud\":115200}") << 1 << cannotOpen;
    QTest::newRow("uartBaud the number 115201") << set24g("ports", "{\"uartBaud\":115201}") << 2 << "uartBaud must be one of";
    QTest::newRow("comProtocolIndex 1e300") << set24g("detection", "{\"comProtocolIndex\":1e300}") << 2 << "comProtocolIndex must be";
    // The port, time and tool fields, the stamp that get puts in its output, are accepted by set,
    // so a get result can be sent back as it is.
    QTest::newRow("with the stamp of get") << set24g("detection", "{\"detectPeriod\":100,\"port\":\"/dev/x\",\"time\":\"t\",\"tool\":\"v\"}") << 1 << cannotOpen;
    // Without a family, a value passes when some family accepts it, as 3000000 for the 1000M baud
    // does. It fails when none does, as a detectPeriod of 20.
    QTest::newRow("family asked, baud fits 1000M") << noFamily({QStringLiteral("set"), QStringLiteral("ports"), QStringLiteral("{\"baud\":\"3000000\"}")}) << 1 << cannotOpen;
    QTest::newRow("family asked, detectPeriod fits none") << noFamily({QStringLiteral("set"), QStringLiteral("detection"), QStringLiteral("{\"detectPeriod\":20}")}) << 2 << "detectPeriod must be";
    QTest::newRow("location with NUL") << set24g("description", "{\"location\":\"a\\u0000b\"}") << 2 << "without NUL";
    // The 32-byte text is the 26 letters plus six digits and passes; one more digit makes 33 bytes
    // and fails.
    QTest::newRow("description 32 bytes") << set24g("description", "{\"description\":\"abcdefghijklmnopqrstuvwxyz012345\"}") << 1 << cannotOpen;
    QTest::newRow("description 33 bytes") << set24g("description", "{\"description\":\"abcdefghijklmnopqrstuvwxyz0123456\"}") << 2 << "at most 32 bytes";
    QTest::newRow("pulseWidth 24") << set24g("advanced", "{\"pulseWidth\":24}") << 2 << "pulseWidth must be";
    QTest::newRow("pulseWidth 25") << set24g("advanced", "{\"pulseWidth\":25}") << 1 << cannotOpen;
    // 1000M has its own detectPeriod floor: 69 fails and 70 passes, where 24G starts at 50.
    QTest::newRow("1000M detectPeriod 69") << set1000m("detection", "{\"detectPeriod\":69}") << 2 << "detectPeriod must be";
    QTest::newRow("1000M detectPeriod 70") << set1000m("detection", "{\"detectPeriod\":70}") << 1 << cannotOpen;
    QTest::newRow("1000M protocolNumber 12") << set1000m("detection", "{\"protocolNumber\":12}") << 2 << "protocolNumber must be";
    QTest::newRow("1000M deviceNumber 99") << set1000m("ports", "{\"deviceNumber\":99}") << 1 << cannotOpen;
    QTest::newRow("1000M deviceNumber 100") << set1000m("ports", "{\"deviceNumber\":100}") << 2 << "deviceNumber must be";
    QTest::newRow("count with info") << serial24g({QStringLiteral("--count"), QStringLiteral("5"), QStringLiteral("info")}) << 2 << "go with stream";
    QTest::newRow("format jsonl") << serial24g({QStringLiteral("stream"), QStringLiteral("--format"), QStringLiteral("jsonl")}) << 1 << cannotOpen;
    QTest::newRow("format xml") << serial24g({QStringLiteral("stream"), QStringLiteral("--format"), QStringLiteral("xml")}) << 2 << "Bad --format";
    QTest::newRow("duration 86401") << serial24g({QStringLiteral("stream"), QStringLiteral("--duration"), QStringLiteral("86401")}) << 2 << "at most 86400";
    // Profiles are checked before the link: a good one reaches the port. A wrong family, an
    // unknown field, a missing or non-JSON file, a missing family or an unknown group each end
    // with status 2.
    QTest::newRow("apply a profile") << noFamily({QStringLiteral("apply"), file("good24g.json")}) << 1 << cannotOpen;
    QTest::newRow("profile of 1000M to a 24G") << serial24g({QStringLiteral("apply"), file("profile1000m.json")}) << 2 << "is of a 1000M radar, not of a 24G one";
    QTest::newRow("profile with a bad field") << noFamily({QStringLiteral("verify"), file("profile24g.json")}) << 2 << "no field \"uartx\"";
    QTest::newRow("profile missing") << noFamily({QStringLiteral("verify"), file("none.json")}) << 2 << "Cannot read the profile";
    QTest::newRow("profile not JSON") << noFamily({QStringLiteral("verify"), file("notjson.json")}) << 2 << "is not a JSON object";
    QTest::newRow("profile without family") << noFamily({QStringLiteral("apply"), file("nofamily.json")}) << 2 << "names no family";
    QTest::newRow("profile with group echo") << noFamily({QStringLiteral("apply"), file("badgroup.json")}) << 2 << "has no 24G group \"echo\"";
    QTest::newRow("apply without file") << noFamily({QStringLiteral("apply")}) << 2 << "Usage: apply FILE";
    QTest::newRow("count 0") << serial24g({QStringLiteral("stream"), QStringLiteral("--count"), QStringLiteral("0")}) << 2 << "Bad --count";
    QTest::newRow("duration -1") << serial24g({QStringLiteral("stream"), QStringLiteral("--duration"), QStringLiteral("-1")}) << 2 << "Bad --duration";
    // --password-file given with get is refused, the reason naming update as the command it goes
    // with.
    QTest::newRow("password file with get") << serial24g({QStringLiteral("--password-file"), directory.filePath(QStringLiteral("right.txt")), QStringLiteral("get"), QStringLiteral("ports")}) << 2 << "goes with update";
    QTest::newRow("update over can") << QStringList{QStringLiteral("--family"), QStringLiteral("24G"), QStringLiteral("--can"), QStringLiteral("virtualcan:can0"), QStringLiteral("update"), firmware} << 2 << "not over CAN";
    QTest::newRow("update missing file") << serial24g({QStringLiteral("update"), directory.filePath(QStringLiteral("none.hex"))}) << 2 << "Cannot read the firmware file";
    QTest::newRow("update empty file") << serial24g({QStringLiteral("update"), directory.filePath(QStringLiteral("empty.hex"))}) << 2 << "is empty";
    // The test's stdin is not a terminal and its settings store is empty.
    QTest::newRow("update without password") << serial24g({QStringLiteral("update"), firmware}) << 2 << "needs its password";
    // The password is checked before the port is opened: the wrong one ends with status 2, the
    // right one reaches the port.
    QTest::newRow("update wrong password") << serial24g({QStringLiteral("update"), firmware, QStringLiteral("--password-file"), directory.filePath(QStringLiteral("wrong.txt"))}) << 2 << "password is wrong";
    QTest::newRow("update right password") << serial24g({QStringLiteral("update"), firmware, QStringLiteral("--password-file"), directory.filePath(QStringLiteral("right.txt"))}) << 1 << cannotOpen;
}

// Every row must end with no stdout and exactly one stderr line that starts with the tool's name
// and contains the row's reason. Trimming drops the final newline, so it does not count as a
// second, empty line.
void TestCliCommandLine::exitStatus()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, reason);

    const CliRun run = CliRun::of(arguments);
    QCOMPARE_EXIT(run, exitCode);
    QVERIFY(run.out.isEmpty());
    const QList<QByteArray> lines = run.err.trimmed().split('\n');
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().startsWith("velmoro-cli: ") && lines.first().contains(reason.toUtf8()), run.err.constData());
    // The password is never printed.
    QVERIFY(!run.err.contains("2753"));
}

// --help prints to stdout with status 0, and each fragment, from option names to exit status notes
// and units, must appear in it.
void TestCliCommandLine::helpNamesEveryCommandAndExitStatus()
{
    const CliRun run = CliRun::of({QStringLiteral("--help")});
    QCOMPARE_EXIT(run, 0);
    for (const char *part : {"--family", "--force", "--serial", "--baud", "--parity", "--tcp", "--can", "--timeout",
                             "--count", "--duration", "--format", "--password-file", "--version", "info", "get GROUP",
                             "set GROUP JSON", "apply FILE", "verify FILE", "stream", "update FILE", "scan",
                             "UpdatePassword", "Exit status", "5 not a radar of the named family", "6 the radar",
                             "detectPeriod 50 to 1000 [ms]", "[km/h]"})
        QVERIFY2(run.out.contains(part), part);
}

void TestCliCommandLine::versionNamesTheTool()
{
    const CliRun run = CliRun::of({QStringLiteral("--version")});
    QCOMPARE_EXIT(run, 0);
    // The output must be exactly one line: the tool name, two or three dot-separated numbers and a
    // newline, with nothing before or after.
    QVERIFY2(QRegularExpression(QStringLiteral("^velmoro-cli \\d+\\.\\d+(\\.\\d+)?\n$")).match(QString::fromLatin1(run.out)).hasMatch(),
             run.out.constData());
}

QTEST_GUILESS_MAIN(TestCliCommandLine)
#include "tst_clicommandline.moc"
