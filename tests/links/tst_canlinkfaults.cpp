// What the CAN links learn about their interfaces: a link that is gone (its
// device ended, its SocketCAN interface removed or created anew), the bit rate
// the bus runs at, and an interface opened once per process.
#include "canbusrate.h"
#include "caninterfaceclaim.h"
#include "caninterfaceprobe.h"
#include "canlinkwatch.h"
#include "virtualcanpeer.h"

#include <QHash>
#include <QSignalSpy>
#include <QtTest>

Q_DECLARE_METATYPE(std::optional<quint32>)

namespace {
// A system whose interfaces the test decides.
class FakeProbe : public CanInterfaceProbe
{
public:
    unsigned interfaceIndex(const QString &name) const override { return indexes.value(name); }
    std::optional<quint32> bitRate(const QString &name) const override
    {
        return rates.contains(name) ? std::optional<quint32>(rates.value(name)) : std::nullopt;
    }

    QHash<QString, unsigned> indexes;
    QHash<QString, quint32> rates;
};

// The kernel's answer to a link request for "can0" (index 3), in the byte
// order of this little-endian machine: the message header, the link record,
// IFLA_IFNAME and IFLA_LINKINFO; linkInfoType is 0012 or, with the nested
// flag, 8012. Within the link information IFLA_INFO_KIND "can" and
// IFLA_INFO_DATA with IFLA_CAN_BITTIMING, whose first field is the rate.
QByteArray canLinkAnswer(const char *linkInfoType, const char *rate)
{
    return QByteArray::fromHex(QByteArray("60000000" "1000" "0000" "01000000" "00000000")
                               + "00" "00" "1801" "03000000" "c1000000" "00000000"
                               + "0900" "0300" "63616e3000" "000000"
                               + "3400" + linkInfoType
                               + "0800" "0100" "63616e00"
                               + "2800" "0280"
                               + "2400" "0100" + rate + "6b030000" "7d000000" "06000000" "07000000" "02000000"
                               + "01000000" "0a000000");
}
} // namespace

class TestCanLinkFaults : public QObject
{
    Q_OBJECT

private slots:
    void bitRateFromLinkAnswer_data();
    void bitRateFromLinkAnswer();
    void systemProbe();
    void busRateAfterOpen_data();
    void busRateAfterOpen();
    void interfaceClaimedOnce();
    void watchTellsALostLink_data();
    void watchTellsALostLink();
    void disconnectAskedForIsNoLoss();
};

void TestCanLinkFaults::bitRateFromLinkAnswer_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<std::optional<quint32>>("rate");
    QTest::newRow("can0 at 500000") << canLinkAnswer("1200", "20a10700") << std::optional<quint32>(500000);
    QTest::newRow("nested flag set, 1000000") << canLinkAnswer("1280", "40420f00") << std::optional<quint32>(1000000);
    QTest::newRow("rate never set: 0") << canLinkAnswer("1200", "00000000") << std::optional<quint32>();
    // A vcan: link information with a kind but no data.
    QTest::newRow("vcan, no link data")
        << QByteArray::fromHex("3c000000" "1000" "0000" "01000000" "00000000"
                               "00" "00" "1801" "04000000" "c1000000" "00000000"
                               "0a00" "0300" "7663616e3000" "0000"
                               "1000" "1200" "0900" "0100" "7663616e00" "000000")
        << std::optional<quint32>();
    QTest::newRow("an error answer, not a link")
        << QByteArray::fromHex("24000000" "0200" "0000" "01000000" "00000000" "edffffff"
                               "20000000" "1200" "0100" "01000000" "00000000")
        << std::optional<quint32>();
    QTest::newRow("answer cut short") << canLinkAnswer("1200", "20a10700").left(80)
                                               << std::optional<quint32>();
    QTest::newRow("header only") << QByteArray::fromHex("60000000" "1000") << std::optional<quint32>();
    QByteArray overlong = canLinkAnswer("1200", "20a10700");
    overlong[44] = char(0x80); // IFLA_LINKINFO claims 128 bytes
    QTest::newRow("attribute longer than the answer") << overlong << std::optional<quint32>();
}

void TestCanLinkFaults::bitRateFromLinkAnswer()
{
    QFETCH(QByteArray, answer);
    QFETCH(std::optional<quint32>, rate);
    QCOMPARE(CanInterfaceProbe::bitRateFromLinkMessage(answer), rate);
}

// The running system's answers for interfaces every machine has or lacks; a
// CAN interface's rate needs CAN in the kernel, which a test cannot rely on.
void TestCanLinkFaults::systemProbe()
{
    const CanInterfaceProbe &probe = CanInterfaceProbe::system();
    QVERIFY(probe.interfaceIndex(QStringLiteral("lo")) > 0);
    QCOMPARE(probe.bitRate(QStringLiteral("lo")), std::optional<quint32>());
    QCOMPARE(probe.interfaceIndex(QStringLiteral("velmoro-none")), 0u);
    QCOMPARE(probe.bitRate(QStringLiteral("velmoro-none")), std::optional<quint32>());
}

void TestCanLinkFaults::busRateAfterOpen_data()
{
    QTest::addColumn<QString>("plugin");
    QTest::addColumn<QVariant>("keptValue");
    QTest::addColumn<std::optional<quint32>>("systemRate");
    QTest::addColumn<bool>("applied");
    QTest::addColumn<std::optional<quint32>>("busRate");
    const std::optional<quint32> none;
    QTest::newRow("SocketCAN at the chosen rate")
        << "socketcan" << QVariant(500000) << std::optional<quint32>(500000) << true << std::optional<quint32>(500000);
    // The plug-in keeps the key although it could not apply it.
    QTest::newRow("SocketCAN keeps 250000")
        << "socketcan" << QVariant(500000) << std::optional<quint32>(250000) << false << std::optional<quint32>(250000);
    QTest::newRow("SocketCAN without a rate (vcan)") << "socketcan" << QVariant(500000) << none << false << none;
    QTest::newRow("plug-in keeps the key (peakcan)")
        << "peakcan" << QVariant(500000) << none << true << std::optional<quint32>(500000);
    QTest::newRow("plug-in ignores the key (virtualcan)") << "virtualcan" << QVariant() << none << false << none;
}

void TestCanLinkFaults::busRateAfterOpen()
{
    QFETCH(QString, plugin);
    QFETCH(QVariant, keptValue);
    QFETCH(std::optional<quint32>, systemRate);
    QFETCH(bool, applied);
    QFETCH(std::optional<quint32>, busRate);
    FakeProbe probe;
    if (systemRate)
        probe.rates.insert(QStringLiteral("can0"), *systemRate);
    const CanBusRate rate = CanBusRate::afterOpen(plugin, QStringLiteral("can0"), keptValue, 500000, probe);
    QCOMPARE(rate.applied, applied);
    QCOMPARE(rate.rate, busRate);
}

void TestCanLinkFaults::interfaceClaimedOnce()
{
    auto first = CanInterfaceClaim::take(QStringLiteral("socketcan"), QStringLiteral("can0"));
    QVERIFY(first);
    QVERIFY(!CanInterfaceClaim::take(QStringLiteral("socketcan"), QStringLiteral("can0")));
    // Another plug-in's can0 is another bus.
    QVERIFY(CanInterfaceClaim::take(QStringLiteral("virtualcan"), QStringLiteral("can0")));
    QVERIFY(CanInterfaceClaim::take(QStringLiteral("socketcan"), QStringLiteral("can1")));
    first.reset();
    QVERIFY(CanInterfaceClaim::take(QStringLiteral("socketcan"), QStringLiteral("can0")));
}

void TestCanLinkFaults::watchTellsALostLink_data()
{
    QTest::addColumn<QString>("plugin");
    QTest::addColumn<unsigned>("indexAfter"); // the interface's index once it changed; 0: gone
    QTest::newRow("device ended by its plug-in") << "virtualcan" << 7u;
    QTest::newRow("SocketCAN interface removed") << "socketcan" << 0u;
    QTest::newRow("SocketCAN interface created anew") << "socketcan" << 8u;
}

// A virtual-bus device stands in for the plug-in's device; for the SocketCAN
// rows the fake system decides what becomes of the interface.
void TestCanLinkFaults::watchTellsALostLink()
{
    QFETCH(QString, plugin);
    QFETCH(unsigned, indexAfter);
    const auto device = VirtualCanPeer::connect(QStringLiteral("can0"));
    QVERIFY(device);
    FakeProbe probe;
    probe.indexes.insert(QStringLiteral("can0"), 7);
    CanLinkWatch watch;
    watch.setProbe(&probe);
    QSignalSpy lost(&watch, &CanLinkWatch::lost);
    watch.watch(device.get(), plugin, QStringLiteral("can0"));

    if (plugin == CanInterfaceProbe::SocketCanPlugin)
        probe.indexes.insert(QStringLiteral("can0"), indexAfter);
    else
        device->disconnectDevice();
    QVERIFY(lost.wait(10000));
    QCOMPARE(lost.size(), 1);
}

void TestCanLinkFaults::disconnectAskedForIsNoLoss()
{
    const auto device = VirtualCanPeer::connect(QStringLiteral("can1"));
    QVERIFY(device);
    CanLinkWatch watch;
    QSignalSpy lost(&watch, &CanLinkWatch::lost);
    QSignalSpy states(device.get(), &QCanBusDevice::stateChanged);
    watch.watch(device.get(), QStringLiteral("virtualcan"), QStringLiteral("can1"));
    watch.release();
    device->disconnectDevice();
    QTRY_VERIFY_WITH_TIMEOUT(device->state() == QCanBusDevice::UnconnectedState, 10000);
    QVERIFY(!states.isEmpty());
    QVERIFY(lost.isEmpty());
}

QTEST_GUILESS_MAIN(TestCanLinkFaults)
#include "tst_canlinkfaults.moc"
