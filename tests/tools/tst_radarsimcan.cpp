// The radar simulator on a virtual CAN bus: the request/reply pairs of the 24G
// and 77G families, the basic-information block transfers, the CAN height
// frames and the faults that apply to CAN.
#include "radarsimprocess.h"

#include <QCanBus>
#include <QCanBusDevice>
#include <QCanBusFrame>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

// QByteArray::fromHex skips characters that are not hex digits, so the spaces grouping the
// expected bytes are ignored.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// The application's side of the bus.
class CanPeer
{
public:
    bool open(const QString &plugin, const QString &interfaceName)
    {
        // createDevice gives null for an unknown plugin or interface. The unique_ptr then holds
        // nothing, and open fails.
        device.reset(QCanBus::instance()->createDevice(plugin, interfaceName));
        if (!device || !device->connectDevice())
            return false;
        QObject::connect(device.get(), &QCanBusDevice::framesReceived, device.get(), [this] {
            while (device->framesAvailable() > 0)
                received.append(device->readFrame());
        });
        // connectDevice can return before the device is connected. The frames slot is connected
        // before this wait, so frames arriving during it are kept.
        return QTest::qWaitFor([this] { return device->state() == QCanBusDevice::ConnectedState; }, 5000);
    }

    ~CanPeer()
    {
        // Disconnects from the bus before the unique_ptr deletes the device.
        if (device)
            device->disconnectDevice();
    }

    void send(quint32 id, const QByteArray &payload = {})
    {
        device->writeFrame(QCanBusFrame(id, payload));
    }

    // The first frame with this identifier; frames before it are dropped.
    QCanBusFrame waitFor(quint32 id, int timeoutMs = 5000)
    {
        QCanBusFrame found;
        // Frames are taken off the front as they are examined, so frames with other identifiers
        // are lost even if the wait times out.
        const bool arrived = QTest::qWaitFor([&] {
            while (!received.isEmpty()) {
                const QCanBusFrame frame = received.takeFirst();
                if (frame.frameId() == id) {
                    found = frame;
                    return true;
                }
            }
            return false;
        }, timeoutMs);
        // An invalid frame has an empty payload, so the caller's QCOMPARE fails and shows the
        // expected bytes.
        return arrived ? found : QCanBusFrame(QCanBusFrame::InvalidFrame);
    }

    // All frames received until count frames with this identifier came.
    QList<QCanBusFrame> framesUntil(quint32 id, int count, int timeoutMs = 5000)
    {
        // Recounts the whole list on every poll. Frames with other identifiers stay in the list
        // and are returned too.
        const auto enough = [&] {
            return std::count_if(received.cbegin(), received.cend(),
                                 [id](const QCanBusFrame &frame) { return frame.frameId() == id; }) >= count;
        };
        if (!QTest::qWaitFor(enough, timeoutMs))
            qWarning("CanPeer: fewer than %d frames %x within %d ms", count, id, timeoutMs);
        const QList<QCanBusFrame> frames = received;
        // The buffer is cleared even on a time-out, so the next call starts empty.
        received.clear();
        return frames;
    }

private:
    // Outlives the device, the context of the connection that fills it.
    QList<QCanBusFrame> received;
    std::unique_ptr<QCanBusDevice> device;
};

// A simulator on virtualcan can0 and the test's device on the same bus.
struct CanLink
{
    bool open(const QStringList &arguments)
    {
        // The virtual bus comes first and the test's arguments after it. Because of &&, the peer
        // is not opened if the simulator fails to start, and the peer takes its plugin and
        // interface from the simulator.
        sim = std::make_unique<RadarSimProcess>(QStringList {"--can", "virtualcan:can0"} + arguments);
        return sim->start() && peer.open(sim->canPlugin(), sim->canInterface());
    }

    std::unique_ptr<RadarSimProcess> sim;
    CanPeer peer;
};

// Used where a test reads only replies; the tests that read height frames pass a nonzero --rate
// instead.
const QStringList quiet = {QStringLiteral("--rate"), QStringLiteral("0")};

} // namespace

// Qt Test runs the private slots in order, and runs each test once per row of its _data slot.
class TestRadarSimCan : public QObject
{
    Q_OBJECT

private slots:
    void deviceInformation_data();
    void deviceInformation();
    void detectionWriteChangesTheStore();
    void basicInformationBlocks();
    void detectionWriteSwitchesHeightFrames();
    void faultsOnCan();
};

void TestRadarSimCan::deviceInformation_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("reply");

    QTest::newRow("24G") << QStringList {"--family", "24G", "--device-type", "22", "--version-bytes", "1.2.3.4"}
                         << hex("1600 01020304");
    QTest::newRow("77G") << QStringList {"--family", "77G", "--device-type", "30", "--version-bytes", "3.0.1.2"}
                         << hex("1E00 03000102");
}

void TestRadarSimCan::deviceInformation()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, reply);

    CanLink link;
    QVERIFY2(link.open(arguments + quiet), qPrintable(link.sim->errorString()));
    QCOMPARE(link.sim->endpointKind(), QStringLiteral("can"));
    QCOMPARE(link.sim->canInterface(), QStringLiteral("can0"));
    // The request on 0x329 has no payload, and the reply comes on 0x32A.
    link.peer.send(0x329);
    QCOMPARE(link.peer.waitFor(0x32A).payload(), reply);
    QVERIFY(link.sim->waitForRequests(1));
    // Exactly one request must be logged, on 0x329 with an empty payload, which shows the test's
    // frame reached the simulator unchanged.
    QCOMPARE(link.sim->canRequests().size(), 1);
    QCOMPARE(link.sim->canRequests().first().id, 0x329u);
    QCOMPARE(link.sim->canRequests().first().payload, QByteArray());
}

void TestRadarSimCan::detectionWriteChangesTheStore()
{
    CanLink link;
    QVERIFY2(link.open(quiet), qPrintable(link.sim->errorString()));

    // Defaults: device 0, CAN_KLV, KLV_F, period 100, mode 0, all ports, status 0.
    link.peer.send(0x309);
    QCOMPARE(link.peer.waitFor(0x30A).payload(), hex("00 01 00 6400 00 07 00"));
    // The write on 0x30B carries the first seven read fields. The 16-bit period is little-endian,
    // so C8 00 is 200 where the default 64 00 is 100.
    link.peer.send(0x30B, hex("05 04 06 C800 01 03"));
    // 00 acknowledges the write.
    QCOMPARE(link.peer.waitFor(0x30C).payload(), hex("00"));
    link.peer.send(0x309);
    // The read-back shows the written fields, followed by the trailing status byte, still 00.
    QCOMPARE(link.peer.waitFor(0x30A).payload(), hex("05 04 06 C800 01 03 00"));
}

void TestRadarSimCan::basicInformationBlocks()
{
    CanLink link;
    QVERIFY2(link.open(quiet), qPrintable(link.sim->errorString()));

    // Both fields are padded with NULs to 32 bytes, 64 bytes in all.
    const QByteArray description = QByteArray("radar on the test bench").leftJustified(32, '\0');
    const QByteArray location = QByteArray("north mast").leftJustified(32, '\0');
    const QByteArray text = description + location;

    // Announces 11 blocks, as 0B 00 little-endian.
    link.peer.send(0x31F, hex("0B00"));
    QCOMPARE(link.peer.waitFor(0x320).payload(), hex("00"));
    for (int block = 0; block < 11; ++block) {
        const QByteArray index(1, char(block));
        // Each block is its index, a zero byte and the text bytes. Blocks 0 to 9 carry 6 bytes
        // each, 60 in all, and block 10 carries the last 4, so all 64 go out.
        link.peer.send(0x327, index + QByteArray(1, '\0') + text.mid(6 * block, block < 10 ? 6 : 4));
        // The acknowledgement echoes the index, followed by two zero bytes.
        QCOMPARE(link.peer.waitFor(0x328).payload(), index + hex("00 00"));
    }
    link.peer.send(0x323);
    QCOMPARE(link.peer.waitFor(0x324).payload(), hex("00"));

    link.peer.send(0x31D);
    // The read announces 13 blocks of 5 bytes, 65 in all: the 64 text bytes plus one NUL, which is
    // checked below.
    QCOMPARE(link.peer.waitFor(0x31E).payload(), hex("0D00"));
    QByteArray readBack;
    // All 13 read requests go out before any reply is awaited, and the replies are then expected
    // in block order.
    for (int block = 0; block < 13; ++block)
        link.peer.send(0x325, QByteArray(1, char(block)) + QByteArray(1, '\0'));
    for (int block = 0; block < 13; ++block) {
        const QByteArray payload = link.peer.waitFor(0x326).payload();
        QCOMPARE(payload.size(), 8);
        QCOMPARE(payload.left(2), QByteArray(1, char(block)) + QByteArray(1, '\0'));
        QCOMPARE(payload.at(7), '\0');
        // Bytes 2 to 6 of each reply are that block's data.
        readBack += payload.mid(2, 5);
    }
    QCOMPARE(readBack, text + QByteArray(1, '\0'));
    link.peer.send(0x321);
    QCOMPARE(link.peer.waitFor(0x322).payload(), hex("00"));
}

void TestRadarSimCan::detectionWriteSwitchesHeightFrames()
{
    CanLink link;
    // Starts with CAN_KLV output, so a 0x535 frame is seen before the write.
    QVERIFY2(link.open({"--output", "CAN_KLV", "--rate", "20", "--height", "12.5"}), qPrintable(link.sim->errorString()));

    // 12500 mm big-endian at 3-5, CRC-16/MODBUS of bytes 0-5 low byte first.
    QCOMPARE(link.peer.waitFor(0x535).payload(), hex("000000 0030D4 1444"));
    // Device number 2, CAN_NRA24, KLV_F, period 100, mode 0, all ports.
    link.peer.send(0x30B, hex("02 04 00 6400 00 07"));
    // The acknowledgement is awaited first. The next waitFor then drops any 0x535 frames still
    // ahead of the first 0x72C frame.
    QCOMPARE(link.peer.waitFor(0x30C).payload(), hex("00"));
    // 0x70C + 16 x 2, 1250 cm big-endian at 2-3.
    QCOMPARE(link.peer.waitFor(0x72C).payload(), hex("0000 04E2 00000000"));
}

void TestRadarSimCan::faultsOnCan()
{
    CanLink link;
    QVERIFY2(link.open({"--output", "CAN_KLV", "--rate", "20", "--height", "12.5", "--drop", "1", "--corrupt", "1",
                        "--garbage", "1", "--seed", "7"}),
             qPrintable(link.sim->errorString()));
    // With --drop 1, the test expects no 0x32A frame in what follows.
    link.peer.send(0x329);
    QVERIFY(link.sim->waitForRequests(1));

    // A reply would come before the heights that follow the request.
    const QList<QCanBusFrame> frames = link.peer.framesUntil(0x535, 5);
    // frames holds every frame until five 0x535 frames came, garbage frames included.
    int heights = 0;
    for (int i = 0; i < frames.size(); ++i) {
        const quint32 id = frames.at(i).frameId();
        QVERIFY2(id != 0x32A, "a dropped reply arrived");
        if (id != 0x535)
            continue;
        ++heights;
        // The first frame has no predecessor in this list, so only later height frames are
        // checked.
        if (i > 0) {
            // Every frame is preceded by garbage: a message no radar protocol uses.
            const quint32 before = frames.at(i - 1).frameId();
            QVERIFY(before >= 0x100 && before <= 0x1FF);
        }
        const QByteArray payload = frames.at(i).payload();
        // The height bytes stay intact, and only the two check bytes from offset 6 must differ
        // from the correct 14 44.
        QCOMPARE(payload.left(6), hex("000000 0030D4"));
        QVERIFY(payload.mid(6) != hex("1444"));
    }
    // Also fails when framesUntil timed out with fewer than five height frames.
    QVERIFY(heights >= 5);
}

QTEST_GUILESS_MAIN(TestRadarSimCan)
#include "tst_radarsimcan.moc"
