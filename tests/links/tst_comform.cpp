/*
 * Drives the serial-port page against pseudo-terminal pairs. Each test picks a path, baud and
 * parity through the page's combo boxes and presses connect, then checks several things: the
 * port's settings, the bytes that pass both ways, the saved settings, and what the page does when
 * the terminal hangs up. init clears the "KLV"/"Velmoro" settings before every test, so a baud,
 * parity or path saved by one test cannot show up in the next. openPage is the shared setup;
 * callers check for themselves whether the open succeeded.
 */
#include "comform.h"
#include "englishtranslation.h"
#include "ptypair.h"
#include "ui_comform.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {
// The page's baud choices, fastest first: index 0 is 921600, index 3 is 115200, index 5 is 38400
// and index 7 is 9600, and the rows below pick rates by these positions.
const QStringList kBauds = { QStringLiteral("921600"), QStringLiteral("460800"), QStringLiteral("230400"),
                             QStringLiteral("115200"), QStringLiteral("57600"), QStringLiteral("38400"),
                             QStringLiteral("19200"), QStringLiteral("9600") };
}

class TestComForm : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void opensWithChosenBaudAndParity_data();
    void opensWithChosenBaudAndParity();
    void bytesBothWays();
    void eachBurstIsOneChunk();
    void writeWhileClosedIsDropped();
    void settingsSavedOnOpenAndRestored();
    void failedOpenReports();
    void unpluggedAdapterClosesThePort_data();
    void unpluggedAdapterClosesThePort();
    void vanishedPortIsReopenedWhenItReturns_data();
    void vanishedPortIsReopenedWhenItReturns();
    void retranslateKeepsStateAndParity();
    void popupEnumeratesAgain();
    void typedPathIsRestored();

private:
    // The defaults, index 3 and index 0, mean 115200 with no parity. The page lives until the
    // pointer is reset, which the saved-settings tests do before building a fresh page.
    std::unique_ptr<ComForm> openPage(PtyPair &pty, int baudIndex = 3, int parityIndex = 0);
};

void TestComForm::init()
{
    // Without this, restoreSettings and the PortBaud check in failedOpenReports could read values
    // written by an earlier test.
    QSettings(QStringLiteral("KLV"), QStringLiteral("Velmoro")).clear();
}

std::unique_ptr<ComForm> TestComForm::openPage(PtyPair &pty, int baudIndex, int parityIndex)
{
    auto page = std::make_unique<ComForm>();
    page->setBaudList(kBauds);
    // The slave path is typed as edit text rather than chosen from the list the page enumerates.
    page->ui->comboBoxComPortNum->setEditText(pty.slavePath());
    page->ui->comboBoxComPortBaud->setCurrentIndex(baudIndex);
    page->ui->comboBoxComPortParity->setCurrentIndex(parityIndex);
    page->ui->pushButtonComPotConnect->click();
    return page;
}

void TestComForm::opensWithChosenBaudAndParity_data()
{
    QTest::addColumn<int>("baudIndex");
    QTest::addColumn<int>("parityIndex");
    QTest::addColumn<int>("baud");
    QTest::addColumn<QSerialPort::Parity>("parity");
    // The parity index runs 0 none, 1 even, 2 odd; the baud index follows kBauds.
    QTest::newRow("115200 no parity") << 3 << 0 << 115200 << QSerialPort::NoParity;
    QTest::newRow("9600 even") << 7 << 1 << 9600 << QSerialPort::EvenParity;
    QTest::newRow("921600 odd") << 0 << 2 << 921600 << QSerialPort::OddParity;
}

void TestComForm::opensWithChosenBaudAndParity()
{
    QFETCH(int, baudIndex);
    QFETCH(int, parityIndex);
    QFETCH(int, baud);
    QFETCH(QSerialPort::Parity, parity);
    PtyPair pty;
    QVERIFY(pty.isValid());
    auto page = openPage(pty, baudIndex, parityIndex);
    QVERIFY(page->serialPort.isOpen());
    QCOMPARE(page->ui->pushButtonComPotConnect->text(), QStringLiteral("断开"));
    // The baud rate is read from the terminal's side, so it shows what the page really set on the
    // device; parity and the other settings are read from the page's own port.
    QCOMPARE(pty.baudRate(), baud);
    QCOMPARE(page->serialPort.parity(), parity);
    QCOMPARE(page->serialPort.dataBits(), QSerialPort::Data8);
    QCOMPARE(page->serialPort.stopBits(), QSerialPort::OneStop);
    QCOMPARE(page->serialPort.flowControl(), QSerialPort::NoFlowControl);

    // A second press of the same button disconnects and turns its text back to 连接.
    page->ui->pushButtonComPotConnect->click();
    QVERIFY(!page->serialPort.isOpen());
    QCOMPARE(page->ui->pushButtonComPotConnect->text(), QStringLiteral("连接"));
}

void TestComForm::bytesBothWays()
{
    PtyPair pty;
    auto page = openPage(pty);
    QSignalSpy received(page.get(), &ComForm::sendData);

    // A comWrite must reach the far end unchanged; readAtLeast waits for all 9 bytes.
    const QByteArray request = QByteArray::fromHex("4b4c3c0900000000dc");
    page->comWrite(request);
    QCOMPARE(pty.readAtLeast(request.size()), request);

    const QByteArray reply = QByteArray::fromHex("4b4c0b0f000000001600010203040a");
    QVERIFY(pty.write(reply));
    // The 15-byte reply may come in more than one sendData emission, so the lambda joins every
    // chunk's first argument before the comparison.
    const auto receivedBytes = [&received] {
        QByteArray bytes;
        for (const QList<QVariant> &chunk : qAsConst(received))
            bytes += chunk.at(0).toByteArray();
        return bytes;
    };
    QTRY_COMPARE(receivedBytes(), reply);
}

void TestComForm::eachBurstIsOneChunk()
{
    PtyPair pty;
    auto page = openPage(pty);
    QSignalSpy received(page.get(), &ComForm::sendData);
    // Waiting for the first emission before writing again keeps the two bursts apart, so each must
    // arrive as its own chunk and not as "firstsecond".
    QVERIFY(pty.write("first"));
    QTRY_COMPARE(received.size(), 1);
    QVERIFY(pty.write("second"));
    QTRY_COMPARE(received.size(), 2);
    QCOMPARE(received.at(0).at(0).toByteArray(), QByteArray("first"));
    QCOMPARE(received.at(1).at(0).toByteArray(), QByteArray("second"));
}

void TestComForm::writeWhileClosedIsDropped()
{
    ComForm page;
    // Writing with no port open must leave the port closed.
    page.comWrite(QByteArray("ignored"));
    QVERIFY(!page.serialPort.isOpen());
}

void TestComForm::settingsSavedOnOpenAndRestored()
{
    PtyPair pty;
    // Index 5 is 38400 and parity 2 is odd. Resetting destroys the page, so restored sees only
    // what was saved when the port opened.
    auto page = openPage(pty, 5, 2);
    QVERIFY(page->serialPort.isOpen());
    page.reset();

    ComForm restored;
    restored.setBaudList(kBauds);
    restored.restoreSettings();
    QCOMPARE(restored.ui->comboBoxComPortBaud->currentIndex(), 5);
    QCOMPARE(restored.ui->comboBoxComPortBaud->currentText(), QStringLiteral("38400"));
    QCOMPARE(restored.ui->comboBoxComPortParity->currentIndex(), 2);

    // Another family's list puts another rate at the same position.
    ComForm otherFamily;
    // The saved index 5 meant 38400 in kBauds. This list has no 38400 and holds 115200 at index 5,
    // which is what the restored page must show.
    otherFamily.setBaudList({ QStringLiteral("3000000"), QStringLiteral("921600"), QStringLiteral("750000"),
                              QStringLiteral("460800"), QStringLiteral("230400"), QStringLiteral("115200") });
    otherFamily.restoreSettings();
    QCOMPARE(otherFamily.ui->comboBoxComPortBaud->currentText(), QStringLiteral("115200"));
}

void TestComForm::failedOpenReports()
{
    ComForm page;
    page.setBaudList(kBauds);
    QSignalSpy reports(&page, &ComForm::reportMessage);
    // The path does not exist, so the open fails. The page must report the port's own error text
    // exactly once, leave the button on 连接 and save no PortBaud.
    page.ui->comboBoxComPortNum->setEditText(QStringLiteral("/dev/velmoro-no-such-port"));
    page.ui->pushButtonComPotConnect->click();
    QVERIFY(!page.serialPort.isOpen());
    QCOMPARE(reports.size(), 1);
    QCOMPARE(reports.at(0).at(0).toString(), page.serialPort.errorString());
    QVERIFY(!reports.at(0).at(0).toString().isEmpty());
    QCOMPARE(page.ui->pushButtonComPotConnect->text(), QStringLiteral("连接"));
    QVERIFY(!QSettings(QStringLiteral("KLV"), QStringLiteral("Velmoro")).contains(QStringLiteral("PortBaud")));
}

void TestComForm::unpluggedAdapterClosesThePort_data()
{
    QTest::addColumn<bool>("english");
    QTest::addColumn<bool>("byLink"); // opened by a udev-style name rather than the pty's own path
    QTest::newRow("udev-style name, Chinese") << false << true;
    QTest::newRow("udev-style name, English") << true << true;
    QTest::newRow("pseudo-terminal path") << false << false;
}

// A vanished port is closed and reported. Its path is watched for, unless it
// is a pseudo-terminal's: the next terminal opened on the machine gets its
// number, and another program's terminal is no radar.
void TestComForm::unpluggedAdapterClosesThePort()
{
    QFETCH(bool, english);
    QFETCH(bool, byLink);
    // The translation is kept for the whole test, so the loss report and the button text come out
    // in English.
    std::unique_ptr<EnglishTranslation> translation;
    if (english) {
        translation = std::make_unique<EnglishTranslation>();
        QVERIFY(translation->isLoaded());
    }
    PtyPair pty;
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("ttyRadar"));
    // The link plays the part of a udev-style name for the slave terminal.
    QVERIFY(QFile::link(pty.slavePath(), link));
    auto page = std::make_unique<ComForm>();
    page->setBaudList(kBauds);
    page->ui->comboBoxComPortNum->setEditText(byLink ? link : pty.slavePath());
    page->ui->pushButtonComPotConnect->click();
    QVERIFY(page->serialPort.isOpen());
    // The spy is made after the open, so its count covers only the report of the loss.
    QSignalSpy reports(page.get(), &ComForm::reportMessage);
    pty.hangUp();
    QSignalSpy lost(page.get(), &ComForm::linkLost);
    QTRY_VERIFY(!page->serialPort.isOpen());
    QCOMPARE(page->ui->pushButtonComPotConnect->text(), english ? QStringLiteral("Connect") : QStringLiteral("连接"));
    QCOMPARE(reports.size(), 1);
    QCOMPARE(reports.at(0).at(0).toString(), english ? QStringLiteral("Serial port lost!") : QStringLiteral("串口已断开!"));
    QCOMPARE(lost.size(), 1);
    QVERIFY(!page->isLinkOpen());
    // Only a port opened through the link is waited for; a pseudo-terminal path leaves no waiting
    // and an empty status.
    QCOMPARE(page->isWaitingForPort(), byLink);
    if (!byLink) {
        QVERIFY(page->statusText().isEmpty());
        return;
    }
    QCOMPARE(page->statusText(), (english ? QStringLiteral("Waiting for device… ") : QStringLiteral("等待设备… ")) + link);
    QCOMPARE(page->statusStyle(true), QStringLiteral("color: red"));
}

void TestComForm::vanishedPortIsReopenedWhenItReturns_data()
{
    QTest::addColumn<QString>("userAction"); // while the port is away
    QTest::newRow("nothing pressed") << QString();
    QTest::newRow("connect button pressed") << QStringLiteral("button");
    QTest::newRow("link closed by the menu") << QStringLiteral("close");
}

void TestComForm::vanishedPortIsReopenedWhenItReturns()
{
    QFETCH(QString, userAction);
    // A udev-style name that follows the adapter: unplugging removes what it
    // points at, plugging in again makes it point at a new device.
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("ttyRadar"));
    auto first = std::make_unique<PtyPair>();
    QVERIFY(QFile::link(first->slavePath(), link));

    ComForm page;
    page.setBaudList(kBauds);
    page.ui->comboBoxComPortNum->setEditText(link);
    // 9600 with even parity is picked here, so the end of the test can check that these choices
    // survive the reopen.
    page.ui->comboBoxComPortBaud->setCurrentIndex(7);
    page.ui->comboBoxComPortParity->setCurrentIndex(1);
    page.ui->pushButtonComPotConnect->click();
    QVERIFY(page.serialPort.isOpen());
    QSignalSpy received(&page, &ComForm::sendData);

    first->hangUp();
    // QTRY is needed because the hang-up is noticed only once the event loop runs.
    QTRY_VERIFY(page.isWaitingForPort());
    QVERIFY(!page.serialPort.isOpen());
    if (userAction == QLatin1String("button")) {
        // The press tries the page's choice once, fails on the dangling
        // name, and ends the waiting.
        page.ui->pushButtonComPotConnect->click();
    } else if (userAction == QLatin1String("close")) {
        page.closeLink();
    }
    // Waiting remains only when the user did nothing; both a button press and closeLink end it.
    QCOMPARE(page.isWaitingForPort(), userAction.isEmpty());
    QVERIFY(!page.serialPort.isOpen());

    PtyPair second;
    // Pointing the link at a new terminal mimics the adapter coming back under the same name as
    // another device.
    QVERIFY(QFile::remove(link));
    QVERIFY(QFile::link(second.slavePath(), link));
    if (!userAction.isEmpty()) {
        // Nothing watches any more: the port stays closed until asked.
        QVERIFY(!page.serialPort.isOpen());
        return;
    }
    // With nothing pressed, the page reopens by itself with the earlier baud and parity, and data
    // then flows both ways again.
    QTRY_VERIFY(page.serialPort.isOpen());
    QVERIFY(!page.isWaitingForPort());
    QCOMPARE(page.ui->pushButtonComPotConnect->text(), QStringLiteral("断开"));
    QCOMPARE(second.baudRate(), 9600);
    QCOMPARE(page.serialPort.parity(), QSerialPort::EvenParity);
    QVERIFY(second.write("back"));
    QTRY_COMPARE(received.size(), 1);
    QCOMPARE(received.at(0).at(0).toByteArray(), QByteArray("back"));
    page.comWrite("hello");
    QCOMPARE(second.readAtLeast(5), QByteArray("hello"));
}

void TestComForm::retranslateKeepsStateAndParity()
{
    PtyPair pty;
    auto page = openPage(pty, 3, 1);
    // After retranslateUi the button must still read 断开. The parity items must keep their
    // QSerialPort values as item data, so selection 1 stays EvenParity and item 2 stays OddParity.
    page->retranslateUi();
    QCOMPARE(page->ui->pushButtonComPotConnect->text(), QStringLiteral("断开"));
    QCOMPARE(page->ui->comboBoxComPortParity->currentIndex(), 1);
    QCOMPARE(page->ui->comboBoxComPortParity->count(), 3);
    QCOMPARE(page->ui->comboBoxComPortParity->itemData(1).toInt(), int(QSerialPort::EvenParity));
    QCOMPARE(page->ui->comboBoxComPortParity->itemData(2).toInt(), int(QSerialPort::OddParity));
}

void TestComForm::popupEnumeratesAgain()
{
    ComForm page;
    page.show();
    const QString typed = QStringLiteral("/tmp/velmoro-typed-path");
    // The stale entry is added by hand. A single showPopup must emit updateComDeviceSignal once,
    // and the new listing drops the stale entry but keeps the typed text as item 0 and current
    // text.
    page.ui->comboBoxComPortNum->addItem(QStringLiteral("/dev/velmoro-stale-entry"));
    page.ui->comboBoxComPortNum->setEditText(typed);
    QSignalSpy popup(page.ui->comboBoxComPortNum, &MyComboBox::updateComDeviceSignal);
    page.ui->comboBoxComPortNum->showPopup();
    QCOMPARE(popup.size(), 1);
    QCOMPARE(page.ui->comboBoxComPortNum->findText(QStringLiteral("/dev/velmoro-stale-entry")), -1);
    // What the user typed is not a port the system lists; it stays, first.
    QCOMPARE(page.ui->comboBoxComPortNum->itemText(0), typed);
    QCOMPARE(page.ui->comboBoxComPortNum->currentText(), typed);
    page.ui->comboBoxComPortNum->hidePopup();
}

void TestComForm::typedPathIsRestored()
{
    PtyPair pty;
    auto page = openPage(pty, 2, 1);
    QVERIFY(page->serialPort.isOpen());
    page.reset();

    ComForm restored;
    restored.setBaudList(kBauds);
    restored.restoreSettings();
    // The typed pseudo-terminal path is saved as PortPath when the port opens. It comes back as
    // the first item and the current text, along with baud index 2 (230400) and parity index 1.
    QCOMPARE(restored.ui->comboBoxComPortNum->currentText(), pty.slavePath());
    QCOMPARE(restored.ui->comboBoxComPortNum->itemText(0), pty.slavePath());
    QCOMPARE(restored.ui->comboBoxComPortBaud->currentIndex(), 2);
    QCOMPARE(restored.ui->comboBoxComPortParity->currentIndex(), 1);
    QCOMPARE(QSettings(QStringLiteral("KLV"), QStringLiteral("Velmoro")).value(QStringLiteral("PortPath")).toString(),
             pty.slavePath());
}

QTEST_MAIN(TestComForm)
#include "tst_comform.moc"
