/*
 * Checks RadarConfigController on KLV frames starting 4B 4C, from the serial link, other TCP
 * clients and CAN, and on the firmware update it drives through its update member. Serial bytes go
 * in through receiveBytes, other clients' bytes through receiveOtherClient with a client number,
 * and CAN frames through receiveCanFrame; results are read from spies on its signals and from
 * public members such as comReplied, otherClientBuffers and the update's state and enterTimer. The
 * update runs begin(), fileChosen(), the 0x16 acknowledgement, enterTimer, and a boot loader
 * device-info answer, in that order. A temporary firmware file made in initTestCase is shared by
 * every case, and a last case runs an external simulator over a pseudo terminal.
 */
#include "devicenumber.h"
#include "radarconfigcontroller.h"
#include "radarsimprocess.h"
#include "testfile.h"

#include <QSerialPort>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// Lets QVariant hold CAN frames and update outcomes, so spies can store them and value<T>() can
// read them back.
Q_DECLARE_METATYPE(QCanBusFrame)
Q_DECLARE_METATYPE(FirmwareOutcome)

using Outcome = RadarConfigController::Outcome;
using State = FirmwareUpdate::State;

// Removes the spaces that group the fields, then converts the hex text to bytes.
static QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// Calls the timer's timeout signal directly, so its slots run at once without waiting for the
// interval.
static void fire(QTimer &timer)
{
    QVERIFY(QMetaObject::invokeMethod(&timer, "timeout", Qt::DirectConnection));
}

// Device-information replies of a radar of type 0x16: its application (2.1.0.5)
// and its boot loader (10.0.0.1).
static const QByteArray kApplicationAnswer = hex("4B4C0B 0F00 000000 1600 02010005 CF");
// Same as kApplicationAnswer but with the version bytes 0A000001 and so its own last byte; a radar
// that answers with it is in its boot loader.
static const QByteArray kBootLoaderAnswer = hex("4B4C0B 0F00 000000 1600 0A000001 D2");
// The exact frame the update must send once the file is chosen.
static const QByteArray kEnterUpdateFrame = hex("4B4C 16 1100 0000 01 7E81A55AC33C9669 BB");
// The frame sent when the boot loader's first answer starts the transfer.
static const QByteArray kStartFrame = hex("4B4C 15 1200 0000 01 7E81A55AC33C9669 00 BB");
// The radar's acknowledgements of 0x16: status 0, and status 3 (refused).
static const QByteArray kEnterUpdateAck = hex("4B4C 16 0B00 000000 0000 B8");
// Status 03 in place of 00, with its last byte changed to match.
static const QByteArray kEnterUpdateRefused = hex("4B4C 16 0B00 000000 0300 BB");

class TestRadarConfigController : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void heightFrames_data();
    void heightFrames();
    void canKlvHeightFailingItsCheck();
    void deviceInfoMarksTheLinkReplied();
    void bootLoaderAnswerOfAnotherClientStartsNothing();
    void bootLoaderAnswerStartsTheTransfer();
    void enterRefusalEndsTheUpdate();
    void cancelledOfferStaysCancelled();
    void canBasicInfoReadGivesUp();
    void otherClientsKeepTheirOwnStreams();
    void simulatorOverPty();

private:
    // Shared by all slots; the firmware file inside it lasts until the object is destroyed.
    QTemporaryDir directory;
    QString firmwarePath;
};

// Registers the types that the spies record and checks that the temporary folder exists before
// writing a 130-byte firmware file into it.
void TestRadarConfigController::initTestCase()
{
    qRegisterMetaType<ChecksumRecord>();
    qRegisterMetaType<QCanBusFrame>();
    qRegisterMetaType<Outcome>();
    qRegisterMetaType<RadarPayloads::DetectionParams>();
    qRegisterMetaType<RadarPayloads::PortConfig>();
    qRegisterMetaType<RadarPayloads::BasicInfo>();
    qRegisterMetaType<RadarPayloads::DeviceInfo>();
    qRegisterMetaType<ADVANCE_PARAM_t>();
    qRegisterMetaType<RadarConfigController::AdvancePart>();
    qRegisterMetaType<FirmwareOutcome>();
    QVERIFY(directory.isValid());
    firmwarePath = directory.filePath(QStringLiteral("radar.vdp"));
    QVERIFY(writeTestFile(firmwarePath, QByteArray(130, '\x5a')));
}

// Rows give the bytes fed in, the heights expected, and the argument of each ChecksumError outcome
// expected.
void TestRadarConfigController::heightFrames_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QList<double>>("heights");
    QTest::addColumn<QStringList>("checksumErrors");

    // Changing the last byte from CE to CF gives the frame a failing check.
    const QByteArray good = hex("4B4C0D 00 003039 01 5ACE"); // 12.345 m, valid
    const QByteArray bad = hex("4B4C0D 00 003039 01 5ACF");
    QTest::newRow("good frame") << good << QList<double>{12.345} << QStringList();
    // A frame that fails its check yields no height at all, not a 0 m point.
    QTest::newRow("bad checksum") << bad << QList<double>() << QStringList{"KLV"};
    // A bad frame does not stop the good frame after it in the same chunk.
    QTest::newRow("bad then good") << bad + good << QList<double>{12.345} << QStringList{"KLV"};
    QTest::newRow("two good in one chunk") << good + good << QList<double>{12.345, 12.345} << QStringList();
}

void TestRadarConfigController::heightFrames()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QList<double>, heights);
    QFETCH(QStringList, checksumErrors);

    RadarConfigController radar;
    radar.setHeightProtocol(HeightProtocol::Klv);
    QSignalSpy heightSpy(&radar, &RadarConfigController::heightReceived);
    QSignalSpy outcomes(&radar, &RadarConfigController::outcome);
    QSignalSpy records(&radar, &RadarConfigController::checksumErrorRecorded);

    radar.receiveBytes(bytes);

    // The second argument of heightReceived is 1 for bytes given to receiveBytes.
    QCOMPARE(heightSpy.size(), heights.size());
    for (int index = 0; index < heights.size(); ++index) {
        // Both sides go through float, so 12.345 need only match to float precision.
        QCOMPARE(float(heightSpy.at(index).at(0).toDouble()), float(heights.at(index)));
        QCOMPARE(heightSpy.at(index).at(1).toInt(), 1);
    }
    QStringList reported;
    // Every outcome must be a ChecksumError, and its argument names the frame family.
    for (const QList<QVariant> &outcome : outcomes) {
        QCOMPARE(outcome.at(0).value<Outcome>(), Outcome::ChecksumError);
        reported.append(outcome.at(1).toString());
    }
    QCOMPARE(reported, checksumErrors);
    // Each checksum outcome comes with one checksum record.
    QCOMPARE(records.size(), checksumErrors.size());
}

void TestRadarConfigController::canKlvHeightFailingItsCheck()
{
    RadarConfigController radar;
    // Selects KLV decoding for CAN heights; the frame below has ID 0x535.
    radar.setCanHeightProtocol(RadarConfigController::CanHeightProtocol::Klv);
    QSignalSpy heights(&radar, &RadarConfigController::heightReceived);
    QSignalSpy outcomes(&radar, &RadarConfigController::outcome);

    // 12.345 m with a check value that does not match.
    radar.receiveCanFrame(QCanBusFrame(0x535, hex("000000 003039 D408")));

    QVERIFY(heights.isEmpty());
    QCOMPARE(outcomes.size(), 1);
    // The outcome names the failing frame as 4B4C03.
    QCOMPARE(outcomes.first().at(1).toString(), QStringLiteral("4B4C03"));
}

void TestRadarConfigController::deviceInfoMarksTheLinkReplied()
{
    RadarConfigController radar;
    QSignalSpy infos(&radar, &RadarConfigController::deviceInfoReceived);
    radar.receiveBytes(kApplicationAnswer);

    QCOMPARE(infos.size(), 1);
    // A serial device-info reply sets online and comReplied but leaves canReplied unset.
    QVERIFY(radar.online && radar.comReplied && !radar.canReplied);
    QCOMPARE(radar.deviceText, QStringLiteral("2.1.0.5"));
    QCOMPARE(radar.comReplyTimer.interval(), 2000);
    // When the two-second reply timer times out, comReplied is cleared again.
    fire(radar.comReplyTimer);
    QVERIFY(!radar.comReplied);
}

void TestRadarConfigController::bootLoaderAnswerOfAnotherClientStartsNothing()
{
    RadarConfigController radar;
    QSignalSpy chooser(&radar.update, &FirmwareUpdate::fileChoiceRequested);

    // A boot loader answer from TCP client 3 offers no file.
    radar.receiveOtherClient(kBootLoaderAnswer, 3);
    QVERIFY(chooser.isEmpty());

    // The radar on the active link is offered the file.
    radar.receiveBytes(kBootLoaderAnswer);
    QCOMPARE(chooser.size(), 1);
}

void TestRadarConfigController::bootLoaderAnswerStartsTheTransfer()
{
    RadarConfigController radar;
    QSignalSpy sent(&radar, &RadarController::sendBytes);
    QSignalSpy rates(&radar.update, &FirmwareUpdate::bootLoaderRateRequested);
    QSignalSpy chooser(&radar.update, &FirmwareUpdate::fileChoiceRequested);

    // begin() asks for a file with the VDP, HEX and all-files filters and sends nothing yet.
    radar.update.begin();
    QCOMPARE(chooser.size(), 1);
    QCOMPARE(chooser.first().first().toString(), QStringLiteral("VDP文件 (*.vdp);;HEX文件 (*.hex);;所有文件 (*)"));
    QVERIFY(sent.isEmpty());
    radar.update.fileChosen(firmwarePath);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().first().toByteArray(), kEnterUpdateFrame);
    // The acknowledgement of 0x16 with status 0 moves nothing; a second later the link does.
    radar.receiveBytes(kEnterUpdateAck);
    QVERIFY(rates.isEmpty());
    fire(radar.update.enterTimer);
    QCOMPARE(rates.size(), 1);
    QCOMPARE(rates.first().first().toInt(), 460800);
    QCOMPARE(radar.update.state(), State::AwaitingBootLoader);

    // The first answer of the boot loader starts the transfer; the following ones change nothing.
    for (int answer = 0; answer < 3; ++answer)
        radar.receiveBytes(kBootLoaderAnswer);
    QCOMPARE(radar.update.state(), State::Transferring);
    QCOMPARE(sent.size(), 2);
    QCOMPARE(sent.last().first().toByteArray(), kStartFrame);
    QCOMPARE(chooser.size(), 1);
}

void TestRadarConfigController::enterRefusalEndsTheUpdate()
{
    RadarConfigController radar;
    QSignalSpy rates(&radar.update, &FirmwareUpdate::bootLoaderRateRequested);
    QSignalSpy finished(&radar.update, &FirmwareUpdate::finished);

    // An acknowledgement outside an update, or of another TCP client, moves nothing.
    radar.receiveBytes(kEnterUpdateRefused);
    radar.update.begin();
    radar.update.fileChosen(firmwarePath);
    // A refusal from TCP client 3 is ignored while the update is entering.
    radar.receiveOtherClient(kEnterUpdateRefused, 3);
    QVERIFY(finished.isEmpty());

    // The active link's refusal ends the update with finished(Refused, 3), goes back to Idle and
    // stops enterTimer, so no rate is ever asked for.
    radar.receiveBytes(kEnterUpdateRefused);
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.first().at(0).value<FirmwareOutcome>(), FirmwareOutcome::Refused);
    QCOMPARE(finished.first().at(1).toUInt(), 3u);
    QCOMPARE(radar.update.state(), State::Idle);
    QVERIFY(!radar.update.enterTimer.isActive());
    QVERIFY(rates.isEmpty());
}

void TestRadarConfigController::cancelledOfferStaysCancelled()
{
    RadarConfigController radar;
    QSignalSpy chooser(&radar.update, &FirmwareUpdate::fileChoiceRequested);
    QSignalSpy cancelled(&radar.update, &FirmwareUpdate::cancelled);
    QSignalSpy waiting(&radar.update, &FirmwareUpdate::waitingInBootLoader);

    // An unasked boot loader answer offers the file once; cancelling that offer emits cancelled.
    radar.receiveBytes(kBootLoaderAnswer);
    radar.update.fileChoiceCancelled();
    QCOMPARE(cancelled.size(), 1);
    // Later answers offer nothing, but each emits waitingInBootLoader, giving two.
    radar.receiveBytes(kBootLoaderAnswer);
    radar.receiveBytes(kBootLoaderAnswer);
    QCOMPARE(chooser.size(), 1);
    QCOMPARE(waiting.size(), 2);

    // The update button asks for the file again, and clears the refusal.
    radar.update.begin();
    QCOMPARE(chooser.size(), 2);
    radar.update.fileChoiceCancelled();
    radar.receiveBytes(kBootLoaderAnswer);
    QCOMPARE(chooser.size(), 3);
}

void TestRadarConfigController::canBasicInfoReadGivesUp()
{
    RadarConfigController radar;
    QSignalSpy can(&radar, &RadarController::sendCanFrame);
    QSignalSpy outcomes(&radar, &RadarConfigController::outcome);
    QSignalSpy descriptions(&radar, &RadarConfigController::descriptionsReceived);

    // readBasicInfo sends a start frame with ID 0x31D, and blocks come back with ID 0x326.
    radar.readBasicInfo();
    // Block 5 never arrives: blocks 0-4 and 6-12, each with status 0 at byte 7.
    const auto sendBlocksWithoutFive = [&radar] {
        for (quint8 index = 0; index < 13; ++index) {
            if (index == 5)
                continue;
            QByteArray payload = hex("0000 4142434445 00");
            payload[0] = char(index);
            radar.receiveCanFrame(QCanBusFrame(0x326, payload));
        }
    };
    int starts = 0;
    // Counts every sent CAN frame with ID 0x31D, since the bool comparison adds 0 or 1.
    const auto countStarts = [&can, &starts] {
        starts = 0;
        for (const QList<QVariant> &frame : can)
            starts += frame.first().value<QCanBusFrame>().frameId() == 0x31D;
    };
    // Each round that ends without block 5 triggers one more start until MaxBasicInfoRestarts is
    // used up; four rounds must be at least enough for that.
    for (int round = 0; round < 4; ++round)
        sendBlocksWithoutFive();
    countStarts();
    QCOMPARE(starts, 1 + RadarConfigController::MaxBasicInfoRestarts);
    int failures = 0;
    for (const QList<QVariant> &outcome : outcomes)
        failures += outcome.first().value<Outcome>() == Outcome::CanBasicInfoReadFailed;
    // Giving up reports CanBasicInfoReadFailed once and shows no descriptions.
    QCOMPARE(failures, 1);
    QVERIFY(descriptions.isEmpty());

    // Later rounds start nothing more.
    sendBlocksWithoutFive();
    countStarts();
    QCOMPARE(starts, 1 + RadarConfigController::MaxBasicInfoRestarts);
}

void TestRadarConfigController::otherClientsKeepTheirOwnStreams()
{
    RadarConfigController radar;
    radar.setHeightProtocol(HeightProtocol::Klv);
    QSignalSpy heights(&radar, &RadarConfigController::heightReceived);
    const QByteArray frame = hex("4B4C0D 00 003039 01 5ACE");

    // Two radars' frames split and interleaved: each still decodes whole.
    radar.receiveOtherClient(frame.left(4), 1);
    radar.receiveOtherClient(frame.left(6), 2);
    radar.receiveOtherClient(frame.mid(4), 1);
    radar.receiveOtherClient(frame.mid(6), 2);

    QCOMPARE(heights.size(), 2);
    for (const QList<QVariant> &height : heights) {
        QCOMPARE(float(height.at(0).toDouble()), 12.345f);
        // Frames from other clients report 2 as the second argument, for client 1 as for client 2.
        QCOMPARE(height.at(1).toInt(), 2);
    }
    radar.forgetOtherClient(1);
    // forgetOtherClient removes that client's buffer.
    QVERIFY(!radar.otherClientBuffers.contains(1));
}

void TestRadarConfigController::simulatorOverPty()
{
    // The simulator plays a 24G radar sending KLV heights of 7.5 m at rate 20 over a pseudo
    // terminal at 115200 baud.
    RadarSimProcess sim({"--pty", "--baud", "115200", "--family", "24G", "--output", "KLV",
                         "--profile", "constant", "--height", "7.5", "--rate", "20"});
    QVERIFY2(sim.start(), qPrintable(sim.errorString()));

    QSerialPort port(sim.ptyPath());
    port.setBaudRate(115200);
    QVERIFY2(port.open(QIODevice::ReadWrite), qPrintable(port.errorString()));
    RadarConfigController radar;
    radar.setHeightProtocol(HeightProtocol::Klv);
    connect(&radar, &RadarController::sendBytes, &port, [&port](const QByteArray &bytes) { port.write(bytes); });
    connect(&port, &QSerialPort::readyRead, &radar, [&] { radar.receiveBytes(port.readAll()); });

    QSignalSpy details(&radar, &RadarConfigController::detectionParamsReceived);
    QSignalSpy ports(&radar, &RadarConfigController::portConfigReceived);
    QSignalSpy infos(&radar, &RadarConfigController::basicInfoReceived);
    QSignalSpy advance(&radar, &RadarConfigController::advanceParamsReceived);
    QSignalSpy heights(&radar, &RadarConfigController::heightReceived);
    QSignalSpy outcomes(&radar, &RadarConfigController::outcome);

    // The poll's answer arms the automatic read, which fills every group.
    fire(radar.pollTimer);
    QTRY_VERIFY_WITH_TIMEOUT(radar.comReplied, 30000);
    QCOMPARE(radar.deviceText, QStringLiteral("2.1.0.5"));
    // Every group must arrive before autoReadPending is cleared.
    QTRY_VERIFY_WITH_TIMEOUT(!details.isEmpty() && !ports.isEmpty() && !infos.isEmpty() && !advance.isEmpty(), 30000);
    QVERIFY(!radar.autoReadPending);
    QTRY_VERIFY_WITH_TIMEOUT(heights.size() >= 3, 30000);
    for (const QList<QVariant> &height : heights)
        QCOMPARE(height.first().toDouble(), 7.5);

    // A detection write is acknowledged and read back.
    RadarPayloads::DetectionParams params = details.last().first().value<RadarPayloads::DetectionParams>();
    params.detectPeriod = 77;
    params.deviceNumber = 12;
    outcomes.clear();
    radar.writeDetection(params);
    QTRY_VERIFY_WITH_TIMEOUT(!outcomes.isEmpty(), 30000);
    QCOMPARE(outcomes.first().first().value<Outcome>(), Outcome::WriteAcknowledged);
    // After the write is acknowledged, the deviceNumber variable declared in devicenumber.h holds
    // the device number that was written.
    QCOMPARE(deviceNumber, quint16(12));
    details.clear();
    radar.readDetection();
    QTRY_VERIFY_WITH_TIMEOUT(!details.isEmpty(), 30000);
    const auto readBack = details.first().first().value<RadarPayloads::DetectionParams>();
    // Reading back returns both written values.
    QCOMPARE(readBack.detectPeriod, quint16(77));
    QCOMPARE(readBack.deviceNumber, quint16(12));
}

// Builds a main() that runs the slots without a GUI application.
QTEST_GUILESS_MAIN(TestRadarConfigController)
#include "tst_radarconfigcontroller.moc"
