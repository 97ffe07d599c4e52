/*
 * Runs velmoro-cli against the radar simulator to check that settings writes are confirmed by
 * reading them back even when acknowledgements or writes are lost, that a profile file or standard
 * input can be verified, applied and verified again, and that stream --format jsonl prints one
 * JSON object per height. Write counts come from the simulator's request log through writesOf,
 * which tells a write from a read by the frame's access byte. The simulators run with
 * --strict-baud where a row changes the line rate, so any later command has to pass the new --baud
 * to reach the radar.
 */
#include "clirun.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

// Writes that are confirmed by reading them back, profiles applied and
// verified, and heights as JSON lines: velmoro-cli against the simulator.
class TestCliProfile : public QObject
{
    Q_OBJECT

private slots:
    void writeConfirmedByReadBack_data();
    void writeConfirmedByReadBack();
    void applyThenVerify_data();
    void applyThenVerify();
    void streamAsJsonLines_data();
    void streamAsJsonLines();

private:
    // Holds golden.json, written again for each row of applyThenVerify.
    QTemporaryDir directory;
};

namespace {

// The settings writes the radar received with the command byte: access flag 1
// in a "KL" frame, 0 in a 1000M frame.
int writesOf(const QList<QByteArray> &requests, quint8 command)
{
    // For example, a "KL" frame longer than 9 bytes whose byte 2 is the command and whose byte 7
    // is 1 counts once; the 9-byte read of the same setting is not counted.
    int writes = 0;
    for (const QByteArray &request : requests) {
        // A read request is the shortest frame of each kind (9 and 6 bytes).
        if (request.size() < 6 || quint8(request.at(2)) != command)
            continue;
        const bool klWrite = request.startsWith("KL") && request.size() > 9 && request.at(7) == 1;
        const bool qvWrite = request.startsWith("QV") && request.at(4) == 0;
        // A frame that starts with neither prefix is never counted.
        writes += klWrite || qvWrite ? 1 : 0;
    }
    return writes;
}

} // namespace

void TestCliProfile::writeConfirmedByReadBack_data()
{
    QTest::addColumn<QStringList>("simulator");
    QTest::addColumn<QStringList>("command");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value"); // the field as read back, as text
    QTest::addColumn<int>("writeCommand");
    QTest::addColumn<int>("writes");
    QTest::addColumn<QStringList>("readBack"); // the link options that reach the radar afterwards

    const QStringList set{QStringLiteral("set")};
    // A dropped acknowledgement still expects one write, since the read-back shows the value
    // arrived; in the next row the first write is lost, so a second write is expected.
    QTest::newRow("acknowledgement lost")
        << QStringList{"--family", "24G", "--drop-acks"} << set + QStringList{"advanced", "{\"adjust\":7}"} << "adjust"
        << "7" << 0x3D << 1 << QStringList();
    QTest::newRow("write lost, sent again")
        << QStringList{"--family", "24G", "--lose-writes", "1"} << set + QStringList{"advanced", "{\"adjust\":7}"}
        << "adjust" << "7" << 0x3D << 2 << QStringList();
    QTest::newRow("acknowledgement lost, new UART rate")
        << QStringList{"--family", "24G", "--drop-acks", "--strict-baud"}
        << set + QStringList{"ports", "{\"uartBaud\":9600}"} << "uartBaud" << "9600" << 0x06 << 1
        << QStringList{"--baud", "9600"};
    QTest::newRow("1000M answer lost")
        << QStringList{"--family", "1000M", "--drop-acks"} << set + QStringList{"detection", "{\"detectPeriod\":200}"}
        << "detectPeriod" << "200" << 0x20 << 1 << QStringList();
    QTest::newRow("1000M new rate")
        << QStringList{"--family", "1000M", "--strict-baud"} << set + QStringList{"ports", "{\"baud\":\"921600\"}"}
        << "baud" << "921600" << 0x24 << 1 << QStringList{"--baud", "921600"};
}

void TestCliProfile::writeConfirmedByReadBack()
{
    QFETCH(QStringList, simulator);
    QFETCH(QStringList, command);
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(int, writeCommand);
    QFETCH(int, writes);
    QFETCH(QStringList, readBack);
    const auto radar = startSimulator(false, simulator);
    QVERIFY(radar->isRunning());
    const CliRun run = CliRun::of(linkTo(*radar) + command);
    QCOMPARE_EXIT(run, 0);
    QVERIFY2(run.err.isEmpty(), run.err.constData());
    // toVariant().toString() turns both kinds into text: a number 7 reads as "7" and the text
    // "921600" stays as it is.
    QCOMPARE(run.json().value(field).toVariant().toString(), value);
    QCOMPARE(writesOf(radar->requests(), quint8(writeCommand)), writes);

    // The radar holds the value, at the rate it now has.
    const CliRun get = CliRun::of(linkTo(*radar) + readBack + QStringList{QStringLiteral("get"), command.at(1)});
    QCOMPARE_EXIT(get, 0);
    QCOMPARE(get.json().value(field).toVariant().toString(), value);
}

void TestCliProfile::applyThenVerify_data()
{
    QTest::addColumn<bool>("tcp");
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("changes"); // group -> field -> value, merged into the radar's info
    QTest::addColumn<QStringList>("written");
    QTest::addColumn<QStringList>("afterwards"); // link options once the profile is in
    QTest::addColumn<bool>("fromStdin");

    QTest::newRow("24G pty, new UART rate")
        << false << "24G"
        << "{\"description\":{\"location\":\"line 3\"},\"detection\":{\"detectPeriod\":250},"
           "\"ports\":{\"uartBaud\":9600,\"uartBaudIndex\":7}}"
        << QStringList{"description", "detection", "ports"} << QStringList{"--baud", "9600"} << false;
    QTest::newRow("24G from standard input")
        << false << "24G" << "{\"advanced\":{\"adjust\":9},\"detection\":{\"comProtocol\":\"NRA24\"}}"
        << QStringList{"detection", "advanced"} << QStringList() << true;
    QTest::newRow("77G tcp") << true << "77G" << "{\"advanced\":{\"speedMax\":200},\"ports\":{\"canId\":\"7FF\"}}"
                             << QStringList{"advanced", "ports"} << QStringList() << false;
    QTest::newRow("1000M pty, new rate")
        << false << "1000M" << "{\"detection\":{\"detectPeriod\":200},\"ports\":{\"baud\":\"921600\"}}"
        << QStringList{"detection", "ports"} << QStringList{"--baud", "921600"} << false;
}

void TestCliProfile::applyThenVerify()
{
    QFETCH(bool, tcp);
    QFETCH(QString, family);
    QFETCH(QString, changes);
    QFETCH(QStringList, written);
    QFETCH(QStringList, afterwards);
    QFETCH(bool, fromStdin);

    // The golden profile: a radar's info with the changes.
    const auto radar = startSimulator(tcp, {QStringLiteral("--family"), family, QStringLiteral("--strict-baud")});
    QVERIFY(radar->isRunning());
    const CliRun info = CliRun::of(linkTo(*radar) + QStringList{QStringLiteral("info")});
    QCOMPARE_EXIT(info, 0);
    // The profile starts as the radar's own info, so only the changed fields differ from the
    // radar.
    QJsonObject profile = info.json();
    const QJsonObject changed = QJsonDocument::fromJson(changes.toUtf8()).object();
    for (auto group = changed.constBegin(); group != changed.constEnd(); ++group) {
        QJsonObject fields = profile.value(group.key()).toObject();
        const QJsonObject values = group.value().toObject();
        for (auto field = values.constBegin(); field != values.constEnd(); ++field)
            fields.insert(field.key(), field.value());
        // A text and its index must agree: a changed text goes alone.
        for (auto field = values.constBegin(); field != values.constEnd(); ++field) {
            if (!values.contains(field.key() + QStringLiteral("Index")))
                fields.remove(field.key() + QStringLiteral("Index"));
        }
        profile.insert(group.key(), fields);
    }
    const QByteArray profileJson = QJsonDocument(profile).toJson();
    const QString file = directory.filePath(QStringLiteral("golden.json"));
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(profileJson);
    out.close();
    // "-" makes the tool read standard input; profileJson is passed to every run as input, but it
    // is read only in that case.
    const QString source = fromStdin ? QStringLiteral("-") : file;

    // The radar differs from the profile in every field changed.
    const CliRun before = CliRun::of(linkTo(*radar) + QStringList{QStringLiteral("verify"), source}, 60000, profileJson);
    // Exit code 6 reports differences; each changed field must appear among them, though other
    // fields may appear too.
    QCOMPARE_EXIT(before, 6);
    const QJsonObject differences = before.json().value("differences").toObject();
    for (auto group = changed.constBegin(); group != changed.constEnd(); ++group) {
        const QJsonObject values = group.value().toObject();
        for (auto field = values.constBegin(); field != values.constEnd(); ++field)
            QVERIFY2(differences.value(group.key()).toObject().contains(field.key()), qPrintable(field.key()));
    }

    const CliRun apply = CliRun::of(linkTo(*radar) + QStringList{QStringLiteral("apply"), source}, 60000, profileJson);
    QCOMPARE_EXIT(apply, 0);
    QVERIFY2(apply.err.isEmpty(), apply.err.constData());
    // Compared in order, so the order is the tool's: the standard input row expects detection
    // before advanced, although QJsonObject sorts the profile's keys the other way.
    QCOMPARE(apply.json().value("written").toVariant().toStringList(), written);
    QVERIFY(apply.json().value("differences").toObject().isEmpty());

    // After a new rate, afterwards carries the --baud the radar now listens at, because the strict
    // simulator ignores other speeds.
    const CliRun after = CliRun::of(linkTo(*radar) + afterwards + QStringList{QStringLiteral("verify"), source}, 60000,
                                    profileJson);
    QCOMPARE_EXIT(after, 0);
    QVERIFY(after.json().value("differences").toObject().isEmpty());
}

void TestCliProfile::streamAsJsonLines_data()
{
    QTest::addColumn<QString>("family");
    // The 24G controller and the 1000M controller each give a KLV height its validity.
    QTest::newRow("24G") << QStringLiteral("24G");
    QTest::newRow("1000M") << QStringLiteral("1000M");
}

void TestCliProfile::streamAsJsonLines()
{
    QFETCH(QString, family);
    // At rate 20 the simulator sends the fixed height 7.25 m, so every line and the summary can be
    // checked exactly.
    const auto radar = startSimulator(false, {QStringLiteral("--family"), family, QStringLiteral("--rate"),
                                              QStringLiteral("20"), QStringLiteral("--height"), QStringLiteral("7.25")});
    QVERIFY(radar->isRunning());
    const CliRun run = CliRun::of(linkTo(*radar) + QStringList{QStringLiteral("stream"), QStringLiteral("--count"),
                                                               QStringLiteral("5"), QStringLiteral("--format"),
                                                               QStringLiteral("jsonl")});
    QCOMPARE_EXIT(run, 0);
    const QList<QByteArray> lines = run.out.trimmed().split('\n');
    // --count 5 gives exactly five lines: no header and no summary on stdout.
    QCOMPARE(lines.size(), 5);
    double lastElapsed = -1;
    for (const QByteArray &line : lines) {
        const QJsonObject height = QJsonDocument::fromJson(line).object();
        QCOMPARE(height.value("height_m").toDouble(), 7.25);
        // A default of -1 makes a missing validity fail instead of reading as 0.
        QCOMPARE(height.value("validity").toInt(-1), 100);
        QCOMPARE(height.value("channel").toInt(), 1);
        QCOMPARE(height.value("port").toString(), radar->ptyPath());
        QVERIFY(QDateTime::fromString(height.value("time").toString(), Qt::ISODateWithMs).isValid());
        // Starting from -1 lets the first line pass; after that elapsed_s may repeat but must
        // never go back.
        QVERIFY(height.value("elapsed_s").toDouble() >= lastElapsed);
        lastElapsed = height.value("elapsed_s").toDouble();
    }
    // The fixed height makes min, max and mean all 7.250 with three decimals; longest_gap_s
    // depends on timing, so only its name is checked.
    QVERIFY2(run.err.startsWith("velmoro-cli: summary count=5 min_m=7.250 max_m=7.250 mean_m=7.250 checksum_errors=0 "
                                "longest_gap_s="),
             run.err.constData());
}

QTEST_GUILESS_MAIN(TestCliProfile)
#include "tst_cliprofile.moc"
