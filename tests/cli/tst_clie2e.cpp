/*
 * Runs velmoro-cli against the radar simulator process and checks both what the tool prints and
 * what the radar ends up holding. Each test starts a simulator through startSimulator, passing the
 * family and any faults as options, and builds the link options with linkTo. It then runs the tool
 * once or twice with CliRun::of. Afterwards it reads the exit status, the JSON or CSV on stdout,
 * the stderr lines, and the requests the simulator recorded or the firmware image it wrote. The
 * simulator is held in a unique_ptr inside each test function, so each test or row talks to a
 * simulator of its own.
 */
#include "clirun.h"
#include "radarsimprocess.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

// velmoro-cli against the radar simulator, over a pseudo-terminal and over TCP.
class TestCliE2e : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void info24g_data();
    void info24g();
    void setDetectionReadBack_data();
    void setDetectionReadBack();
    void refusedWriteExits3();
    void streamFollowsTheProfile_data();
    void streamFollowsTheProfile();
    void info1000m();
    void update_data();
    void update();
    void silentRadarExits4_data();
    void silentRadarExits4();

private:
    QTemporaryDir directory;
    // Written once by initTestCase and passed by every update row with --password-file.
    QString passwordFile;
};

namespace {

// Frames an update may send again on a clean line: the resend time-out follows
// the radar's answer times, and under load an answer can come late.
constexpr int kLateAnswerResends = 3;

// Used by the data functions whose rows differ only in the link: a pseudo-terminal or TCP.
void addTransportRows()
{
    QTest::addColumn<bool>("tcp");
    QTest::newRow("pty") << false;
    QTest::newRow("tcp") << true;
}

} // namespace

void TestCliE2e::initTestCase()
{
    QVERIFY(directory.isValid());
    passwordFile = directory.filePath(QStringLiteral("password.txt"));
    QFile file(passwordFile);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("2753\n");
}

void TestCliE2e::info24g_data()
{
    addTransportRows();
}

// The expected values are what a simulator started with only --family 24G reports; each group of
// the info JSON is checked field by field.
void TestCliE2e::info24g()
{
    QFETCH(bool, tcp);
    const auto simulator = startSimulator(tcp, {QStringLiteral("--family"), QStringLiteral("24G")});
    QVERIFY(simulator->isRunning());

    const CliRun run = CliRun::of(QStringList{QStringLiteral("--family"), QStringLiteral("24G")} + linkTo(*simulator)
                                  + QStringList{QStringLiteral("info")});
    QCOMPARE_EXIT(run, 0);
    // A successful info run prints nothing at all to stderr.
    QVERIFY2(run.err.isEmpty(), run.err.constData());
    const QJsonObject info = run.json();
    QCOMPARE(info.value("family").toString(), QStringLiteral("24G"));

    const QJsonObject radar = info.value("radar").toObject();
    QCOMPARE(radar.value("version").toString(), QStringLiteral("2.1.0.5"));
    QCOMPARE(radar.value("deviceType").toInt(), 22);
    QCOMPARE(radar.value("model").toString(), QStringLiteral("KV-RT02"));

    const QJsonObject description = info.value("description").toObject();
    QCOMPARE(description.value("description").toString(), QStringLiteral("Velmoro radar simulator"));
    QCOMPARE(description.value("location").toString(), QStringLiteral("bench"));

    const QJsonObject ports = info.value("ports").toObject();
    QCOMPARE(ports.value("uartBaud").toString(), QStringLiteral("115200"));
    // Port settings carry both a label and an index, as uartBaud "115200" with index 3, and both
    // are checked.
    QCOMPARE(ports.value("uartBaudIndex").toInt(), 3);
    QCOMPARE(ports.value("uartParity").toString(), QStringLiteral("none"));
    QCOMPARE(ports.value("canBaud").toString(), QStringLiteral("500K"));
    QCOMPARE(ports.value("canBaudIndex").toInt(), 1);
    QCOMPARE(ports.value("canId").toString(), QStringLiteral("1A2B"));

    const QJsonObject detection = info.value("detection").toObject();
    QCOMPARE(detection.value("deviceNumber").toInt(), 0);
    QCOMPARE(detection.value("detectPeriod").toInt(), 100);
    QCOMPARE(detection.value("displayMode").toString(), QStringLiteral("Display1"));
    QCOMPARE(detection.value("displayModeCode").toInt(), 0);
    QCOMPARE(detection.value("comProtocol").toString(), QStringLiteral("KLV_F"));
    QCOMPARE(detection.value("comProtocolIndex").toInt(), 0);
    QCOMPARE(detection.value("canProtocol").toString(), QStringLiteral("CAN_KLV"));
    QCOMPARE(detection.value("uart").toBool(), true);

    const QJsonObject advanced = info.value("advanced").toObject();
    QCOMPARE(advanced.value("detectGate").toInt(), 100);
    QCOMPARE(advanced.value("breakGate").toInt(), 10);
    QCOMPARE(advanced.value("pulseWidth").toInt(), 50);
    QCOMPARE(advanced.value("speedMin").toInt(), 5);
    QCOMPARE(advanced.value("speedMax").toInt(), 120);
    QCOMPARE(advanced.value("adjust").toInt(), 50);
}

void TestCliE2e::setDetectionReadBack_data()
{
    addTransportRows();
}

void TestCliE2e::setDetectionReadBack()
{
    QFETCH(bool, tcp);
    const auto simulator = startSimulator(tcp, {QStringLiteral("--family"), QStringLiteral("24G")});
    QVERIFY(simulator->isRunning());
    // Both runs use the same link, so the get, in a second process, reads what the set left in the
    // simulator.
    const QStringList link = QStringList{QStringLiteral("--family"), QStringLiteral("24G")} + linkTo(*simulator);

    // The JSON names four fields only; the read-back below checks that canProtocol, uart and rs485
    // keep their values while rs232 takes the new one.
    const CliRun set = CliRun::of(link + QStringList{QStringLiteral("set"), QStringLiteral("detection"),
                                                     QStringLiteral("{\"detectPeriod\":250,\"displayMode\":\"Display3\","
                                                                    "\"comProtocol\":\"TF03\",\"rs232\":false}")});
    QCOMPARE_EXIT(set, 0);
    QVERIFY2(set.err.isEmpty(), set.err.constData());
    // The write keeps what the JSON does not name. Its 18-byte record before the
    // sum: device number 0, period 250, display mode 4 at 5, CAN protocol 1 and
    // COM protocol 5 at 13-14, UART and RS485 enabled at 17. A read follows it.
    const QList<QByteArray> requests = simulator->requests();
    // The write is the second to last request and the read the last, so at least two must have
    // been recorded.
    QVERIFY(requests.size() >= 2);
    const QByteArray write = requests.at(requests.size() - 2);
    QCOMPARE(requests.last(), QByteArray::fromHex("4b4c3c0900000000dc"));
    // The set prints the detection record it read after the write, so its detectPeriod already
    // shows 250.
    QCOMPARE(set.json().value("detectPeriod").toInt(), 250);
    QCOMPARE(write.size(), 35);
    QCOMPARE(write.left(8), QByteArray::fromHex("4b4c3c2300000001"));
    // Only the 18-byte record is compared here; the header is checked separately on its first 8
    // bytes.
    QCOMPARE(write.mid(16, 18), QByteArray::fromHex("0000fa00000400000000000000010500" "0003"));

    const CliRun get = CliRun::of(link + QStringList{QStringLiteral("get"), QStringLiteral("detection")});
    QCOMPARE_EXIT(get, 0);
    const QJsonObject detection = get.json();
    QCOMPARE(detection.value("detectPeriod").toInt(), 250);
    QCOMPARE(detection.value("displayMode").toString(), QStringLiteral("Display3"));
    QCOMPARE(detection.value("displayModeCode").toInt(), 4);
    QCOMPARE(detection.value("comProtocol").toString(), QStringLiteral("TF03"));
    QCOMPARE(detection.value("comProtocolIndex").toInt(), 5);
    QCOMPARE(detection.value("canProtocol").toString(), QStringLiteral("CAN_KLV"));
    QCOMPARE(detection.value("uart").toBool(), true);
    QCOMPARE(detection.value("rs485").toBool(), true);
    QCOMPARE(detection.value("rs232").toBool(), false);
}

// The simulator answers writes with ack status 5, so the tool exits 3 and stderr holds just the
// one line that names the status.
void TestCliE2e::refusedWriteExits3()
{
    const auto simulator = startSimulator(false, {QStringLiteral("--family"), QStringLiteral("24G"),
                                                  QStringLiteral("--ack-status"), QStringLiteral("5")});
    QVERIFY(simulator->isRunning());
    const CliRun run = CliRun::of(QStringList{QStringLiteral("--family"), QStringLiteral("24G")} + linkTo(*simulator)
                                  + QStringList{QStringLiteral("set"), QStringLiteral("advanced"),
                                                QStringLiteral("{\"adjust\":7}")});
    QCOMPARE_EXIT(run, 3);
    QCOMPARE(run.err, QByteArray("velmoro-cli: The radar refused the write with status 5.\n"));
}

void TestCliE2e::streamFollowsTheProfile_data()
{
    QTest::addColumn<bool>("tcp");
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("output");
    QTest::addColumn<bool>("hasValidity");
    QTest::addColumn<double>("step"); // metres from one height to the next, a step the protocol resolves
    QTest::addColumn<double>("corrupt"); // share of frames sent with a wrong check value
    // The corrupted row sends about three frames in ten with a wrong check value; the VER2 row
    // uses a 0.1 m step against 0.01 m elsewhere.
    QTest::newRow("24G KLV pty") << false << "24G" << "KLV" << true << 0.01 << 0.0;
    QTest::newRow("24G NRA24 tcp") << true << "24G" << "NRA24" << false << 0.01 << 0.0;
    QTest::newRow("24G KLV corrupted") << false << "24G" << "KLV" << true << 0.01 << 0.3;
    QTest::newRow("1000M KLV pty") << false << "1000M" << "KLV" << true << 0.01 << 0.0;
    QTest::newRow("1000M VER2 tcp") << true << "1000M" << "VER2" << false << 0.1 << 0.0;
}

// --span is step * 1000, so the ramp rises by step at each of its 1000 heights: 10 m in all for a
// 0.01 m step, 100 m for 0.1 m.
void TestCliE2e::streamFollowsTheProfile()
{
    QFETCH(bool, tcp);
    QFETCH(QString, family);
    QFETCH(QString, output);
    QFETCH(bool, hasValidity);
    QFETCH(double, step);
    QFETCH(double, corrupt);
    // A ramp over 100 s at 10 heights a second, rising by step from one height to the next.
    const auto simulator = startSimulator(tcp, {QStringLiteral("--family"), family, QStringLiteral("--output"), output,
                                                QStringLiteral("--rate"), QStringLiteral("10"), QStringLiteral("--profile"),
                                                QStringLiteral("ramp"), QStringLiteral("--height"), QStringLiteral("5"),
                                                QStringLiteral("--span"), QString::number(step * 1000), QStringLiteral("--period"),
                                                QStringLiteral("100"), QStringLiteral("--corrupt"),
                                                QString::number(corrupt), QStringLiteral("--seed"), QStringLiteral("7")});
    QVERIFY(simulator->isRunning());
    // --count 20 ends the stream after 20 heights, so the tool exits by itself with status 0.
    const CliRun run = CliRun::of(QStringList{QStringLiteral("--family"), family} + linkTo(*simulator)
                                  + QStringList{QStringLiteral("stream"), QStringLiteral("--count"), QStringLiteral("20")});
    QCOMPARE_EXIT(run, 0);
    // Frames that fail their check are reported on stderr and give no row.
    // KLV frames share their 4B 4C header with the configuration frames: where
    // a run of bad height frames spans a header's whole declared length, the
    // receiver cannot tell them from a bad configuration frame and names that.
    const QRegularExpression checksumLine(QStringLiteral("^velmoro-cli: checksum error \\((KLV|[0-9a-f]{2})\\)$"));
    // Every stderr line is collected; the summary is taken off the end, and each line left must be
    // a checksum error.
    QList<QByteArray> errors = run.err.trimmed().split('\n');
    // The summary comes last; it counts the frames that failed while heights streamed.
    const QRegularExpression summary(QStringLiteral("^velmoro-cli: summary count=20 min_m=\\d+\\.\\d{3} max_m=\\d+\\.\\d{3} "
                                                    "mean_m=\\d+\\.\\d{3} checksum_errors=(\\d+) longest_gap_s=\\d+\\.\\d{3}$"));
    const QRegularExpressionMatch summaryMatch = summary.match(QString::fromLatin1(errors.takeLast()));
    QVERIFY2(summaryMatch.hasMatch(), run.err.constData());
    for (const QByteArray &line : qAsConst(errors))
        QVERIFY2(checksumLine.match(QString::fromLatin1(line)).hasMatch(), line.constData());
    // Errors before the stream began (while the radar was read) are not counted.
    const int counted = summaryMatch.captured(1).toInt();
    QVERIFY(counted <= errors.size());
    // A corrupted stream must count at least one error and show a KLV one; a clean stream shows
    // none, counted or not.
    QCOMPARE(counted > 0, corrupt != 0.0);
    QCOMPARE(run.err.contains("velmoro-cli: checksum error (KLV)"), corrupt != 0.0);

    const QList<QByteArray> lines = run.out.trimmed().split('\n');
    // One header line plus the 20 rows asked for with --count 20.
    QCOMPARE(lines.size(), 21);
    QCOMPARE(lines.first(), QByteArray("local_time,elapsed_s,height_m,validity,channel,device"));
    // Each row holds ISO local time with milliseconds and an optional zone suffix, then elapsed
    // seconds and the height in metres to three decimals. Validity digits that may be empty
    // follow, then channel 1 and an empty device field.
    const QRegularExpression row(QStringLiteral("^(\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}[^,]*),(\\d+\\.\\d{3}),"
                                                "(\\d+\\.\\d{3}),(\\d*),1,$"));
    double firstHeight = 0;
    double lastElapsed = -1;
    int lastStep = -1;
    for (int i = 1; i < lines.size(); ++i) {
        const QRegularExpressionMatch match = row.match(QString::fromLatin1(lines.at(i)));
        QVERIFY2(match.hasMatch(), lines.at(i).constData());
        QVERIFY(QDateTime::fromString(match.captured(1), Qt::ISODateWithMs).isValid());
        const double elapsed = match.captured(2).toDouble();
        // Elapsed seconds may repeat from one row to the next but never go back.
        QVERIFY(elapsed >= lastElapsed);
        lastElapsed = elapsed;
        const double height = match.captured(3).toDouble();
        if (i == 1)
            firstHeight = height;
        // Each height is a later point of the ramp; without lost frames, the next one.
        const double steps = (height - firstHeight) / step;
        QVERIFY2(qAbs(steps - std::round(steps)) < 0.15, lines.at(i).constData());
        const int stepIndex = int(std::round(steps));
        // A clean stream must show consecutive steps, a corrupted one only rising steps, since
        // heights whose frames failed give no row.
        QVERIFY2(corrupt > 0 ? stepIndex > lastStep : stepIndex == lastStep + 1, lines.at(i).constData());
        lastStep = stepIndex;
        QCOMPARE(match.captured(4).isEmpty(), !hasValidity);
    }
    // The first height must lie on the ramp, for a 0.01 m step at least 5 m and below 15 m.
    QVERIFY(firstHeight >= 5.0 && firstHeight < 5.0 + step * 1000);
}

// Over a pseudo-terminal only. The 1000M info reports radar fields that the 24G one lacks, such as
// output type and antenna scan, and gives the baud as text with index 5.
void TestCliE2e::info1000m()
{
    const auto simulator = startSimulator(false, {QStringLiteral("--family"), QStringLiteral("1000M")});
    QVERIFY(simulator->isRunning());
    const CliRun run = CliRun::of(QStringList{QStringLiteral("--family"), QStringLiteral("1000M")} + linkTo(*simulator)
                                  + QStringList{QStringLiteral("info")});
    QCOMPARE_EXIT(run, 0);
    const QJsonObject info = run.json();
    const QJsonObject radar = info.value("radar").toObject();
    QCOMPARE(radar.value("model").toString(), QStringLiteral("5 - HX500"));
    QCOMPARE(radar.value("version").toString(), QStringLiteral("1.4.2"));
    QCOMPARE(radar.value("outputType").toString(), QStringLiteral("target"));
    QCOMPARE(radar.value("antennaScan").toBool(), true);
    QCOMPARE(radar.value("period").toString(), QStringLiteral("10ms"));
    QCOMPARE(radar.value("outputRate").toString(), QStringLiteral("50Hz"));
    QVERIFY(info.value("detection").toObject().contains("protocolNumber"));
    QCOMPARE(info.value("ports").toObject().value("baud").toString(), QStringLiteral("115200"));
    QCOMPARE(info.value("ports").toObject().value("baudIndex").toInt(), 5);
}

void TestCliE2e::update_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<bool>("tcp");
    QTest::addColumn<QStringList>("faults");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<bool>("written");
    QTest::addColumn<int>("extraBlockFrames"); // at most, beyond one per block; -1: not counted

    const QByteArray written("The radar reports the firmware written.");
    const QByteArray refused("The radar refused the update (status 3).");
    QTest::newRow("24G") << "24G" << false << QStringList{} << 0 << written << true << 0;
    QTest::newRow("77G") << "77G" << false << QStringList{} << 0 << written << true << 0;
    QTest::newRow("1000M") << "1000M" << false << QStringList{} << 0 << written << true << 0;
    // Over TCP the link has no rate to follow.
    QTest::newRow("1000M over TCP") << "1000M" << true << QStringList{} << 0 << written << true << 0;
    // Refused rows write no image, so their block count is never read and is set to -1.
    QTest::newRow("24G refused") << "24G" << false << QStringList{"--ack-status", "3"} << 3 << refused << false
                                 << -1;
    QTest::newRow("1000M refused") << "1000M" << false << QStringList{"--ack-status", "3"} << 3 << refused << false
                                   << -1;
    // The radar wrote the image, but its answer was lost and the repeated 0x1E
    // finds the transfer forgotten: not a failure, an unknown result.
    QTest::newRow("1000M finish answer lost") << "1000M" << false << QStringList{"--drop-reply", "1e:1"} << 4
                                              << QByteArray("the result is unknown; check the radar's version.")
                                              << true << 0;
    // A block answered 400 ms late goes out again meanwhile (at most four
    // times: 20, 40, 80, 160 ms); the echoes of those copies send nothing twice.
    QTest::newRow("1000M slow answer to a block") << "1000M" << false << QStringList{"--delay-reply", "1d:3:400"}
                                                  << 0 << written << true << 4;
}

// Writes a 2400-byte image, starts a simulator with the row's faults and runs update with the
// password file. It then checks the last stderr line, the image the simulator stored and how many
// block frames it received.
void TestCliE2e::update()
{
    QFETCH(QString, family);
    QFETCH(bool, tcp);
    QFETCH(QStringList, faults);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, message);
    QFETCH(bool, written);
    QFETCH(int, extraBlockFrames);

    QByteArray image;
    // The bytes follow i * 7 + i / 256 truncated to a char, so each 256-byte run differs from the
    // one before and a misplaced block changes the comparison.
    for (int i = 0; i < 2400; ++i)
        image.append(char(i * 7 + i / 256));
    const QString firmware = directory.filePath(QStringLiteral("firmware.hex"));
    QFile file(firmware);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(image);
    file.close();

    QStringList options{QStringLiteral("--family"), family, QStringLiteral("--rate"), QStringLiteral("0")};
    if (!tcp)
        options << QStringLiteral("--strict-baud");
    const auto simulator = startSimulator(tcp, options + faults);
    QVERIFY(simulator->isRunning());
    // Timed from before the tool starts, so the 30-second limit on refused updates covers the
    // whole run.
    QElapsedTimer clock;
    clock.start();
    const CliRun run = CliRun::of(QStringList{QStringLiteral("--family"), family} + linkTo(*simulator)
                                  + QStringList{QStringLiteral("update"), firmware, QStringLiteral("--password-file"),
                                                passwordFile});
    QCOMPARE_EXIT(run, exitCode);
    // Success, refusal and an unknown result each end stderr with the row's message, and the
    // password from the file never appears.
    QVERIFY2(run.err.endsWith(message + "\n"), run.err.constData());
    QVERIFY(!run.err.contains("2753"));
    if (exitCode == 3)
        QVERIFY2(clock.elapsed() < 30000, qPrintable(QString::number(clock.elapsed())));

    const bool qvFamily = family != QLatin1String("24G");
    // 24G sends 64-byte blocks and the other families 240-byte ones: 2400 bytes make 38 blocks of
    // 64, the last holding 32 bytes, or exactly 10 blocks of 240.
    const int blockSize = qvFamily ? 240 : 64;
    const int blocks = (image.size() + blockSize - 1) / blockSize;
    QFile imageFile(simulator->imagePath());
    // A refused update must leave no image file at all.
    if (!written) {
        QVERIFY(!imageFile.exists());
        return;
    }
    QVERIFY2(run.err.contains("progress 100%\n"), run.err.constData());
    // The 1000M image keeps the padding of its last block.
    const QByteArray expected = qvFamily ? image + QByteArray(blocks * 240 - image.size(), '\0') : image;
    // The file is waited for, since the simulator may store it only after the tool has exited.
    QTRY_VERIFY(imageFile.exists());
    QVERIFY(imageFile.open(QIODevice::ReadOnly));
    QCOMPARE(imageFile.readAll(), expected);

    int blockFrames = 0;
    const quint8 blockCommand = qvFamily ? 0x1D : 0x15;
    // A request counts as a block frame when the byte at offset 2 is the family's block command
    // and the frame has the family's full size, 248 or 86 bytes.
    for (const QByteArray &request : simulator->requests())
        blockFrames += request.size() > 2 && quint8(request.at(2)) == blockCommand
                       && request.size() == (qvFamily ? 248 : 86);
    // There must be at least one frame per block and at most blocks + extraBlockFrames +
    // kLateAnswerResends: for the slow 1000M row, 10 to 17.
    QVERIFY2(blockFrames >= blocks && blockFrames <= blocks + extraBlockFrames + kLateAnswerResends,
             qPrintable(QStringLiteral("%1 block frames for %2 blocks").arg(blockFrames).arg(blocks)));
}

void TestCliE2e::silentRadarExits4_data()
{
    QTest::addColumn<bool>("tcp");
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QByteArray>("reply");
    // The reply text names the request the tool waits on first: 0x0B for 24G, even before get, and
    // 0x70 for 1000M.
    QTest::newRow("24G info pty") << false << "24G" << "info" << QByteArray("answer to the device information request (0x0B)");
    // The radar is asked what it is before anything else.
    QTest::newRow("24G get tcp") << true << "24G" << "get" << QByteArray("answer to the device information request (0x0B)");
    QTest::newRow("1000M info pty") << false << "1000M" << "info" << QByteArray("answer to the radar information read (0x70)");
}

void TestCliE2e::silentRadarExits4()
{
    QFETCH(bool, tcp);
    QFETCH(QString, family);
    QFETCH(QString, command);
    QFETCH(QByteArray, reply);
    const auto simulator = startSimulator(tcp, {QStringLiteral("--family"), family, QStringLiteral("--silent")});
    QVERIFY(simulator->isRunning());
    // A 0.5 s timeout keeps these runs short, and the tool repeats it in its message as "within
    // 0.5 s".
    QStringList arguments = QStringList{QStringLiteral("--family"), family, QStringLiteral("--timeout"),
                                        QStringLiteral("0.5")} + linkTo(*simulator) + QStringList{command};
    // get needs a group; ports is given so that only the radar's silence makes the run fail.
    if (command == QLatin1String("get"))
        arguments << QStringLiteral("ports");
    const CliRun run = CliRun::of(arguments);
    QCOMPARE_EXIT(run, 4);
    QCOMPARE(run.err, "velmoro-cli: No " + reply + " within 0.5 s.\n");
    QVERIFY(run.out.isEmpty());
}

QTEST_GUILESS_MAIN(TestCliE2e)
#include "tst_clie2e.moc"
