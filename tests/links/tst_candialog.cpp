// The CAN page's "chuangxin" back end: adapter records to frames, and the
// page against Qt's virtual CAN bus with a second device on the same bus.
#include "candialog.h"
#include "englishtranslation.h"
#include "logcapture.h"
#include "mainwindow.h"
#include "ui_candialog.h"
#include "ui_mainwindow.h"
#include "virtualcanpeer.h"

#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

#include <cstring>
#include <memory>

// Lets QSignalSpy and QVariant hold QCanBusFrame arguments. initTestCase also registers the type
// at run time.
Q_DECLARE_METATYPE(QCanBusFrame)

namespace {
// Unlike the adapter test's helper, this one copies at most 8 bytes. dataLen can then be raised
// past 8 afterwards while data holds 8 real bytes.
VCI_CAN_OBJ record(quint32 id, const QByteArray &data, bool remote = false, bool extended = false)
{
    VCI_CAN_OBJ record{};
    record.id = id;
    record.remoteFlag = remote ? 1 : 0;
    record.extendedFlag = extended ? 1 : 0;
    record.dataLen = quint8(data.size());
    std::memcpy(record.data, data.constData(), std::size_t(std::min(data.size(), 8)));
    return record;
}

// A frame as "id#payload", with "x" after an identifier in extended format.
QString frameText(const QCanBusFrame &frame)
{
    // For example, an extended 0x1ABCDEF with payload 01 gives "1abcdefx#01", and 0x330 with no
    // payload gives "330#".
    return QString::number(frame.frameId(), 16) + (frame.hasExtendedFrameFormat() ? QStringLiteral("x") : QString())
           + QLatin1Char('#') + QString::fromLatin1(frame.payload().toHex());
}

// Each sendFrame emission as text. A frame that is not a data frame becomes "not data", so a
// remote frame handed on would fail the comparison.
QStringList sentFrames(const QSignalSpy &spy)
{
    QStringList frames;
    for (const QList<QVariant> &call : spy) {
        const auto frame = call.at(0).value<QCanBusFrame>();
        frames << (frame.frameType() == QCanBusFrame::DataFrame ? frameText(frame) : QStringLiteral("not data"));
    }
    return frames;
}

// The first argument of each recorded emission, as a string.
QStringList texts(const QSignalSpy &spy)
{
    QStringList result;
    for (const QList<QVariant> &call : spy)
        result << call.at(0).toString();
    return result;
}

// Picks the adapter back end. deviceIndex is the adapter's device index, which the wiring in
// initTestCase maps to the virtual bus's canN.
void chooseAdapter(CanDialog &page, int deviceIndex = 0, const QString &baud = QStringLiteral("500000"))
{
    page.ui->comboBoxCanType->setCurrentText(QStringLiteral("chuangxin"));
    page.ui->comboBoxCanDeviceName->setCurrentIndex(deviceIndex);
    page.ui->comboBoxCanBaudRate->setCurrentText(baud);
}

void chooseVirtualBus(CanDialog &page, const QString &interfaceName)
{
    page.ui->comboBoxCanType->setCurrentText(QStringLiteral("virtualcan"));
    // The device list holds the interface name as item data, so it is found by that name rather
    // than by its position.
    page.ui->comboBoxCanDeviceName->setCurrentIndex(page.ui->comboBoxCanDeviceName->findData(interfaceName));
}

// Opens can0 of the virtual bus through the back end ("chuangxin" wired to the
// virtual bus, or "virtualcan"); true once the link is open.
bool openCan0(CanDialog &page, const QString &backEnd)
{
    if (backEnd == QLatin1String("chuangxin"))
        chooseAdapter(page);
    else
        chooseVirtualBus(page, QStringLiteral("can0"));
    page.ui->pushButtonConnect->click();
    // The open may finish asynchronously for the plug-in back end, so this waits up to 10 s for
    // isLinkOpen.
    return QTest::qWaitFor([&] { return page.isLinkOpen(); }, 10000);
}

// Sends a frame through the page until the peer has it, and returns it as the
// peer got it. From then on the bus passes frames both ways.
QCanBusFrame firstThrough(CanDialog &page, QCanBusDevice &peer, const QCanBusFrame &frame)
{
    // Repeats writeFrame until the peer sees the frame's id, and returns the frame as the peer
    // received it.
    return VirtualCanPeer::firstThrough(peer, frame.frameId(), [&] { page.writeFrame(frame); });
}

// The frames the page handed on, without other programs' traffic on the shared bus.
QStringList receivedOfOurs(const QSignalSpy &spy, const QList<quint32> &ours)
{
    QStringList frames;
    for (const QList<QVariant> &call : spy) {
        const auto frame = call.at(0).value<QCanBusFrame>();
        // Keeps only the listed ids, in the order the page emitted them.
        if (ours.contains(frame.frameId()))
            frames << frameText(frame);
    }
    return frames;
}
}

class TestCanDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void versionText_data();
    void versionText();
    void recordsToFrames_data();
    void recordsToFrames();
    void connectAndDisconnect_data();
    void connectAndDisconnect();
    void openFailsAndRefreshBeforeOpen();
    void failedStartClosesTheAdapter();
    void framesBothWays();
    void retranslationKeepsTheButtonTrue();
    void mainWindowShowsAndClosesTheAdapterLink();
    void pageDestroyedWhilePolling();
    void interfaceOpenedOnce_data();
    void interfaceOpenedOnce();
    void lostLinkClosedAndReported_data();
    void lostLinkClosedAndReported();
    void bitRateNotSetIsSaid();
    void newTextsInEnglish();
};

void TestCanDialog::initTestCase()
{
    // Registers the frame type at run time for the spies and the queued signals.
    qRegisterMetaType<QCanBusFrame>();
    // The adapter's device index N is the virtual bus's "canN".
    QSettings settings(QStringLiteral("KLV"), QStringLiteral("Velmoro"));
    // The settings are cleared once and then wired. The virtualcan plug-in with "can%1" makes
    // adapter device index N open the virtual canN.
    settings.clear();
    settings.setValue(CanAdapter::PluginKey, QStringLiteral("virtualcan"));
    settings.setValue(CanAdapter::Channel0Key, QStringLiteral("can%1"));
}

void TestCanDialog::versionText_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<QString>("text");
    // The expected text is "V", the hex digit of bits 8 to 11, a point, and the low byte as two
    // upper-case hex digits, followed by a space. The row names say bits 12 to 15 are dropped, so
    // 0xF3AB gives "V3.AB ".
    QTest::newRow("0x0210") << 0x0210 << "V2.10 ";
    QTest::newRow("0x0000") << 0x0000 << "V0.00 ";
    QTest::newRow("0x0105 leading zero") << 0x0105 << "V1.05 ";
    QTest::newRow("0x0FAB upper case") << 0x0FAB << "VF.AB ";
    QTest::newRow("0xF3AB bits 12-15 dropped") << 0xF3AB << "V3.AB ";
}

void TestCanDialog::versionText()
{
    QFETCH(int, version);
    QFETCH(QString, text);
    QCOMPARE(CanDialog::versionText(quint16(version)), text);
}

void TestCanDialog::recordsToFrames_data()
{
    QTest::addColumn<QVector<VCI_CAN_OBJ>>("records");
    QTest::addColumn<quint32>("result");
    QTest::addColumn<uint>("channel");
    QTest::addColumn<QStringList>("frames");
    const auto data = record(0x329, QByteArray::fromHex("0102"));
    // A remote record is handed on as a data frame with an empty payload. The extended flag alone
    // does not make the frame extended ("123#aa"); the 29-bit id 0x1ABCDEF does.
    QTest::newRow("data record") << QVector<VCI_CAN_OBJ>{ data } << 1u << 0u << QStringList{ "329#0102" };
    QTest::newRow("remote record, empty payload")
        << QVector<VCI_CAN_OBJ>{ record(0x330, QByteArray::fromHex("aabb"), true) } << 1u << 0u << QStringList{ "330#" };
    QTest::newRow("extended flag, identifier only")
        << QVector<VCI_CAN_OBJ>{ record(0x123, QByteArray::fromHex("aa"), false, true) } << 1u << 0u
        << QStringList{ "123#aa" };
    QTest::newRow("29-bit identifier")
        << QVector<VCI_CAN_OBJ>{ record(0x1ABCDEF, QByteArray::fromHex("01"), false, true) } << 1u << 0u
        << QStringList{ "1abcdefx#01" };
    QTest::newRow("channel 1 alike") << QVector<VCI_CAN_OBJ>{ data } << 1u << 1u << QStringList{ "329#0102" };
    VCI_CAN_OBJ tooLong = record(0x331, QByteArray::fromHex("0102030405060708"));
    // dataLen 12 with 8 stored bytes: the page hands on the 8 bytes only.
    tooLong.dataLen = 12;
    QTest::newRow("data length 12, 8 bytes") << QVector<VCI_CAN_OBJ>{ tooLong } << 1u << 0u
                                             << QStringList{ "331#0102030405060708" };
    const QVector<VCI_CAN_OBJ> two{ data, record(0x701, QByteArray()) };
    QTest::newRow("result at capacity, in order") << two << 2u << 0u << QStringList{ "329#0102", "701#" };
    QTest::newRow("result below capacity") << two << 1u << 0u << QStringList{ "329#0102" };
    // A result above the buffer's capacity of 2 yields no frames at all, and a result of 0 yields
    // none on either channel.
    QTest::newRow("result above capacity dropped") << two << 3u << 0u << QStringList{};
    QTest::newRow("result 0") << two << 0u << 1u << QStringList{};
}

void TestCanDialog::recordsToFrames()
{
    QFETCH(QVector<VCI_CAN_OBJ>, records);
    QFETCH(quint32, result);
    QFETCH(uint, channel);
    QFETCH(QStringList, frames);
    CanDialog page;
    QSignalSpy received(&page, &CanDialog::sendFrame);
    // The buffer holds as many records as the receive call was allowed to store.
    const QVector<VCI_CAN_OBJ> batch = CANThread::receivedBatch(records.constData(), result, quint32(records.size()));
    // Emitting the thread's signal directly feeds the page as if the thread had read this batch on
    // that channel.
    emit page.canThread->getProtocolData(batch, channel);
    QCOMPARE(sentFrames(received), frames);
}

void TestCanDialog::connectAndDisconnect_data()
{
    QTest::addColumn<int>("deviceIndex");
    QTest::addColumn<QString>("baud");
    QTest::newRow("device 0, 500000") << 0 << "500000";
    QTest::newRow("device 1, 1000000") << 1 << "1000000";
}

void TestCanDialog::connectAndDisconnect()
{
    QFETCH(int, deviceIndex);
    QFETCH(QString, baud);
    LogCapture log;
    CanDialog page;
    QSignalSpy reports(&page, &CanDialog::reportMessage);
    chooseAdapter(page, deviceIndex, baud);
    // The device list offers four device indices.
    QCOMPARE(page.ui->comboBoxCanDeviceName->count(), 4);

    page.ui->pushButtonConnect->click();
    // The virtual bus has no bit rate: the chosen one is not applied, and the
    // status bar shows none.
    QCOMPARE(texts(reports), QStringList({ "初始化成功!", "启动成功!", "CAN速率未设置: 使用接口当前速率" }));
    QVERIFY(page.canThread->isPolling());
    QCOMPARE(page.ui->pushButtonConnect->text(), QStringLiteral("断开"));
    // The link text is "CAN N" for device index N.
    QCOMPARE(page.linkText, QStringLiteral("CAN %1").arg(deviceIndex));
    // The virtual bus reports zero versions and irq number with two channels, and both channels
    // start.
    for (const char *line : { "open success", "init success", "can_Num 2", "hw_Version \"V0.00 \"",
                              "in_Version \"V0.00 \"", "irq_Num 0", "start 0 success.", "start 1 success." })
        QVERIFY2(log.contains(QLatin1String(line)), line);

    // No reset while the channels are read.
    page.ui->pushButtonRefresh->click();
    // A refresh while the channels are read adds no report and logs nothing that starts with
    // "reset".
    QCOMPARE(reports.size(), 3);
    QVERIFY(!log.containsStart(QStringLiteral("reset")));

    page.ui->pushButtonConnect->click();
    QVERIFY(!page.canThread->isPolling());
    QCOMPARE(page.ui->pushButtonConnect->text(), QStringLiteral("连接"));
    // Closed, the adapter refuses the reset.
    page.ui->pushButtonRefresh->click();
    // A closed adapter refuses the reset: the page reports it and logs the failure for channel 0.
    QCOMPARE(texts(reports).last(), QStringLiteral("复位失败!"));
    QVERIFY(log.contains(QStringLiteral("reset 0 fail.")));

    // And it opens again.
    reports.clear();
    page.ui->pushButtonConnect->click();
    QCOMPARE(texts(reports), QStringList({ "初始化成功!", "启动成功!", "CAN速率未设置: 使用接口当前速率" }));
    QVERIFY(page.canThread->isPolling());
}

void TestCanDialog::openFailsAndRefreshBeforeOpen()
{
    LogCapture log;
    CanDialog page;
    QSignalSpy reports(&page, &CanDialog::reportMessage);
    chooseAdapter(page, 2);
    // Before any open the page has no adapter to reset.
    page.ui->pushButtonRefresh->click();
    // With no adapter yet, the refresh reports failure without attempting a reset, so nothing
    // starting with "reset" is logged.
    QCOMPARE(texts(reports), QStringList{ "复位失败!" });
    QVERIFY(!log.containsStart(QStringLiteral("reset")));

    // The virtual bus has no "can2".
    page.ui->pushButtonConnect->click();
    QCOMPARE(texts(reports).last(), QStringLiteral("打开失败!"));
    // The failed open adds only its own report. No init or start follows, and the button stays
    // "连接".
    QCOMPARE(reports.size(), 2);
    QVERIFY(!page.canThread->isPolling());
    QCOMPARE(page.ui->pushButtonConnect->text(), QStringLiteral("连接"));
}

void TestCanDialog::failedStartClosesTheAdapter()
{
    LogCapture log;
    CanDialog page;
    QSignalSpy reports(&page, &CanDialog::reportMessage);
    chooseAdapter(page);
    // The adapter has no timing bytes for 300 kbit/s: no channel gets a bit
    // rate, and none can start.
    page.ui->comboBoxCanBaudRate->addItem(QStringLiteral("300000"));
    page.ui->comboBoxCanBaudRate->setCurrentText(QStringLiteral("300000"));
    page.ui->pushButtonConnect->click();
    QCOMPARE(texts(reports), QStringList({ "初始化失败!", "启动失败!" }));
    QVERIFY(log.contains(QStringLiteral("start 0 fail.")));
    QVERIFY(!page.canThread->isPolling());
    QCOMPARE(page.ui->pushButtonConnect->text(), QStringLiteral("连接"));

    // The adapter was closed, so it opens again.
    reports.clear();
    page.ui->comboBoxCanBaudRate->setCurrentText(QStringLiteral("500000"));
    page.ui->pushButtonConnect->click();
    // The failed start closed the adapter, so a connect at a valid rate succeeds with the usual
    // three reports.
    QCOMPARE(texts(reports), QStringList({ "初始化成功!", "启动成功!", "CAN速率未设置: 使用接口当前速率" }));
    QVERIFY(page.canThread->isPolling());
}

void TestCanDialog::framesBothWays()
{
    const auto peer = VirtualCanPeer::connect(QStringLiteral("can0"));
    QVERIFY(peer);
    LogCapture log;
    CanDialog page;
    QSignalSpy reports(&page, &CanDialog::reportMessage);
    QSignalSpy received(&page, &CanDialog::sendFrame);
    chooseAdapter(page);
    page.ui->pushButtonConnect->click();
    QVERIFY(page.canThread->isPolling());

    // Out on channel 0, always a standard data frame.
    const QCanBusFrame first = firstThrough(page, *peer, QCanBusFrame(0x6A1, QByteArray::fromHex("0102")));
    QCOMPARE(first.frameType(), QCanBusFrame::DataFrame);
    QCOMPARE(frameText(first), QStringLiteral("6a1#0102"));
    QVERIFY(log.contains(QStringLiteral("Frame ID: \"6a1\"")));
    QVERIFY(log.contains(QStringLiteral("Frame Data: \"01 02\"")));
    // A remote request in extended format goes out as a standard data frame with no payload
    // ("6a2#"). Exactly one successful write is logged for it.
    QCanBusFrame flagged(QCanBusFrame::RemoteRequestFrame);
    flagged.setFrameId(0x6A2);
    flagged.setExtendedFrameFormat(true);
    const int writtenBefore = log.count(QStringLiteral("CAN Write: true"));
    page.writeFrame(flagged);
    QCOMPARE(log.count(QStringLiteral("CAN Write: true")), writtenBefore + 1);
    const QCanBusFrame second = VirtualCanPeer::frameWithId(*peer, 0x6A2);
    QCOMPARE(second.frameType(), QCanBusFrame::DataFrame);
    QCOMPARE(frameText(second), QStringLiteral("6a2#"));

    // More than 8 bytes cannot go out through the adapter.
    QCanBusFrame longFrame(0x6A3, QByteArray(12, '\x11'));
    longFrame.setFlexibleDataRateFormat(true);
    reports.clear();
    const int failedBefore = log.count(QStringLiteral("CAN Write: false"));
    page.writeFrame(longFrame);
    QCOMPARE(texts(reports), QStringList{ "CAN写入错误!" });
    QCOMPARE(log.count(QStringLiteral("CAN Write: false")), failedBefore + 1);
    QVERIFY(log.contains(QStringLiteral("Frame ID: \"6a3\"")));
    // The next frame arrives, the long one never did.
    page.writeFrame(QCanBusFrame(0x6A4, QByteArray()));
    QList<quint32> seen;
    // Reads the peer until 0x6A4 shows up. Frames arrive in order, so a sent 0x6A3 would have been
    // seen first.
    QVERIFY(QTest::qWaitFor([&] {
        while (peer->framesAvailable() > 0)
            seen << peer->readFrame().frameId();
        return seen.contains(0x6A4);
    }));
    QVERIFY(!seen.contains(0x6A3));

    // In: every frame of the bus reaches the form, in order.
    QVERIFY(peer->writeFrame(QCanBusFrame(0x6B1, QByteArray::fromHex("0a0b"))));
    QVERIFY(peer->writeFrame(QCanBusFrame(0x6B2, QByteArray::fromHex("0000000009c40000"))));
    const QList<quint32> ours{ 0x6B1, 0x6B2 };
    // Both frames from the peer are handed on in order, with their payloads whole.
    QVERIFY(QTest::qWaitFor([&] { return receivedOfOurs(received, ours).size() == 2; }));
    QCOMPARE(receivedOfOurs(received, ours), QStringList({ "6b1#0a0b", "6b2#0000000009c40000" }));
}

void TestCanDialog::retranslationKeepsTheButtonTrue()
{
    EnglishTranslation english;
    QVERIFY(english.isLoaded());
    CanDialog page;
    chooseAdapter(page);
    page.ui->pushButtonConnect->click();
    QVERIFY(page.canThread->isPolling());
    // retranslateUi sets the button from the link's state, so an open link keeps "Disconnect"
    // rather than the form's default text.
    page.retranslateUi();
    QCOMPARE(page.ui->pushButtonConnect->text(), QStringLiteral("Disconnect"));
    QCOMPARE(page.ui->label->text(), QStringLiteral("CAN Type"));
    page.ui->pushButtonConnect->click();
    QVERIFY(!page.canThread->isPolling());
    page.retranslateUi();
    QCOMPARE(page.ui->pushButtonConnect->text(), QStringLiteral("Connect"));

    // The plug-in back end alike; the button follows the chosen back end.
    page.ui->comboBoxCanType->setCurrentText(QStringLiteral("virtualcan"));
    page.ui->comboBoxCanDeviceName->setCurrentIndex(page.ui->comboBoxCanDeviceName->findData(QStringLiteral("can1")));
    page.ui->pushButtonConnect->click();
    QTRY_VERIFY(page.isOpen());
    page.retranslateUi();
    QCOMPARE(page.ui->pushButtonConnect->text(), QStringLiteral("Disconnect"));
    // Switching the type back to the closed adapter shows "Connect", even though the plug-in link
    // is still open.
    page.ui->comboBoxCanType->setCurrentText(QStringLiteral("chuangxin"));
    QCOMPARE(page.ui->pushButtonConnect->text(), QStringLiteral("Connect"));
    // With the English translation removed, the button returns to its untranslated text.
    english.remove();
    page.retranslateUi();
    QCOMPARE(page.ui->pushButtonConnect->text(), QStringLiteral("连接"));
}

void TestCanDialog::mainWindowShowsAndClosesTheAdapterLink()
{
    MainWindow window;
    // Checking the CAN action makes the CAN page the window's link.
    window.ui->actionCAN->setChecked(true);
    CanDialog &page = window.model2Form.canDialog;
    chooseAdapter(page);
    page.ui->pushButtonConnect->click();
    QVERIFY(page.canThread->isPolling());

    window.drawStatusBar(window.model2Form);
    QCOMPARE(window.labelCan.text(), QStringLiteral("CAN 0"));
    // The label is red until the controller has had a CAN reply, and green after canReplied is
    // set.
    QCOMPARE(window.labelCan.styleSheet(), QStringLiteral("color: red"));
    window.model2Form.controller->canReplied = true;
    window.drawStatusBar(window.model2Form);
    QCOMPARE(window.labelCan.styleSheet(), QStringLiteral("color: green"));

    // Switching to the serial link closes the adapter.
    window.ui->actionUART->setChecked(true);
    QVERIFY(!page.canThread->isPolling());
    QCOMPARE(page.ui->pushButtonConnect->text(), QStringLiteral("连接"));
    window.labelCan.clear();
    window.drawStatusBar(window.model2Form);
    QVERIFY(window.labelCan.text().isEmpty());
}

void TestCanDialog::pageDestroyedWhilePolling()
{
    const auto peer = VirtualCanPeer::connect(QStringLiteral("can0"));
    QVERIFY(peer);
    auto page = std::make_unique<CanDialog>();
    QSignalSpy received(page.get(), &CanDialog::sendFrame);
    chooseAdapter(*page);
    page->ui->pushButtonConnect->click();
    QVERIFY(firstThrough(*page, *peer, QCanBusFrame(0x6A1, QByteArray())).isValid());

    // Frames keep coming while the page goes; batches still on their way to it
    // must not reach a destroyed page.
    const auto burst = [&] {
        // 200 frames of 8 bytes per burst, keep the thread busy while the page is destroyed.
        for (int i = 0; i < 200; ++i)
            peer->writeFrame(QCanBusFrame(0x6B1, QByteArray(8, char(i))));
    };
    burst();
    QTRY_VERIFY(!received.isEmpty());
    burst();
    QVERIFY(QTest::qWaitFor([&] { return received.size() >= 200; }));
    burst();
    QVERIFY(page->canThread->isPolling());
    // Destroys the page while its thread is still polling.
    page.reset();
    burst();
    QVERIFY(QTest::qWaitFor([&] { return peer->framesToWrite() == 0; }));
    // Once the peer has written everything, processEvents delivers any queued batches. The test
    // passes if none of them reaches the destroyed page.
    QCoreApplication::processEvents();
}

void TestCanDialog::interfaceOpenedOnce_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("samePage");
    // The adapter's device 0 is the virtual bus's can0, as its default wiring
    // makes it SocketCAN's can0.
    QTest::newRow("plug-in beside plug-in") << "virtualcan" << "virtualcan" << false;
    QTest::newRow("adapter beside plug-in") << "virtualcan" << "chuangxin" << false;
    QTest::newRow("plug-in beside adapter") << "chuangxin" << "virtualcan" << false;
    QTest::newRow("adapter beside adapter") << "chuangxin" << "chuangxin" << false;
    QTest::newRow("both back ends of one page") << "virtualcan" << "chuangxin" << true;
}

void TestCanDialog::interfaceOpenedOnce()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(bool, samePage);
    CanDialog firstPage;
    CanDialog otherPage;
    // With samePage, one page tries both back ends in turn; otherwise two pages compete for can0.
    CanDialog &secondPage = samePage ? firstPage : otherPage;
    QVERIFY(openCan0(firstPage, first));
    QSignalSpy reports(&secondPage, &CanDialog::reportMessage);

    const bool firstWasAdapter = first == QLatin1String("chuangxin");
    if (second == QLatin1String("chuangxin"))
        chooseAdapter(secondPage);
    else
        chooseVirtualBus(secondPage, QStringLiteral("can0"));
    secondPage.ui->pushButtonConnect->click();
    // The second link is refused with a single report, and its button stays "连接".
    QCOMPARE(texts(reports), QStringList{ "CAN接口已打开!" });
    QCOMPARE(secondPage.ui->pushButtonConnect->text(), QStringLiteral("连接"));
    if (second == QLatin1String("chuangxin"))
        QVERIFY(!secondPage.canThread->isPolling());
    else
        QVERIFY(!secondPage.isOpen());
    // The refusal leaves the first link open and running.
    QVERIFY(firstWasAdapter ? firstPage.canThread->isPolling() : firstPage.isOpen());

    // Once the first link is closed the interface opens again.
    firstPage.closeCan();
    QVERIFY(!firstPage.isLinkOpen());
    QVERIFY(openCan0(secondPage, second));
}

void TestCanDialog::lostLinkClosedAndReported_data()
{
    QTest::addColumn<QString>("backEnd");
    QTest::newRow("plug-in device ended") << "virtualcan";
    QTest::newRow("adapter's bus lost") << "chuangxin";
}

void TestCanDialog::lostLinkClosedAndReported()
{
    QFETCH(QString, backEnd);
    CanDialog page;
    QVERIFY(openCan0(page, backEnd));
    QSignalSpy reports(&page, &CanDialog::reportMessage);
    QSignalSpy lost(&page, &CanDialog::linkLost);

    // Either path must end in one linkLost, one report, a closed link, an empty status text and
    // the "连接" button.
    if (backEnd == QLatin1String("chuangxin")) {
        // The adapter's own loss of its bus is its test's business; here the
        // page hears of it.
        emit page.canThread->busLost();
    } else {
        // The plug-in ends the device under the page (the virtual bus's server
        // closes it as it would when it ends).
        page.canDevice->disconnectDevice();
    }
    QTRY_COMPARE_WITH_TIMEOUT(lost.size(), 1, 10000);
    QCOMPARE(texts(reports), QStringList{ "CAN已断开!" });
    QVERIFY(!page.isLinkOpen());
    QVERIFY(page.statusText().isEmpty());
    QCOMPARE(page.ui->pushButtonConnect->text(), QStringLiteral("连接"));

    // The interface is free again: the user connects anew.
    QVERIFY(openCan0(page, backEnd));
    // Reopening after a loss emits no further linkLost.
    QCOMPARE(lost.size(), 1);
}

void TestCanDialog::bitRateNotSetIsSaid()
{
    CanDialog page;
    QSignalSpy reports(&page, &CanDialog::reportMessage);
    chooseVirtualBus(page, QStringLiteral("can1"));
    page.ui->comboBoxCanBaudRate->setCurrentText(QStringLiteral("1000000"));
    page.ui->pushButtonConnect->click();
    QTRY_VERIFY_WITH_TIMEOUT(page.isOpen(), 10000);
    QCOMPARE(texts(reports), QStringList{ "CAN速率未设置: 使用接口当前速率" });
    // The status bar shows no rate the bus does not run at.
    QCOMPARE(page.statusText(), page.linkText);
    QVERIFY(!page.statusText().contains(QStringLiteral("1000000")));
}

void TestCanDialog::newTextsInEnglish()
{
    EnglishTranslation english;
    QVERIFY(english.isLoaded());
    CanDialog page;
    CanDialog other;
    QSignalSpy reports(&page, &CanDialog::reportMessage);
    QSignalSpy otherReports(&other, &CanDialog::reportMessage);
    QVERIFY(openCan0(page, QStringLiteral("virtualcan")));
    chooseAdapter(other);
    other.ui->pushButtonConnect->click();
    // page reports the unapplied rate and then the lost link; other is refused because page holds
    // can0, and each report is in English.
    page.canDevice->disconnectDevice();
    QTRY_COMPARE_WITH_TIMEOUT(reports.size(), 2, 10000);
    QCOMPARE(texts(reports), QStringList({ "CAN bit rate not set: the interface keeps its own", "CAN link lost!" }));
    QCOMPARE(texts(otherReports), QStringList{ "CAN interface already open!" });
}

QTEST_MAIN(TestCanDialog)
#include "tst_candialog.moc"
