/*
 * Checks Radar1000mController against byte frames that start with 51 56 and against VER2 height
 * frames that start with aa 55. Each slot feeds prepared bytes to receiveBytes or calls a request
 * method, then reads the results from QSignalSpy records of sendBytes and the controller's
 * signals, or from public members such as comReplied, deviceText and dataBuffer. The firmware
 * cases work on the controller's update member, which must be given begin() and then fileChosen()
 * before an enter answer counts. The last case runs an external simulator on a pseudo terminal and
 * wires the serial port to the controller in both directions.
 */
#include "radar1000mcontroller.h"
#include "radarsimprocess.h"
#include "testfile.h"

#include <QSerialPort>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using Outcome = Radar1000mController::Outcome;
using State = FirmwareUpdate::State;

// Lets QVariant hold these payload types, so spies can store them and value<T>() can read them
// back.
Q_DECLARE_METATYPE(QvPayloads::RadarInfo)
Q_DECLARE_METATYPE(QvPayloads::DetectionSettings)
Q_DECLARE_METATYPE(QvPayloads::PortSettings)

Q_DECLARE_METATYPE(FirmwareOutcome)

namespace {

// Converts hex text to bytes; the spaces in the frames below only group the fields for reading.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// Calls the timer's timeout signal directly, so its connected slots run at once without waiting
// for the interval or starting the timer.
void fire(QTimer &timer)
{
    QVERIFY(QMetaObject::invokeMethod(&timer, "timeout", Qt::DirectConnection));
}

// Model 5, version 1.4.2, output type 1, antenna scan on, period code 20.
const QByteArray infoReply = hex("5156 70 0e 00 05 01 04 02 01 00 01 14 47");
// Reserved bytes 0a 0b 0c 0d, protocol 1 (VER2), period 100.
const QByteArray detectionReadReply = hex("5156 20 0c 00 0a0b0c0d 01 64 66");
// The fourth byte gives the frame length: 08 here, eight bytes in all, with the status byte 00
// after it.
const QByteArray detectionWritten = hex("5156 20 08 00 00 00 cf");
// Same frame with status 03, so its last byte differs too.
const QByteArray detectionRefused = hex("5156 20 08 03 00 00 d2");
// Also byte for byte the frame that writePortSettings(5, 7) sends in requests().
const QByteArray portReply = hex("5156 24 08 00 05 07 df");
// A ten-byte answer to command 1b whose four status bytes are all zero.
const QByteArray enterReply = hex("5156 1b 0a 00 00000000 cc");
// VER2 frames: 12.3 m, 0 m, and 12.3 m with its check bytes swapped.
const QByteArray ver123 = hex("aa55 7b00 0102030405060708090a0b0c0d0e0f10 ec25");
// Each VER2 frame differs from the others only in the two bytes after aa55 and in its last two
// check bytes.
const QByteArray ver0 = hex("aa55 0000 0102030405060708090a0b0c0d0e0f10 4e28");
// Same bytes as ver123 but with its two check bytes swapped, so the check fails.
const QByteArray verBadCrc = hex("aa55 7b00 0102030405060708090a0b0c0d0e0f10 25ec");

// Collects the first argument of each recorded emission, in order of emission.
QList<double> heightsOf(const QSignalSpy &spy)
{
    QList<double> heights;
    for (const QList<QVariant> &arguments : spy)
        heights.append(arguments.first().toDouble());
    return heights;
}

} // namespace

class TestRadar1000mController : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void requests_data();
    void requests();
    void detectionWriteKeepsReservedBytes();
    void radarInfoMarksReplied();
    void detectionReplies_data();
    void detectionReplies();
    void portSettingsReply();
    void badFrameYieldsNoValue();
    void everyVer2FrameOfAChunk();
    void detectionReplySwitchesHeightDecoding();
    void enterAnswer_data();
    void enterAnswer();
    void simulatorOverPty();
};

// Registers at run time the argument types that the spies in this class record and the data
// columns hold.
void TestRadar1000mController::initTestCase()
{
    qRegisterMetaType<QvPayloads::RadarInfo>();
    qRegisterMetaType<QvPayloads::DetectionSettings>();
    qRegisterMetaType<QvPayloads::PortSettings>();
    qRegisterMetaType<ChecksumRecord>();
    qRegisterMetaType<Outcome>();
    qRegisterMetaType<FirmwareOutcome>();
}

// The int column picks one request call in requests(); each row's frame is the exact bytes that
// call must send.
void TestRadar1000mController::requests_data()
{
    QTest::addColumn<int>("request");
    QTest::addColumn<QByteArray>("frame");

    QTest::newRow("radar info read") << 0 << hex("5156 70 06 01 1e");
    QTest::newRow("detection read") << 1 << hex("5156 20 06 01 ce");
    QTest::newRow("port read") << 2 << hex("5156 24 06 01 d2");
    // Before any detection read reply, the four reserved bytes are sent as zeros; 01 and 64 are
    // the arguments 1 and 100 of writeDetection.
    QTest::newRow("detection write before any read: four zero bytes")
        << 3 << hex("5156 20 0c 00 00000000 01 64 38");
    // Port number 5 and device 7 appear as the bytes 05 07.
    QTest::newRow("port write") << 4 << hex("5156 24 08 00 05 07 df");
}

void TestRadar1000mController::requests()
{
    QFETCH(int, request);
    QFETCH(QByteArray, frame);

    Radar1000mController radar;
    QSignalSpy sent(&radar, &RadarController::sendBytes);
    // Codes 0 to 4 match the rows in requests_data in order.
    switch (request) {
    case 0: radar.readRadarInfo(); break;
    case 1: radar.readDetection(); break;
    case 2: radar.readPortSettings(); break;
    case 3: radar.writeDetection(1, 100); break;
    case 4: radar.writePortSettings(5, 7); break;
    }
    // Each request emits exactly one sendBytes.
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().first().toByteArray(), frame);
}

// The read reply stores the reserved bytes 0a0b0c0d, and a later write sends them back unchanged.
void TestRadar1000mController::detectionWriteKeepsReservedBytes()
{
    Radar1000mController radar;
    QSignalSpy sent(&radar, &RadarController::sendBytes);
    radar.receiveBytes(detectionReadReply);
    radar.writeDetection(3, 120);
    QCOMPARE(sent.size(), 1);
    // 03 and 78 are the arguments 3 and 120 (0x78 is 120).
    QCOMPARE(sent.first().first().toByteArray(), hex("5156 20 0c 00 0a0b0c0d 03 78 7c"));
}

void TestRadar1000mController::radarInfoMarksReplied()
{
    Radar1000mController radar;
    QSignalSpy infos(&radar, &Radar1000mController::radarInfoReceived);

    // A reply too short for its fields shows nothing and marks nothing replied.
    radar.receiveBytes(hex("5156 70 08 00 05 01 25"));
    QVERIFY(infos.isEmpty());
    // Any frame sets online, but comReplied needs a radar info reply that decodes.
    QVERIFY(radar.online && !radar.comReplied);

    radar.receiveBytes(infoReply);
    QCOMPARE(infos.size(), 1);
    const auto info = infos.first().first().value<QvPayloads::RadarInfo>();
    QCOMPARE(info.modelCode, quint8(5));
    QCOMPARE(info.periodCode, quint8(20));
    QVERIFY(radar.comReplied);
    // The three version bytes 01 04 02 of infoReply become the text "1.4.2".
    QCOMPARE(radar.deviceText, QStringLiteral("1.4.2"));
    // A decoded reply leaves the reply timer set to two seconds.
    QCOMPARE(radar.comReplyTimer.interval(), 2000);
}

// Rows set the reply fed in, the outcome expected, its text argument, and whether
// detectionSettingsReceived fires and the protocol number changes.
void TestRadar1000mController::detectionReplies_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<Outcome>("expected");
    QTest::addColumn<QString>("argument");
    QTest::addColumn<bool>("settingsShown");

    // Only the 12-byte read reply shows settings; its protocol byte 01 becomes protocolNumber.
    QTest::newRow("read reply") << detectionReadReply << Outcome::DetectionReadFinished << "20" << true;
    // An 8-byte detection frame counts as a write result: status 0 reports DetectionWritten with
    // the command 20 as its argument, and any other status reports the refusal with that status.
    QTest::newRow("8 bytes, status 0: a write result") << detectionWritten << Outcome::DetectionWritten << "20" << false;
    QTest::newRow("8 bytes, status 3: refused") << detectionRefused << Outcome::DetectionWriteRefused << "3" << false;
}

void TestRadar1000mController::detectionReplies()
{
    QFETCH(QByteArray, reply);
    QFETCH(Outcome, expected);
    QFETCH(QString, argument);
    QFETCH(bool, settingsShown);

    Radar1000mController radar;
    QSignalSpy settings(&radar, &Radar1000mController::detectionSettingsReceived);
    QSignalSpy outcomes(&radar, &Radar1000mController::outcome);
    radar.receiveBytes(reply);
    QCOMPARE(outcomes.size(), 1);
    QCOMPARE(outcomes.first().at(0).value<Outcome>(), expected);
    // The argument is text: the command in hex for a write, or the status number for a refusal.
    QCOMPARE(outcomes.first().at(1).toString(), argument);
    QCOMPARE(settings.size(), settingsShown ? 1 : 0);
    // With no read reply, protocolNumber keeps its starting value 0.
    QCOMPARE(radar.protocolNumber(), settingsShown ? 1 : 0);
}

// Bytes 05 and 07 of portReply come out as baudIndex 5 and deviceNumber 7.
void TestRadar1000mController::portSettingsReply()
{
    Radar1000mController radar;
    QSignalSpy ports(&radar, &Radar1000mController::portSettingsReceived);
    radar.receiveBytes(portReply);
    QCOMPARE(ports.size(), 1);
    const auto settings = ports.first().first().value<QvPayloads::PortSettings>();
    QCOMPARE(settings.baudIndex, quint8(5));
    QCOMPARE(settings.deviceNumber, quint8(7));
}

// A frame whose check byte does not match emits no value, one checksum record, and a ChecksumError
// outcome that names the command.
void TestRadar1000mController::badFrameYieldsNoValue()
{
    Radar1000mController radar;
    QSignalSpy ports(&radar, &Radar1000mController::portSettingsReceived);
    QSignalSpy records(&radar, &Radar1000mController::checksumErrorRecorded);
    QSignalSpy outcomes(&radar, &Radar1000mController::outcome);

    // portReply with its last byte changed from df to e0.
    radar.receiveBytes(hex("5156 24 08 00 05 07 e0"));
    QVERIFY(ports.isEmpty());
    QCOMPARE(records.size(), 1);
    const auto record = records.first().first().value<ChecksumRecord>();
    // The record is tagged QV36 for this port command frame.
    QCOMPARE(record.tag, QStringLiteral("QV36"));
    QCOMPARE(outcomes.first().at(0).value<Outcome>(), Outcome::ChecksumError);
    // The outcome's argument is the command byte 24 as text.
    QCOMPARE(outcomes.first().at(1).toString(), QStringLiteral("24"));
}

// setProtocolNumber(1) selects VER2 height decoding before any detection reply arrives.
void TestRadar1000mController::everyVer2FrameOfAChunk()
{
    Radar1000mController radar;
    radar.setProtocolNumber(1);
    QSignalSpy heights(&radar, &Radar1000mController::heightReceived);
    QSignalSpy outcomes(&radar, &Radar1000mController::outcome);

    // Four frames in a single chunk: all are decoded in order, and a failing frame is dropped
    // without stopping the ones after it.
    radar.receiveBytes(ver123 + ver0 + verBadCrc + ver123);
    // The expected values are float literals, so each height must equal exactly 12.3 rounded to
    // float and widened to double; 12.3 as a double would not match.
    QCOMPARE(heightsOf(heights), (QList<double>{12.3f, 0.0, 12.3f}));
    QCOMPARE(outcomes.size(), 1);
    QCOMPARE(outcomes.first().at(1).toString(), QStringLiteral("VER2"));
    // Every byte of the chunk is used up, including those of the dropped frame.
    QVERIFY(radar.dataBuffer.isEmpty());
}

void TestRadar1000mController::detectionReplySwitchesHeightDecoding()
{
    Radar1000mController radar;
    QSignalSpy heights(&radar, &Radar1000mController::heightReceived);

    // Protocol 5 decodes no heights; the reply in front switches to VER2 in time.
    radar.setProtocolNumber(5);
    // One chunk holds the read reply and then a VER2 frame; the reply's protocol byte 01 must take
    // effect before the frame that follows it is decoded.
    radar.receiveBytes(detectionReadReply + ver123);
    QCOMPARE(heights.size(), 1);
}

// Rows give the answer to command 1b, whether it lets the update go on, and the refusal status
// reported otherwise.
void TestRadar1000mController::enterAnswer_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("moves");
    QTest::addColumn<quint32>("refusal");

    QTest::newRow("status 0: the link moves") << enterReply << true << 0u;
    // A six-byte answer has no status field and counts as accepted.
    QTest::newRow("6 bytes, no status: the link moves") << hex("5156 1b 06 00 c8") << true << 0u;
    QTest::newRow("status 3: refused") << hex("5156 1b 0a 00 03000000 cf") << false << 3u;
    // The status bytes 00 00 00 01 give 0x01000000, so the four bytes are read least significant
    // first, as 03 00 00 00 gives 3 above.
    QTest::newRow("status 0x01000000: refused") << hex("5156 1b 0a 00 00000001 cd") << false << 0x01000000u;
}

// Each answer is fed three times: before begin(), after begin() alone, and after the file is
// chosen; only the last may move the update.
void TestRadar1000mController::enterAnswer()
{
    QFETCH(QByteArray, answer);
    QFETCH(bool, moves);
    QFETCH(quint32, refusal);

    // The firmware is a 300-byte file in a temporary folder that is deleted when the test ends.
    QTemporaryDir dir;
    const QString firmware = dir.filePath(QStringLiteral("radar.mtp"));
    QVERIFY(writeTestFile(firmware, QByteArray(300, '\x5a')));

    Radar1000mController radar;
    QSignalSpy rates(&radar.update, &FirmwareUpdate::bootLoaderRateRequested);
    QSignalSpy finished(&radar.update, &FirmwareUpdate::finished);

    // An answer before the update sent 0x1B moves nothing.
    radar.receiveBytes(answer);
    // begin() alone, without a chosen file, still leaves answers without effect.
    radar.update.begin();
    radar.receiveBytes(answer);
    QVERIFY(rates.isEmpty());
    QVERIFY(finished.isEmpty());

    // Choosing the file puts the update in the state where it waits for the 1b answer.
    radar.update.fileChosen(firmware);
    radar.receiveBytes(answer);
    QCOMPARE(rates.size(), moves ? 1 : 0);
    // An accepted answer asks for the boot loader rate and moves to Transferring; a refusal ends
    // in Idle with finished(Refused, status).
    QCOMPARE(radar.update.state(), moves ? State::Transferring : State::Idle);
    QCOMPARE(finished.size(), moves ? 0 : 1);
    if (!moves) {
        QCOMPARE(finished.first().at(0).value<FirmwareOutcome>(), FirmwareOutcome::Refused);
        QCOMPARE(finished.first().at(1).toUInt(), refusal);
    }
}

void TestRadar1000mController::simulatorOverPty()
{
    // The simulator plays a 1000M radar sending VER2 heights of 7.5 m at rate 20 over a pseudo
    // terminal at 115200 baud.
    RadarSimProcess sim({"--pty", "--baud", "115200", "--family", "1000M", "--output", "VER2",
                         "--profile", "constant", "--height", "7.5", "--rate", "20"});
    QVERIFY2(sim.start(), qPrintable(sim.errorString()));

    QSerialPort port(sim.ptyPath());
    port.setBaudRate(115200);
    QVERIFY2(port.open(QIODevice::ReadWrite), qPrintable(port.errorString()));
    Radar1000mController radar;
    radar.setProtocolNumber(1);
    // sendBytes goes to the port, and every readyRead passes all waiting bytes to receiveBytes, so
    // frames may arrive split across calls.
    connect(&radar, &RadarController::sendBytes, &port, [&port](const QByteArray &bytes) { port.write(bytes); });
    connect(&port, &QSerialPort::readyRead, &radar, [&] { radar.receiveBytes(port.readAll()); });

    QSignalSpy infos(&radar, &Radar1000mController::radarInfoReceived);
    QSignalSpy details(&radar, &Radar1000mController::detectionSettingsReceived);
    QSignalSpy ports(&radar, &Radar1000mController::portSettingsReceived);
    QSignalSpy heights(&radar, &Radar1000mController::heightReceived);
    QSignalSpy outcomes(&radar, &Radar1000mController::outcome);

    // The poll's answer arms the automatic read, which fills both settings groups.
    fire(radar.pollTimer);
    QTRY_VERIFY_WITH_TIMEOUT(radar.comReplied, 30000);
    QCOMPARE(radar.deviceText, QStringLiteral("1.4.2"));
    QCOMPARE(infos.first().first().value<QvPayloads::RadarInfo>().modelCode, quint8(5));
    QTRY_VERIFY_WITH_TIMEOUT(!details.isEmpty() && !ports.isEmpty(), 30000);
    // Once both settings groups have arrived, no automatic read is left pending.
    QVERIFY(!radar.autoReadPending);
    QCOMPARE(radar.protocolNumber(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(heights.size() >= 3, 30000);
    // 7.5 is exact in float, so an exact comparison holds for every height.
    for (double height : heightsOf(heights))
        QCOMPARE(height, 7.5);

    // A detection write is acknowledged and read back.
    outcomes.clear();
    // Period 180 is written, and once DetectionWritten comes back a new read must return it.
    radar.writeDetection(1, 180);
    QTRY_VERIFY_WITH_TIMEOUT(!outcomes.isEmpty(), 30000);
    QCOMPARE(outcomes.first().first().value<Outcome>(), Outcome::DetectionWritten);
    details.clear();
    radar.readDetection();
    QTRY_VERIFY_WITH_TIMEOUT(!details.isEmpty(), 30000);
    QCOMPARE(details.first().first().value<QvPayloads::DetectionSettings>().detectPeriod, quint8(180));
}

// Builds a main() that runs the slots without a GUI application.
QTEST_GUILESS_MAIN(TestRadar1000mController)
#include "tst_radar1000mcontroller.moc"
