// Our stand-in for the "chuangxin" adapter library: its records byte for byte,
// its timing table, and its calls over Qt's virtual CAN bus with a second
// device on the same bus.
#include "canadapter.h"
#include "virtualcanpeer.h"

#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

#include <cstring>
#include <memory>

namespace {
// The device type the adapter answers to. Calls with any other type are refused, as
// closedAdapterRefusesEveryCall checks with kType + 1 and openFindsTheWiredInterfaces with type 3.
constexpr quint32 kType = CanAdapter::DeviceType;

// An init record for 500 kbit/s. Its timing bytes 0x00 and 0x1C are the 500 row of
// timingBytes_data, and recordLayouts pins its bytes one by one.
VCI_INIT_RECORD initRecord500k()
{
    VCI_INIT_RECORD record{};
    record.accCode = 0x80000008;
    record.accMask = 0xFFFFFFFF;
    record.filter = 1;
    record.timing0 = 0x00;
    record.timing1 = 0x1C;
    return record;
}

// Builds a record for transmit. dataLen is taken from data's size, and memcpy copies all of data,
// so callers here pass at most 8 bytes. A longer length is made by changing dataLen afterwards, as
// tooLong does.
VCI_CAN_OBJ record(quint32 id, const QByteArray &data, bool remote = false, bool extended = false)
{
    VCI_CAN_OBJ record{};
    record.id = id;
    record.remoteFlag = remote ? 1 : 0;
    record.extendedFlag = extended ? 1 : 0;
    record.dataLen = quint8(data.size());
    std::memcpy(record.data, data.constData(), std::size_t(data.size()));
    return record;
}

// Writes the wiring CanAdapter reads when it opens: the Qt CAN plug-in, then an interface name for
// each channel. "can%1" takes the device index, so index 1 opens can1 and index 2 looks for a can2
// the virtual bus lacks. An empty channel 1 name leaves that channel unwired.
void wire(const QString &plugin, const QString &channel0, const QString &channel1)
{
    QSettings settings(QStringLiteral("KLV"), QStringLiteral("Velmoro"));
    settings.setValue(CanAdapter::PluginKey, plugin);
    settings.setValue(CanAdapter::Channel0Key, channel0);
    settings.setValue(CanAdapter::Channel1Key, channel1);
}

}

class TestCanAdapter : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void recordLayouts();
    void timingBytes_data();
    void timingBytes();
    void closedAdapterRefusesEveryCall();
    void openFindsTheWiredInterfaces_data();
    void openFindsTheWiredInterfaces();
    void recordsBothWaysOnBothChannels();
    void interfaceOpenedOnce();
    void startedChannelTellsItsRateAndItsLoss();
};

void TestCanAdapter::init()
{
    // Clears the settings before each test, so one test's wiring never carries into the next.
    QSettings(QStringLiteral("KLV"), QStringLiteral("Velmoro")).clear();
}

void TestCanAdapter::recordLayouts()
{
    // Laid out as the comparisons below read it. The id 0x12345678 is stored low byte first, then
    // timeStamp 0x102, the time, remote and extended flags, dataLen 3, eight data bytes and three
    // padding bytes. The size check pins the whole record to these 24 bytes.
    const QByteArray frameBytes = QByteArray::fromHex("78563412" "02010000" "01" "00" "01" "01" "03"
                                                      "1122330000000000" "000000");
    QCOMPARE(frameBytes.size(), int(sizeof(VCI_CAN_OBJ)));
    VCI_CAN_OBJ frame;
    std::memcpy(&frame, frameBytes.constData(), sizeof frame);
    QCOMPARE(frame.id, 0x12345678u);
    QCOMPARE(frame.timeStamp, 0x102u);
    QCOMPARE(frame.timeFlag, quint8(1));
    QCOMPARE(frame.remoteFlag, quint8(1));
    QCOMPARE(frame.extendedFlag, quint8(1));
    QCOMPARE(frame.dataLen, quint8(3));
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(frame.data), 3), QByteArray::fromHex("112233"));

    // hw_Version "1002" reads as 0x0210, and four bytes follow that are not checked. Then
    // in_Version "0501" reads as 0x0105, irq_Num is 7 and can_Num is 2. The 69 bytes of 0xbb fill
    // the rest of VCI_BOARD_INFO, so the size check holds.
    QByteArray boardBytes = QByteArray::fromHex("1002" "aaaaaaaa" "0501" "0700" "02");
    boardBytes.append(69, char(0xbb));
    QCOMPARE(boardBytes.size(), int(sizeof(VCI_BOARD_INFO)));
    VCI_BOARD_INFO board;
    std::memcpy(&board, boardBytes.constData(), sizeof board);
    QCOMPARE(board.hw_Version, quint16(0x0210));
    QCOMPARE(board.in_Version, quint16(0x0105));
    QCOMPARE(board.irq_Num, quint16(7));
    QCOMPARE(board.can_Num, quint8(2));

    const VCI_INIT_RECORD init = initRecord500k();
    // accCode comes first, low byte first, then the mask and four zero bytes. After them come
    // filter, timing0, timing1 and one trailing zero byte.
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(&init), sizeof init),
             QByteArray::fromHex("08000080" "ffffffff" "00000000" "01" "00" "1c" "00"));
}

void TestCanAdapter::timingBytes_data()
{
    QTest::addColumn<quint32>("kbps");
    QTest::addColumn<bool>("known");
    QTest::addColumn<int>("timing0");
    QTest::addColumn<int>("timing1");
    // The 17 rates that have timing bytes. Every other rate has none, including 0 and the
    // neighbours 499 and 1001 added below.
    const struct { quint32 kbps; int timing0; int timing1; } table[] = {
        { 10, 0x31, 0x1C },  { 20, 0x18, 0x1C },  { 33, 0x09, 0x6F },  { 40, 0x87, 0xFF },  { 50, 0x09, 0x1C },
        { 66, 0x04, 0x6F },  { 80, 0x83, 0xFF },  { 83, 0x03, 0x6F },  { 100, 0x04, 0x1C }, { 125, 0x03, 0x1C },
        { 200, 0x81, 0xFA }, { 250, 0x01, 0x1C }, { 400, 0x80, 0xFA }, { 500, 0x00, 0x1C }, { 666, 0x80, 0xB6 },
        { 800, 0x00, 0x16 }, { 1000, 0x00, 0x14 },
    };
    for (const auto &row : table)
        QTest::addRow("%u kbit/s", row.kbps) << row.kbps << true << row.timing0 << row.timing1;
    QTest::newRow("0 kbit/s") << 0u << false << 0 << 0;
    QTest::newRow("499 kbit/s") << 499u << false << 0 << 0;
    QTest::newRow("1001 kbit/s") << 1001u << false << 0 << 0;
}

void TestCanAdapter::timingBytes()
{
    QFETCH(quint32, kbps);
    QFETCH(bool, known);
    QFETCH(int, timing0);
    QFETCH(int, timing1);
    // bitTiming returns no value for a rate outside the table, so only known rows compare the two
    // bytes.
    const std::optional<CanAdapter::BitTiming> timing = CanAdapter::bitTiming(kbps);
    QCOMPARE(timing.has_value(), known);
    if (known) {
        QCOMPARE(int(timing->timing0), timing0);
        QCOMPARE(int(timing->timing1), timing1);
    }
}

void TestCanAdapter::closedAdapterRefusesEveryCall()
{
    wire(QStringLiteral("virtualcan"), QStringLiteral("can%1"), QString());
    CanAdapter adapter;
    const VCI_INIT_RECORD init = initRecord500k();
    const VCI_CAN_OBJ frame = record(0x329, QByteArray::fromHex("01"));
    VCI_BOARD_INFO board;
    // Filled with 0x5a so that the end of the test can show the refused calls wrote nothing into
    // board or buffer.
    std::memset(&board, 0x5a, sizeof board);
    VCI_CAN_OBJ buffer[2];
    std::memset(buffer, 0x5a, sizeof buffer);

    // True only if all eight calls return 0 for this type and index. Because && stops at the first
    // non-zero result, a call that wrongly succeeds also skips the calls after it.
    const auto everyCallFails = [&](quint32 type, quint32 index) {
        return adapter.prepareChannel(type, index, 0) == 0 && adapter.initChannel(type, index, 0, &init) == 0
            && adapter.readBoardInfo(type, index, &board) == 0 && adapter.startChannel(type, index, 0) == 0
            && adapter.resetChannel(type, index, 0) == 0 && adapter.transmit(type, index, 0, &frame, 1) == 0
            && adapter.receive(type, index, 0, buffer, 2, 0) == 0 && adapter.closeDevice(type, index) == 0;
    };
    // Before any open, every call is refused.
    QVERIFY(everyCallFails(kType, 0));

    // Open, the adapter answers only to its own type and index; closed again, to none.
    QCOMPARE(adapter.openDevice(kType, 0, 0), 1u);
    // A second open of the same device is refused. The device stays open, because the close below
    // still returns 1.
    QCOMPARE(adapter.openDevice(kType, 0, 0), 0u);
    QVERIFY(everyCallFails(kType, 1));
    QVERIFY(everyCallFails(kType + 1, 0));
    // Channel 2 is refused. The adapter reports can_Num 2, so only channels 0 and 1 exist.
    QCOMPARE(adapter.prepareChannel(kType, 0, 2), 0u);
    QCOMPARE(adapter.closeDevice(kType, 0), 1u);
    QVERIFY(everyCallFails(kType, 0));

    // The refused readBoardInfo and receive calls left every 0x5a byte in place.
    const QByteArray untouched(int(sizeof board), char(0x5a));
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(&board), sizeof board), untouched);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(buffer), sizeof buffer), QByteArray(int(sizeof buffer), char(0x5a)));
}

void TestCanAdapter::openFindsTheWiredInterfaces_data()
{
    QTest::addColumn<QString>("plugin");
    QTest::addColumn<QString>("channel0");
    QTest::addColumn<QString>("channel1");
    QTest::addColumn<quint32>("type");
    QTest::addColumn<quint32>("index");
    QTest::addColumn<quint32>("result");
    const QString virtualCan = QStringLiteral("virtualcan");
    // "can%1" follows the device index, and the virtual bus here has can0 and can1 only. A fixed
    // channel 1 name must name an existing interface other than channel 0's: "can7" fails, and
    // index 1 with "can1" puts both channels on one interface and fails too.
    QTest::newRow("index 0 is can0") << virtualCan << "can%1" << "" << kType << 0u << 1u;
    QTest::newRow("index 1 is can1") << virtualCan << "can%1" << "" << kType << 1u << 1u;
    QTest::newRow("index 2, no can2") << virtualCan << "can%1" << "" << kType << 2u << 0u;
    QTest::newRow("index 4") << virtualCan << "can%1" << "" << kType << 4u << 0u;
    QTest::newRow("type 3") << virtualCan << "can%1" << "" << 3u << 0u << 0u;
    QTest::newRow("both channels") << virtualCan << "can%1" << "can1" << kType << 0u << 1u;
    QTest::newRow("channel 1 on no interface") << virtualCan << "can%1" << "can7" << kType << 0u << 0u;
    QTest::newRow("both channels on can1") << virtualCan << "can%1" << "can1" << kType << 1u << 0u;
    QTest::newRow("no channel wired") << virtualCan << "" << "" << kType << 0u << 0u;
    QTest::newRow("unknown plug-in") << "nosuchcan" << "can%1" << "" << kType << 0u << 0u;
}

void TestCanAdapter::openFindsTheWiredInterfaces()
{
    QFETCH(QString, plugin);
    QFETCH(QString, channel0);
    QFETCH(QString, channel1);
    QFETCH(quint32, type);
    QFETCH(quint32, index);
    QFETCH(quint32, result);
    wire(plugin, channel0, channel1);
    CanAdapter adapter;
    // openDevice and closeDevice return the same value: a refused open leaves nothing open, so its
    // close is refused as well.
    QCOMPARE(adapter.openDevice(type, index, 0), result);
    QCOMPARE(adapter.closeDevice(type, index), result);
}

void TestCanAdapter::recordsBothWaysOnBothChannels()
{
    wire(QStringLiteral("virtualcan"), QStringLiteral("can%1"), QStringLiteral("can1"));
    // Second devices on the same virtual interfaces, to watch what the adapter sends and to feed
    // it frames.
    const auto peer0 = VirtualCanPeer::connect(QStringLiteral("can0"));
    const auto peer1 = VirtualCanPeer::connect(QStringLiteral("can1"));
    QVERIFY(peer0 && peer1);

    CanAdapter adapter;
    QCOMPARE(adapter.openDevice(kType, 0, 0), 1u);
    const VCI_INIT_RECORD init = initRecord500k();
    VCI_INIT_RECORD filtering = init;
    filtering.accMask = 0;
    // Given before the channel is prepared, this init is refused, and so is a start of the
    // uninitialised channel.
    QCOMPARE(adapter.initChannel(kType, 0, 0, &filtering), 0u);
    QCOMPARE(adapter.startChannel(kType, 0, 0), 0u);
    for (quint32 channel : { 0u, 1u }) {
        // Each channel is prepared and then initialised before it may start.
        QCOMPARE(adapter.prepareChannel(kType, 0, channel), 1u);
        QCOMPARE(adapter.initChannel(kType, 0, channel, &init), 1u);
    }
    VCI_BOARD_INFO board;
    QCOMPARE(adapter.readBoardInfo(kType, 0, &board), 1u);
    QCOMPARE(board.can_Num, quint8(2));
    QCOMPARE(adapter.startChannel(kType, 0, 0), 1u);
    QCOMPARE(adapter.startChannel(kType, 0, 1), 1u);

    // Records out: the flags decide the frame's format and type. Once a
    // channel's first frame is through, the bus passes frames both ways.
    const VCI_CAN_OBJ standard = record(0x6A1, QByteArray::fromHex("0102"));
    const VCI_CAN_OBJ onChannel1 = record(0x6A4, QByteArray());
    // firstThrough repeats the transmit until peer0 sees id 0x6A1. The later frames can then be
    // sent once each.
    const QCanBusFrame frame = VirtualCanPeer::firstThrough(*peer0, 0x6A1, [&] {
        adapter.transmit(kType, 0, 0, &standard, 1);
    });
    QVERIFY(!frame.hasExtendedFrameFormat());
    QCOMPARE(frame.payload(), QByteArray::fromHex("0102"));
    QVERIFY(VirtualCanPeer::firstThrough(*peer1, 0x6A4, [&] { adapter.transmit(kType, 0, 1, &onChannel1, 1); })
                .isValid());
    // One transmit call carries both records: an extended-flag record and a remote one. The return
    // value counts the records sent.
    const VCI_CAN_OBJ out[] = { record(0x12345, QByteArray::fromHex("aa"), false, true),
                                record(0x6A2, QByteArray(3, '\0'), true) };
    QCOMPARE(adapter.transmit(kType, 0, 0, out, 2), 2u);
    VCI_CAN_OBJ tooLong = record(0x6A3, QByteArray(8, '\1'));
    // A data length of 9 is more than a CAN frame's 8 bytes, so the record is refused and transmit
    // returns 0.
    tooLong.dataLen = 9;
    QCOMPARE(adapter.transmit(kType, 0, 0, &tooLong, 1), 0u);
    const QCanBusFrame extended = VirtualCanPeer::frameWithId(*peer0, 0x12345);
    // The extended flag gives a frame in extended format, and the remote flag gives a remote
    // request frame.
    QVERIFY(extended.hasExtendedFrameFormat());
    QCOMPARE(extended.payload(), QByteArray::fromHex("aa"));
    QCOMPARE(VirtualCanPeer::frameWithId(*peer0, 0x6A2).frameType(), QCanBusFrame::RemoteRequestFrame);

    // Records in: each channel keeps its own, and a receive takes at most its capacity.
    QVERIFY(peer0->writeFrame(QCanBusFrame(0x6B1, QByteArray::fromHex("0a0b"))));
    QVERIFY(peer0->writeFrame(QCanBusFrame(0x1ABCDEF, QByteArray::fromHex("0c"))));
    // A remote request with a 2-byte payload arrives as a record with remoteFlag 1 and dataLen 2,
    // as checked below.
    QCanBusFrame remote(QCanBusFrame::RemoteRequestFrame);
    remote.setFrameId(0x6B2);
    remote.setPayload(QByteArray(2, '\0'));
    QVERIFY(peer0->writeFrame(remote));
    QVERIFY(peer1->writeFrame(QCanBusFrame(0x6B3, QByteArray::fromHex("ff"))));
    QVector<VCI_CAN_OBJ> channel0;
    QVector<VCI_CAN_OBJ> channel1;
    VCI_CAN_OBJ buffer[2];
    bool aboveCapacity = false;
    // Only these ids count. Other traffic on the shared virtual bus is skipped.
    const QList<quint32> ours = { 0x6B1, 0x1ABCDEF, 0x6B2, 0x6B3 };
    const auto take = [&](quint32 channel, QVector<VCI_CAN_OBJ> &into) {
        // The buffer holds 2 records, so receive must never report more. std::min also keeps the
        // loop inside the buffer if it did.
        const quint32 taken = adapter.receive(kType, 0, channel, buffer, 2, 0);
        aboveCapacity = aboveCapacity || taken > 2;
        for (quint32 i = 0; i < std::min(taken, 2u); ++i) {
            if (ours.contains(buffer[i].id))
                into += buffer[i];
        }
    };
    // Polls both channels until channel 0 has its three frames and channel 1 its one. Frames
    // written on can0 must reach channel 0 only, and those on can1 channel 1 only.
    QVERIFY(QTest::qWaitFor([&] {
        take(0, channel0);
        take(1, channel1);
        return channel0.size() >= 3 && !channel1.isEmpty();
    }));
    QVERIFY(!aboveCapacity);
    QCOMPARE(channel0.size(), 3);
    QCOMPARE(channel0.at(0).id, 0x6B1u);
    QCOMPARE(channel0.at(0).extendedFlag, quint8(0));
    QCOMPARE(channel0.at(0).remoteFlag, quint8(0));
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(channel0.at(0).data), channel0.at(0).dataLen),
             QByteArray::fromHex("0a0b"));
    QCOMPARE(channel0.at(1).id, 0x1ABCDEFu);
    QCOMPARE(channel0.at(1).extendedFlag, quint8(1));
    QCOMPARE(channel0.at(2).id, 0x6B2u);
    QCOMPARE(channel0.at(2).remoteFlag, quint8(1));
    QCOMPARE(channel0.at(2).dataLen, quint8(2));
    QCOMPARE(channel1.size(), 1);
    QCOMPARE(channel1.at(0).id, 0x6B3u);

    // A reset channel is off the bus and keeps nothing.
    QCOMPARE(adapter.resetChannel(kType, 0, 0), 1u);
    // After the reset, channel 0 refuses to transmit.
    QCOMPARE(adapter.transmit(kType, 0, 0, &standard, 1), 0u);
    QCOMPARE(adapter.closeDevice(kType, 0), 1u);
}

// Two adapters wired to one interface, as two pages would open them: the
// second is refused and says why; the interface is free once the first closes.
void TestCanAdapter::interfaceOpenedOnce()
{
    wire(QStringLiteral("virtualcan"), QStringLiteral("can%1"), QString());
    CanAdapter first;
    CanAdapter second;
    QCOMPARE(first.openDevice(kType, 0, 0), 1u);
    // A successful open leaves interfaceInUse false. The flag is set only when an open is refused
    // because another adapter holds the interface.
    QVERIFY(!first.interfaceInUse());
    QCOMPARE(second.openDevice(kType, 0, 0), 0u);
    QVERIFY(second.interfaceInUse());
    // The same second adapter can open index 1 (can1), and that success clears the flag again.
    QCOMPARE(second.openDevice(kType, 1, 0), 1u);
    QVERIFY(!second.interfaceInUse());
    QCOMPARE(second.closeDevice(kType, 1), 1u);
    QCOMPARE(first.closeDevice(kType, 0), 1u);
    // Once the first adapter closes, can0 opens for the second.
    QCOMPARE(second.openDevice(kType, 0, 0), 1u);
}

void TestCanAdapter::startedChannelTellsItsRateAndItsLoss()
{
    wire(QStringLiteral("virtualcan"), QStringLiteral("can%1"), QString());
    CanAdapter adapter;
    QSignalSpy lost(&adapter, &CanAdapter::busLost);
    QCOMPARE(adapter.openDevice(kType, 0, 0), 1u);
    const VCI_INIT_RECORD init = initRecord500k();
    QCOMPARE(adapter.initChannel(kType, 0, 0, &init), 1u);
    // busRate has no value until the channel is started.
    QVERIFY(!adapter.busRate(kType, 0, 0));
    QCOMPARE(adapter.startChannel(kType, 0, 0), 1u);
    // The virtual bus takes no bit rate.
    const std::optional<CanBusRate> rate = adapter.busRate(kType, 0, 0);
    // The started channel reports a rate whose applied flag is false and whose rate is empty.
    // Channel 1 was never started, so it reports nothing.
    QVERIFY(rate);
    QVERIFY(!rate->applied);
    QVERIFY(!rate->rate);
    QVERIFY(!adapter.busRate(kType, 0, 1));
    // The adapter's bus device is its QObject child, so findChild reaches it.
    QCanBusDevice *device = adapter.findChild<QCanBusDevice *>();
    QVERIFY(device);
    QTRY_COMPARE_WITH_TIMEOUT(device->state(), QCanBusDevice::ConnectedState, 10000);

    // A reset takes the channel off the bus as asked: no loss.
    QCOMPARE(adapter.resetChannel(kType, 0, 0), 1u);
    QTRY_COMPARE_WITH_TIMEOUT(device->state(), QCanBusDevice::UnconnectedState, 10000);
    // A reset the caller asked for does not emit busLost.
    QVERIFY(lost.isEmpty());

    // Started again, the device ended by its plug-in is a lost bus.
    QCOMPARE(adapter.startChannel(kType, 0, 0), 1u);
    QTRY_COMPARE_WITH_TIMEOUT(device->state(), QCanBusDevice::ConnectedState, 10000);
    // Ending the device from outside, once the channel has restarted, emits busLost exactly once.
    device->disconnectDevice();
    QVERIFY(lost.wait(10000));
    QCOMPARE(lost.size(), 1);
}

QTEST_MAIN(TestCanAdapter)
#include "tst_canadapter.moc"
