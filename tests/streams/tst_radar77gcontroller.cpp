/*
 * Checks how Radar77gController sorts one incoming byte stream into 77G configuration frames, TF03
 * height frames and the 1000M update replies (those starting 51 56) that belong to its qvUpdate
 * member. Each data row sets the stage of qvUpdate and a list of chunks; the test slot records
 * every emitted event as a line of text, in order, and compares the list with the row's expected
 * one. Only in the entering stage, after begin() and fileChosen(), are 51 56 frames taken as
 * update replies, and even then 51 56 inside a height frame stays part of that height. After every
 * row the receive buffer must be empty.
 */
#include "radar77gcontroller.h"
#include "testfile.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// Removes the spaces that group the fields, then converts the hex text to bytes.
static QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// The radar's device-information reply (type 0x16, version 2.1.0.5).
static const QByteArray kDeviceInfoReply = hex("4B4C0B 0F00 000000 1600 02010005 CF");
// The answer to the 1000M enter-update command: 10 bytes, status 0.
static const QByteArray kEnterUpdateReply = hex("5156 1B 0A 00 00000000 CC");
// kEnterUpdateReply with its last byte raised by one, so its check fails.
static const QByteArray kEnterUpdateReplyBadSum = hex("5156 1B 0A 00 00000000 CD");
// A 1000M radar-information reply: not an update command.
static const QByteArray kRadarInfoReply = hex("5156 70 06 00 1D");
// TF03 heights: 5.00 m, and 220.97 m, whose distance bytes are 51 56.
static const QByteArray kTf03Height5m = hex("5959 F401 0000 0000 A7");
// Two height frames whose bytes after 5959 differ; in the second they are 51 56, the same bytes
// that open a 1000M frame.
static const QByteArray kTf03HeightQv = hex("5959 5156 0000 0000 59");

// The 77G radar's configuration stream with the 1000M update replies in it.
class TestRadar77gController : public QObject
{
    Q_OBJECT

private slots:
    void updateRepliesTakenFromTheStream_data();
    void updateRepliesTakenFromTheStream();
};

void TestRadar77gController::updateRepliesTakenFromTheStream_data()
{
    // One of "idle", "choosing" or "entering", set up before the chunks are fed.
    QTest::addColumn<QString>("stage"); // of the 1000M update: idle, choosing (the file), entering
    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::addColumn<QStringList>("expected");

    // The expected order of events when a configuration reply and an update reply share the
    // stream.
    const QStringList replyThenUpdate{"device info", "update rate 921600"};
    QTest::newRow("77G reply, then update reply, one chunk")
        << "entering" << QList<QByteArray>{kDeviceInfoReply + kEnterUpdateReply} << replyThenUpdate;
    // The configuration frames are handled before the update's replies.
    QTest::newRow("update reply, then 77G reply, one chunk")
        << "entering" << QList<QByteArray>{kEnterUpdateReply + kDeviceInfoReply} << replyThenUpdate;
    // Split after the two header bytes 51 56: the rest, in the next chunk, still completes the
    // reply.
    QTest::newRow("update reply cut after its header")
        << "entering" << QList<QByteArray>{kDeviceInfoReply + kEnterUpdateReply.left(2), kEnterUpdateReply.mid(2)}
        << replyThenUpdate;
    // Split after its first byte, the reply still completes; nothing else is in the stream.
    QTest::newRow("update reply cut after its first byte")
        << "entering" << QList<QByteArray>{kEnterUpdateReply.left(1), kEnterUpdateReply.mid(1)}
        << QStringList{"update rate 921600"};
    // A failing update reply yields a checksum event tagged QV27, with the command 1b as the
    // outcome's argument.
    QTest::newRow("update reply with a bad sum")
        << "entering" << QList<QByteArray>{kDeviceInfoReply + kEnterUpdateReplyBadSum}
        << QStringList{"device info", "checksum QV27 1b"};
    // A 1000M frame with command 70 during the entering stage emits nothing, and the device info
    // after it still decodes.
    QTest::newRow("other 1000M command dropped")
        << "entering" << QList<QByteArray>{kRadarInfoReply + kDeviceInfoReply} << QStringList{"device info"};
    // The update's rate event comes before the heights around it.
    QTest::newRow("heights around an update reply")
        << "entering" << QList<QByteArray>{kTf03Height5m + kEnterUpdateReply + kTf03Height5m}
        << QStringList{"update rate 921600", "height 5.00", "height 5.00"};
    // A 51 56 inside a height frame is part of it, while the update waits too.
    QTest::newRow("update waits: 51 56 inside heights")
        << "entering" << QList<QByteArray>{kTf03HeightQv + kTf03HeightQv + kEnterUpdateReply + kTf03HeightQv}
        << QStringList{"update rate 921600", "height 220.97", "height 220.97", "height 220.97"};
    // A height frame cut after five bytes, so its 51 56 bytes are split across chunks.
    QTest::newRow("update waits: 51 56 of a cut-off height")
        << "entering" << QList<QByteArray>{kTf03Height5m + kTf03HeightQv.left(5), kTf03HeightQv.mid(5)}
        << QStringList{"height 5.00", "height 220.97"};
    // Outside the update's waits no 1000M frame is due: 51 56 in a height
    // stays a height, and a reply is not taken.
    QTest::newRow("no update: 51 56 inside heights")
        << "idle" << QList<QByteArray>{kTf03HeightQv + kTf03HeightQv + kTf03HeightQv}
        << QStringList{"height 220.97", "height 220.97", "height 220.97"};
    // With no update started, an enter reply at the head of the stream is not taken, and the
    // device info after it still decodes.
    QTest::newRow("no update: update reply not taken")
        << "idle" << QList<QByteArray>{kEnterUpdateReply + kDeviceInfoReply} << QStringList{"device info"};
    // After begin() but before a file is chosen the reply is not taken either.
    QTest::newRow("file being chosen: update reply not taken")
        << "choosing" << QList<QByteArray>{kEnterUpdateReply + kTf03HeightQv + kDeviceInfoReply}
        << QStringList{"device info", "height 220.97"};
}

// Turns each emitted signal into a line in events, so the order of mixed events can be compared
// with one list.
void TestRadar77gController::updateRepliesTakenFromTheStream()
{
    QFETCH(QString, stage);
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(QStringList, expected);

    QStringList events;
    Radar77gController radar;
    // TF03 decoding is needed for the heights in the chunks.
    radar.setHeightProtocol(HeightProtocol::Tf03);
    connect(&radar, &RadarConfigController::deviceInfoReceived, &radar,
            [&] { events << QStringLiteral("device info"); });
    connect(&radar, &RadarConfigController::heightReceived, &radar,
            [&](double height) { events << QStringLiteral("height ") + QString::number(height, 'f', 2); });
    connect(&radar, &RadarConfigController::checksumErrorRecorded, &radar,
            [&](const ChecksumRecord &record) { events << QStringLiteral("checksum ") + record.tag; });
    connect(&radar, &RadarConfigController::outcome, &radar,
            [&](RadarConfigController::Outcome outcome, const QString &argument) {
                // Appends the argument to the newest event, so checksumErrorRecorded must be
                // emitted before its outcome for the two to land on one line.
                if (outcome == RadarConfigController::Outcome::ChecksumError)
                    events.last() += QLatin1Char(' ') + argument;
            });
    connect(&radar.qvUpdate, &FirmwareUpdate::bootLoaderRateRequested, &radar,
            [&](qint32 baud) { events << QStringLiteral("update rate ") + QString::number(baud); });
    QSignalSpy sent(&radar, &RadarController::sendBytes);

    QTemporaryDir dir;
    const QString firmware = dir.filePath(QStringLiteral("radar.mtp"));
    QVERIFY(writeTestFile(firmware, QByteArray(300, '\x5a')));
    // "choosing" stops after begin(), and "entering" also chooses the file.
    if (stage != QLatin1String("idle"))
        radar.qvUpdate.begin();
    if (stage == QLatin1String("entering")) {
        // fileChosen() must move the update to Entering and send the enter command 1b once.
        radar.qvUpdate.fileChosen(firmware);
        QCOMPARE(radar.qvUpdate.state(), FirmwareUpdate::State::Entering);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().first().toByteArray(), hex("5156 1b 0e 00 5aa5817e 9669c33c cc"));
    }
    // Chunks are fed one call at a time, so a frame split between them must be kept and completed
    // later.
    for (const QByteArray &chunk : chunks)
        radar.receiveBytes(chunk);

    QCOMPARE(events, expected);
    // Dropped and unused bytes must leave nothing behind in the buffer.
    QVERIFY(radar.dataBuffer.isEmpty());
}

// Builds a main() that runs the slots without a GUI application.
QTEST_GUILESS_MAIN(TestRadar77gController)
#include "tst_radar77gcontroller.moc"
