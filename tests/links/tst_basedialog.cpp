/*
 * Tests the BaseDialog shared by device forms through RecordingForm, a subclass that records what
 * the base passes to its virtual receive and retranslate hooks. The base holds a stacked widget of
 * four link pages (serial, TCP client, CAN, TCP server) and a controller with poll, auto-read,
 * online and reply timers. The tests drive those timers by invoking their timeout signals through
 * fire(). Link tests open a real pseudo-terminal or a local TCP server to check that sends go only
 * over the open link and that a lost link goes offline at once. The last slots check the checksum
 * log file, which all forms share in the working directory, and the four height decoders that
 * write to it.
 */
#include "basedialog.h"
#include "ptypair.h"
#include "ui_basedialog.h"
#include "ui_comform.h"
#include "ui_netform.h"

#include <QFile>
#include <QSignalSpy>
#include <QTcpServer>
#include <QtTest>

#include <memory>

// A device form that only counts what the base hands it.
class RecordingForm : public BaseDialog
{
public:
    // Every byte array the base delivered, in arrival order, whichever page emitted it.
    QList<QByteArray> received;
    QList<QCanBusFrame> frames;
    // Counts calls that reached the override, to prove retranslate dispatches virtually.
    int retranslations = 0;

    // Calls the base first so that the base's handling of an arrival, such as the online flag
    // checked below, still happens. Then it records the data.
    void receiveData(QByteArray data) override
    {
        BaseDialog::receiveData(data);
        received.append(data);
    }
    void receiveCanFrame(QCanBusFrame frame) override
    {
        BaseDialog::receiveCanFrame(frame);
        frames.append(frame);
    }
    void retranslate() override
    {
        BaseDialog::retranslate();
        ++retranslations;
    }
};

// Emits the timer's timeout synchronously, so its handlers run at once without waiting out the
// interval and without starting or stopping the timer.
static void fire(QTimer &timer)
{
    QVERIFY(QMetaObject::invokeMethod(&timer, "timeout", Qt::DirectConnection));
}

class TestBaseDialog : public QObject
{
    Q_OBJECT

private slots:
    void constructedState();
    void pagesShown_data();
    void pagesShown();
    void useLinkShowsItsPage_data();
    void useLinkShowsItsPage();
    void receivedBytesReachTheOverride();
    void onlineFollowsArrivals();
    void replyTimeoutRearmsAutoRead_data();
    void replyTimeoutRearmsAutoRead();
    void lostLinkIsOfflineAtOnce_data();
    void lostLinkIsOfflineAtOnce();
    void sendDataGoesOnlyOverOpenLinks();
    void checksumRecordGoesToFile();
    void formsShareOneChecksumFile();
    void decodersDelegateAndRecord_data();
    void decodersDelegateAndRecord();
};

// The log is removed first, so its existence afterwards proves the constructor created and opened
// it.
void TestBaseDialog::constructedState()
{
    QFile::remove(QStringLiteral("./checksum.txt"));
    RecordingForm form;
    QVERIFY(!form.controller->online);
    QVERIFY(!form.controller->comReplied);
    QVERIFY(!form.controller->canReplied);
    QVERIFY(form.controller->autoReadPending);
    QCOMPARE(form.ui->stackedWidget->currentWidget(), form.ui->page);
    // Polling repeats every 1000 ms and auto-read every 500 ms, both running from construction
    // with an auto-read pending.
    QCOMPARE(form.controller->pollTimer.interval(), 1000);
    QVERIFY(form.controller->pollTimer.isActive() && !form.controller->pollTimer.isSingleShot());
    QCOMPARE(form.controller->autoReadTimer.interval(), 500);
    QVERIFY(form.controller->autoReadTimer.isActive() && !form.controller->autoReadTimer.isSingleShot());
    QVERIFY(form.checksumFile.isOpen());
    QVERIFY(QFile::exists(QStringLiteral("./checksum.txt")));
}

void TestBaseDialog::pagesShown_data()
{
    QTest::addColumn<int>("page");
    QTest::newRow("serial") << 0;
    QTest::newRow("tcp client") << 1;
    QTest::newRow("can") << 2;
    QTest::newRow("tcp server") << 3;
}

void TestBaseDialog::pagesShown()
{
    QFETCH(int, page);
    RecordingForm form;
    // Member-function pointers indexed by the row's page. The pages list holds the widget expected
    // at the same index, so show function i must select stack index i.
    const QList<void (BaseDialog::*)()> show = { &BaseDialog::showComPage, &BaseDialog::showNetPage,
                                                 &BaseDialog::showCanPage, &BaseDialog::showNetServerPage };
    const QList<QWidget *> pages = { &form.comForm, &form.netForm, &form.canDialog, &form.netServerDialog };
    (form.*show.at(page))();
    QCOMPARE(form.ui->stackedWidget->currentIndex(), page);
    QCOMPARE(form.ui->stackedWidget->currentWidget(), pages.at(page));
}

void TestBaseDialog::useLinkShowsItsPage_data()
{
    QTest::addColumn<int>("link");
    QTest::addColumn<int>("page");
    // All three serial kinds share page 0.
    QTest::newRow("UART") << int(LinkKind::Uart) << 0;
    QTest::newRow("RS232") << int(LinkKind::Rs232) << 0;
    QTest::newRow("RS485") << int(LinkKind::Rs485) << 0;
    QTest::newRow("tcp client") << int(LinkKind::TcpClient) << 1;
    QTest::newRow("can") << int(LinkKind::Can) << 2;
    QTest::newRow("tcp server") << int(LinkKind::TcpServer) << 3;
}

void TestBaseDialog::useLinkShowsItsPage()
{
    QFETCH(int, link);
    QFETCH(int, page);
    RecordingForm form;
    form.useLink(LinkKind(link));
    QCOMPARE(form.link, LinkKind(link));
    QCOMPARE(form.ui->stackedWidget->currentIndex(), page);
}

void TestBaseDialog::receivedBytesReachTheOverride()
{
    RecordingForm form;
    // Emitting each page's signal directly stands for an arrival; the three byte arrays must
    // arrive in emission order and the CAN frame must arrive apart from them.
    emit form.comForm.sendData("serial");
    emit form.netForm.sendData("client");
    emit form.netServerDialog.sendData("server");
    emit form.canDialog.sendFrame(QCanBusFrame(0x32A, QByteArray::fromHex("1600")));
    QCOMPARE(form.received, (QList<QByteArray> { "serial", "client", "server" }));
    QCOMPARE(form.frames.size(), 1);
    QCOMPARE(form.frames.at(0).frameId(), 0x32Au);

    form.retranslate();
    QCOMPARE(form.retranslations, 1);
}

void TestBaseDialog::onlineFollowsArrivals()
{
    RecordingForm form;
    // An arrival sets online and runs a 2000 ms online timer. That timer's timeout clears online,
    // and a later CAN frame sets it again.
    emit form.comForm.sendData("x");
    QVERIFY(form.controller->online);
    QVERIFY(form.controller->onlineTimer.isActive());
    QCOMPARE(form.controller->onlineTimer.interval(), 2000);
    fire(form.controller->onlineTimer);
    QVERIFY(!form.controller->online);
    emit form.canDialog.sendFrame(QCanBusFrame(0x30A, QByteArray()));
    QVERIFY(form.controller->online);
}

void TestBaseDialog::replyTimeoutRearmsAutoRead_data()
{
    // Auto-read is re-armed only when the silent channel is the one the link uses: the serial
    // reply timer for UART, RS232 and RS485, the CAN reply timer for CAN, and neither for network
    // links.
    QTest::addColumn<int>("link");
    QTest::addColumn<bool>("serialSilence");
    QTest::addColumn<bool>("rearmed");
    QTest::newRow("serial silence on serial link") << int(LinkKind::Uart) << true << true;
    QTest::newRow("serial silence on RS485 link") << int(LinkKind::Rs485) << true << true;
    QTest::newRow("serial silence on can link") << int(LinkKind::Can) << true << false;
    QTest::newRow("serial silence on network link") << int(LinkKind::TcpClient) << true << false;
    QTest::newRow("can silence on can link") << int(LinkKind::Can) << false << true;
    QTest::newRow("can silence on serial link") << int(LinkKind::Uart) << false << false;
    QTest::newRow("can silence on network link") << int(LinkKind::TcpServer) << false << false;
}

void TestBaseDialog::replyTimeoutRearmsAutoRead()
{
    QFETCH(int, link);
    QFETCH(bool, serialSilence);
    QFETCH(bool, rearmed);
    RecordingForm form;
    form.useLink(LinkKind(link));
    // Both channels start out replied with nothing pending, so any change comes from the fired
    // timeout alone.
    form.controller->autoReadPending = false;
    form.controller->comReplied = form.controller->canReplied = true;
    fire(serialSilence ? form.controller->comReplyTimer : form.controller->canReplyTimer);
    // The silent channel's replied flag is cleared and the other channel's stays set, whatever the
    // link is.
    QCOMPARE(serialSilence ? form.controller->comReplied : form.controller->canReplied, false);
    QCOMPARE(serialSilence ? form.controller->canReplied : form.controller->comReplied, true);
    QCOMPARE(form.controller->autoReadPending, rearmed);
}

void TestBaseDialog::lostLinkIsOfflineAtOnce_data()
{
    // Losing a serial port re-arms auto-read; losing a TCP client peer does not, matching the
    // reply-timeout rule for network links.
    QTest::addColumn<int>("link");
    QTest::addColumn<bool>("rearmed");
    QTest::newRow("serial port vanishes") << int(LinkKind::Rs485) << true;
    QTest::newRow("tcp client loses its peer") << int(LinkKind::TcpClient) << false;
}

void TestBaseDialog::lostLinkIsOfflineAtOnce()
{
    QFETCH(int, link);
    QFETCH(bool, rearmed);
    RecordingForm form;
    form.useLink(LinkKind(link));
    PtyPair pty;
    QTcpServer peer;
    QVERIFY(peer.listen(QHostAddress::LocalHost));
    // Opens the link that matches the row: serial through the pty slave with a one-entry baud
    // list, or TCP to the local server.
    if (isSerialLink(form.link)) {
        form.comForm.setBaudList({ QStringLiteral("115200") });
        form.comForm.ui->comboBoxComPortNum->setEditText(pty.slavePath());
        form.comForm.ui->pushButtonComPotConnect->click();
        QVERIFY(form.comForm.serialPort.isOpen());
    } else {
        form.netForm.ui->lineEditIP->setText(QStringLiteral("127.0.0.1"));
        form.netForm.ui->spinBoxNetPortNum->setValue(peer.serverPort());
        form.netForm.ui->pushButtonNetConnect->click();
        QTRY_COMPARE(form.netForm.socket.state(), QAbstractSocket::ConnectedState);
    }
    // Sets up a working link: data has arrived (online), serial has replied with its reply timer
    // running, and nothing is pending.
    emit form.comForm.sendData("x");
    form.controller->comReplied = true;
    form.controller->comReplyTimer.start(2000);
    form.controller->autoReadPending = false;
    QVERIFY(form.controller->online);

    // Hanging up the pty fails the serial port; closing the accepted socket disconnects the
    // client.
    if (isSerialLink(form.link)) {
        pty.hangUp();
    } else {
        QTRY_VERIFY(peer.hasPendingConnections());
        peer.nextPendingConnection()->close();
    }
    // On either link the loss clears online and the serial replied flag and stops the online
    // timer; only the serial row re-arms auto-read.
    QTRY_VERIFY(!form.controller->online);
    QVERIFY(!form.controller->comReplied);
    QVERIFY(!form.controller->onlineTimer.isActive());
    QCOMPARE(form.controller->autoReadPending, rearmed);
}

void TestBaseDialog::sendDataGoesOnlyOverOpenLinks()
{
    RecordingForm form;
    PtyPair pty;
    // Same serial opening steps as above: a one-entry baud list, the slave path typed into the
    // editable port box, then connect.
    form.comForm.setBaudList({ QStringLiteral("115200") });
    form.comForm.ui->comboBoxComPortNum->setEditText(pty.slavePath());
    form.comForm.ui->pushButtonComPotConnect->click();
    QVERIFY(form.comForm.serialPort.isOpen());

    // A send from the form reaches the pty master byte for byte.
    emit form.sendData(QByteArray("over serial"));
    QCOMPARE(pty.readAtLeast(11), QByteArray("over serial"));

    // Serial closed, TCP client connected: only the socket carries the frame.
    form.comForm.closeCom();
    QTcpServer peer;
    QVERIFY(peer.listen(QHostAddress::LocalHost));
    form.netForm.ui->lineEditIP->setText(QStringLiteral("127.0.0.1"));
    form.netForm.ui->spinBoxNetPortNum->setValue(peer.serverPort());
    form.netForm.ui->pushButtonNetConnect->click();
    // The server must accept the client before the test can read what it receives.
    QVERIFY(peer.waitForNewConnection(5000));
    QTcpSocket *accepted = peer.nextPendingConnection();
    QTRY_COMPARE(form.netForm.socket.state(), QAbstractSocket::ConnectedState);

    emit form.sendData(QByteArray("over tcp"));
    QTRY_COMPARE(accepted->bytesAvailable(), qint64(8));
    QCOMPARE(accepted->readAll(), QByteArray("over tcp"));
    // The pseudo-terminal receives none of the TCP frame.
    QVERIFY(pty.read(100).isEmpty());
}

void TestBaseDialog::checksumRecordGoesToFile()
{
    // The log is removed so the file holds only this record. Per the expected lines, a record is a
    // millisecond timestamp, the label, the expected and actual checksum in unpadded lower-case
    // hex, the byte count, and the bytes as space-separated hex.
    QFile::remove(QStringLiteral("./checksum.txt"));
    RecordingForm form;
    form.logChecksumError(QStringLiteral("KL60"), 0xdc, 0xdd, QByteArray::fromHex("4b4c3c0900000000dd"));
    // The log is buffered; without the flush the reader could see an empty file.
    form.checksumFile.flush();
    QFile file(QStringLiteral("./checksum.txt"));
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 7); // six lines, each ended
    QVERIFY(QDateTime::fromString(lines.at(0), QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")).isValid());
    QCOMPARE(lines.mid(1, 5), (QStringList { QStringLiteral("Checksum Error:KL60"), QStringLiteral("checksum:dc"),
                                             QStringLiteral("checksumActual:dd"), QStringLiteral("MsgArray Len:9"),
                                             QStringLiteral("MsgArray:4b 4c 3c 09 00 00 00 00 dd") }));
}

void TestBaseDialog::formsShareOneChecksumFile()
{
    // One writer keeps one size count, so the roll-over never renames a file
    // another form still appends to.
    QFile::remove(QStringLiteral("./checksum.txt"));
    // The first form lives in a unique_ptr so it can be destroyed mid-test. After that, the second
    // form must still append to the same open file, and all three records must appear in order.
    auto first = std::make_unique<RecordingForm>();
    RecordingForm second;
    // The same object address means both forms write through one shared file object.
    QCOMPARE(&first->checksumFile, &second.checksumFile);
    first->logChecksumError(QStringLiteral("A"), 1, 2, QByteArray("\x01"));
    second.logChecksumError(QStringLiteral("B"), 3, 4, QByteArray("\x02"));
    first.reset();
    second.logChecksumError(QStringLiteral("C"), 5, 6, QByteArray("\x03"));
    second.checksumFile.flush();
    QFile file(QStringLiteral("./checksum.txt"));
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    QCOMPARE(lines.filter(QStringLiteral("Checksum Error:")),
             (QStringList{ "Checksum Error:A", "Checksum Error:B", "Checksum Error:C" }));
}

void TestBaseDialog::decodersDelegateAndRecord_data()
{
    // Results follow the rows: 0 for a decoded frame, 2 for a checksum mismatch, which also writes
    // a record, and 1 for a frame cut short, which writes none.
    QTest::addColumn<QString>("decoder");
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<int>("result");
    QTest::addColumn<double>("height");
    QTest::addColumn<QStringList>("record"); // lines 2 to 4 of the checksum record, empty for none

    QTest::newRow("klv good") << "klv" << QByteArray::fromHex("4b4c0d00003039015ace") << 0 << 12.345 << QStringList();
    QTest::newRow("klv bad crc") << "klv" << QByteArray::fromHex("4b4c0d00003039015bce") << 2 << -1.0
                                 << QStringList { "Checksum Error:KLV", "checksum:ce5b", "checksumActual:ce5a" };
    QTest::newRow("nra24 good") << "nra24" << QByteArray::fromHex("aaaa0c07000001f4000000f55555") << 0 << 5.0 << QStringList();
    QTest::newRow("nra24 bad sum") << "nra24" << QByteArray::fromHex("aaaa0c07000001f4000000f65555") << 2 << -1.0
                                   << QStringList { "Checksum Error:NRA24", "checksum:f5", "checksumActual:f6" };
    QTest::newRow("tf03 good") << "tf03" << QByteArray::fromHex("59592c0100000000df") << 0 << 3.0 << QStringList();
    QTest::newRow("tf03 bad sum") << "tf03" << QByteArray::fromHex("59592c0100000000e0") << 2 << -1.0
                                  << QStringList { "Checksum Error:TF03", "checksum:e0", "checksumActual:df" };
    // Both 7-bit parts form one count of 2.5 cm: (2 x 128 + 16) x 2.5 cm.
    QTest::newRow("48") << "48" << QByteArray::fromHex("481002") << 0 << 6.8 << QStringList();
    // Only four bytes of a TF03 frame: the decoder waits for more, and neither the height nor the
    // log changes.
    QTest::newRow("tf03 cut off") << "tf03" << QByteArray::fromHex("59592c01") << 1 << -1.0 << QStringList();
}

void TestBaseDialog::decodersDelegateAndRecord()
{
    QFETCH(QString, decoder);
    QFETCH(QByteArray, stream);
    QFETCH(int, result);
    QFETCH(double, height);
    QFETCH(QStringList, record);
    QFile::remove(QStringLiteral("./checksum.txt"));
    RecordingForm form;
    // Two bytes that belong to no frame precede every stream.
    QByteArray buffer = QByteArray("\x01\x02") + stream;
    // A failing row expects -1.0, the same as this start value, so those rows pass whether the
    // decoder leaves the height alone or writes -1.
    double decoded = -1.0;
    quint8 valid = 0;
    int got = -1;
    if (decoder == QLatin1String("klv"))
        got = form.decodeKlv(buffer, &decoded, &valid);
    else if (decoder == QLatin1String("nra24"))
        got = form.decodeNra24(buffer, &decoded);
    else if (decoder == QLatin1String("tf03"))
        got = form.decodeTf03(buffer, &decoded);
    else
        got = form.decode48(buffer, &decoded);
    QCOMPARE(got, result);
    // Compared as float, because values such as 12.345 and 6.8 from scaled integer counts need not
    // match a double literal exactly.
    QCOMPARE(float(decoded), float(height));
    // Bytes before a frame stay for whoever reads the buffer next.
    QVERIFY(buffer.startsWith(QByteArray("\x01\x02")));
    // A decoded or rejected frame is removed and only the two prefix bytes remain; a cut-off frame
    // leaves the whole buffer for the next read.
    QCOMPARE(buffer.size(), result == 1 ? 2 + stream.size() : 2);

    form.checksumFile.flush();
    QFile file(QStringLiteral("./checksum.txt"));
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
    // Empty lines are skipped and the timestamp line dropped. When nothing was logged the file is
    // empty, so mid gives an empty list that matches the row.
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.mid(1, 3), record);
}

QTEST_MAIN(TestBaseDialog)
#include "tst_basedialog.moc"
