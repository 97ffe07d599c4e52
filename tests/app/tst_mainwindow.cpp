/*
 * Tests MainWindow directly through its public members. init removes ./debug.txt and builds a
 * fresh window; cleanup destroys it and restores Qt's default message handler. Tests drive the
 * generated ui widgets and actions, and open real links on the three device forms: pseudo-terminal
 * serial ports, a virtual CAN device and local TCP sockets. They then read the status-bar labels
 * and the log text read back from the file. Several tests call drawStatusBar themselves rather
 * than wait for the window's periodic refresh, so their label checks see the state they have just
 * set.
 */
#include "localports.h"
#include "logcapture.h"
#include "logmessagehandler.h"
#include "mainwindow.h"
#include "ptypair.h"
#include "ui_basedialog.h"
#include "ui_comform.h"
#include "ui_mainwindow.h"
#include "ui_netform.h"
#include "ui_netserverdialog.h"

#include <QCanBus>
#include <QFile>
#include <QGroupBox>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void startsWithEmptyDeviceAreaOnTheSerialPage();
    void modelChoiceShowsItsForm_data();
    void modelChoiceShowsItsForm();
    void linkSwitching_data();
    void linkSwitching();
    void linkMenuRunsTheChosenEntryLast();
    void statusBarOnlineAndSerial();
    void statusBarTcpServerClients();
    void statusBarTcpClientAndWaitingSerial();
    void reportShowsAndLogs();
    void reportKeepsTheChosenLog_data();
    void reportKeepsTheChosenLog();
    void trafficLinesReachTheFileLog();
    void trafficLinesAreNotWrittenWithTheLogOff();
    void languageSwitch();
    void closingClosesThePlotWindows();

private:
    // Each test function gets a new window. Resetting it in cleanup runs the window's destructor
    // before the message handler is cleared.
    std::unique_ptr<MainWindow> window;
};

// Calls closeLogFile before reading, so the lines written so far are read from ./debug.txt; if the
// file is missing, readAll on the unopened file gives an empty string.
static QString logText()
{
    closeLogFile();
    QFile file(QStringLiteral("./debug.txt"));
    file.open(QIODevice::ReadOnly | QIODevice::Text);
    return QString::fromUtf8(file.readAll());
}

void TestMainWindow::init()
{
    // Closing and removing the file first means no earlier test's lines are read back by this one.
    closeLogFile();
    QFile::remove(QStringLiteral("./debug.txt"));
    window = std::make_unique<MainWindow>();
}

void TestMainWindow::cleanup()
{
    window.reset();
    // Puts Qt's default message handler back, so one test's logging setup does not reach the next.
    qInstallMessageHandler(nullptr);
}

void TestMainWindow::startsWithEmptyDeviceAreaOnTheSerialPage()
{
    QCOMPARE(window->ui->stackedWidget->currentWidget(), window->ui->page);
    QVERIFY(window->ui->actionUART->isChecked());
    QVERIFY(!window->modelGroup->checkedAction());
    // No model is checked at start, yet each form already shows its serial page with the UART link
    // in both the form and its controller.
    for (BaseDialog *form : { static_cast<BaseDialog *>(&window->model1Form),
                              static_cast<BaseDialog *>(&window->model77gForm),
                              static_cast<BaseDialog *>(&window->model2Form) }) {
        QCOMPARE(form->ui->stackedWidget->currentWidget(), &form->comForm);
        QCOMPARE(form->link, LinkKind::Uart);
        QCOMPARE(form->controller->linkType, LinkKind::Uart);
    }
    // The title carries a build stamp after the name, so only the start of its year is fixed.
    QVERIFY(window->windowTitle().startsWith(QLatin1String("Velmoro 20")));
    QVERIFY(window->height() <= 1000);
    QCOMPARE(window->width(), 900);
}

void TestMainWindow::modelChoiceShowsItsForm_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("index");
    QTest::newRow("1000M") << "action1000M" << 0;
    QTest::newRow("1000M 77G") << "action1000M_77G" << 1;
    QTest::newRow("800M 77G") << "action800M_77G" << 1;
    QTest::newRow("500M 24G") << "action500M_24G" << 2;
    QTest::newRow("100M 24G") << "action100M_24G" << 2;
}

void TestMainWindow::modelChoiceShowsItsForm()
{
    QFETCH(QString, action);
    QFETCH(int, index);
    // Start from another family so the exclusive group unchecks something.
    window->ui->action300M_24G->setChecked(true);
    // Checking 1000M and then the row's action makes the group uncheck 1000M. In the 1000M row,
    // setChecked on an already checked action changes nothing, so that row shows page 0 stays
    // current.
    window->ui->action1000M->setChecked(true);
    window->findChild<QAction *>(action)->setChecked(true);
    QCOMPARE(window->ui->stackedWidget->currentIndex(), index);
}

void TestMainWindow::linkSwitching_data()
{
    QTest::addColumn<QString>("slot");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("link");
    QTest::addColumn<bool>("serialOpen");
    QTest::addColumn<bool>("canOpen");
    QTest::addColumn<bool>("tcpOpen");
    // RS232 is the link before every row.
    QTest::newRow("UART") << "toComFormUART" << 0 << int(LinkKind::Uart) << true << false << false;
    QTest::newRow("RS232") << "toComFormRS232" << 0 << int(LinkKind::Rs232) << true << false << false;
    QTest::newRow("RS485") << "toComFormRS485" << 0 << int(LinkKind::Rs485) << true << false << false;
    QTest::newRow("CAN") << "toCanForm" << 2 << int(LinkKind::Can) << false << true << false;
    QTest::newRow("Net client") << "toNetForm" << 1 << int(LinkKind::TcpClient) << false << false << true;
    QTest::newRow("Net server") << "toNetFormServer" << 3 << int(LinkKind::TcpServer) << false << false << true;
}

void TestMainWindow::linkSwitching()
{
    QFETCH(QString, slot);
    QFETCH(int, page);
    QFETCH(int, link);
    QFETCH(bool, serialOpen);
    QFETCH(bool, canOpen);
    QFETCH(bool, tcpOpen);

    // One main-window slot switches all three device forms, so each is checked.
    const QList<BaseDialog *> forms = { &window->model1Form, &window->model77gForm, &window->model2Form };

    // Open every kind of link on every form.
    QTcpServer peer;
    QVERIFY(peer.listen(QHostAddress::LocalHost));
    // One pseudo-terminal per form, kept alive until the test ends so each opened serial port
    // stays valid.
    std::vector<std::unique_ptr<PtyPair>> ptys;
    for (BaseDialog *form : forms) {
        ptys.push_back(std::make_unique<PtyPair>());
        form->comForm.ui->comboBoxComPortNum->setEditText(ptys.back()->slavePath());
        form->comForm.ui->pushButtonComPotConnect->click();
        QVERIFY(form->comForm.serialPort.isOpen());

        QString error;
        // virtualcan is Qt's hardware-free CAN plugin. The device is handed to the form's CAN
        // dialog by setting its member and parent, without going through the dialog's own
        // controls.
        QCanBusDevice *device = QCanBus::instance()->createDevice(QStringLiteral("virtualcan"), QStringLiteral("can0"), &error);
        QVERIFY2(device, qPrintable(error));
        device->setParent(&form->canDialog);
        form->canDialog.canDevice = device;
        QVERIFY(device->connectDevice());
        QTRY_VERIFY(form->canDialog.isOpen());

        form->netForm.ui->lineEditIP->setText(QStringLiteral("127.0.0.1"));
        form->netForm.ui->spinBoxNetPortNum->setValue(peer.serverPort());
        form->netForm.ui->pushButtonNetConnect->click();
        QTRY_COMPARE(form->netForm.socket.state(), QAbstractSocket::ConnectedState);

        QComboBox *addresses = form->netServerDialog.ui->comboBoxIpAddr;
        addresses->setCurrentIndex(addresses->findText(QStringLiteral("127.0.0.1")));
        // Port 0 lets the system choose a free port, so the three forms' servers do not collide.
        form->netServerDialog.ui->spinBoxPort->setValue(0);
        form->netServerDialog.ui->pushButtonOpen->click();
        QVERIFY(form->netServerDialog.server->isListening());
    }

    // Forcing each form's link to Rs232 gives the slot under test the same prior link in every
    // row, whatever the menu shows.
    for (BaseDialog *form : forms)
        form->link = LinkKind::Rs232;
    // The slot is called by name through the meta-object, so the row's string must match a
    // MainWindow slot exactly, or invokeMethod returns false.
    QVERIFY(QMetaObject::invokeMethod(window.get(), qPrintable(slot)));

    for (BaseDialog *form : forms) {
        QCOMPARE(form->ui->stackedWidget->currentIndex(), page);
        QCOMPARE(form->link, LinkKind(link));
        QCOMPARE(form->controller->linkType, LinkKind(link));
        QCOMPARE(form->comForm.serialPort.isOpen(), serialOpen);
        QCOMPARE(form->canDialog.isOpen(), canOpen);
        QCOMPARE(form->netServerDialog.server->isListening(), tcpOpen);
        // The server and the client socket follow one flag: both stay open in the two network rows
        // and both close otherwise. A socket may finish closing later, hence QTRY for the
        // unconnected state.
        if (tcpOpen)
            QCOMPARE(form->netForm.socket.state(), QAbstractSocket::ConnectedState);
        else
            QTRY_COMPARE(form->netForm.socket.state(), QAbstractSocket::UnconnectedState);
    }
}

void TestMainWindow::linkMenuRunsTheChosenEntryLast()
{
    // The exclusive group unchecks the old entry first; its slot runs too, but
    // the chosen entry's runs last and decides the state.
    window->ui->actionCAN->setChecked(true);
    window->ui->actionRS485->setChecked(true);
    for (BaseDialog *form : { static_cast<BaseDialog *>(&window->model1Form), static_cast<BaseDialog *>(&window->model2Form),
                              static_cast<BaseDialog *>(&window->model77gForm) }) {
        QCOMPARE(form->ui->stackedWidget->currentWidget(), &form->comForm);
        QCOMPARE(form->link, LinkKind::Rs485);
        QCOMPARE(form->controller->linkType, LinkKind::Rs485);
    }
    // Switching from RS485 to the TCP server entry is then checked on the 77G form only; for its
    // controller, the test only requires that the link counts as a network link.
    window->ui->actionNetServer->setChecked(true);
    BaseDialog &model77gForm = window->model77gForm;
    QCOMPARE(model77gForm.ui->stackedWidget->currentWidget(), &model77gForm.netServerDialog);
    QCOMPARE(model77gForm.link, LinkKind::TcpServer);
    QVERIFY(isNetworkLink(model77gForm.controller->linkType));
}

void TestMainWindow::statusBarOnlineAndSerial()
{
    Model2Form &form = window->model2Form;
    // Text set while the controller is offline is cleared by drawStatusBar: an offline form shows
    // the timeout text in red, with no device or serial text.
    form.controller->deviceText = QStringLiteral("1.2.3.4");
    window->drawStatusBar(form);
    QCOMPARE(window->labelOnline.text(), QStringLiteral("超时"));
    QCOMPARE(window->labelOnline.styleSheet(), QStringLiteral("color: red;"));
    QVERIFY(form.controller->deviceText.isEmpty());
    QVERIFY(window->labelCom.text().isEmpty());

    PtyPair pty;
    form.comForm.ui->comboBoxComPortNum->setEditText(pty.slavePath());
    form.comForm.ui->comboBoxComPortBaud->setCurrentText(QStringLiteral("115200"));
    form.comForm.ui->comboBoxComPortParity->setCurrentIndex(1);
    form.comForm.ui->pushButtonComPotConnect->click();
    QVERIFY(form.comForm.serialPort.isOpen());
    form.controller->online = true;
    form.controller->deviceText = QStringLiteral("1.2.3.4");
    window->drawStatusBar(form);
    QCOMPARE(window->labelOnline.text(), QStringLiteral("联机"));
    QVERIFY(window->labelOnline.styleSheet().isEmpty());
    QCOMPARE(window->labelDevice.text(), QStringLiteral("1.2.3.4"));
    // Qt names a port without its "/dev/" directory.
    QCOMPARE(window->labelCom.text(), pty.slavePath().mid(5) + QStringLiteral(", 115200, 8, Y, 1, N"));
    // The serial text stays red until the controller has seen a reply; setting comReplied turns it
    // green.
    QCOMPARE(window->labelCom.styleSheet(), QStringLiteral("color: red"));
    form.controller->comReplied = true;
    window->drawStatusBar(form);
    QCOMPARE(window->labelCom.styleSheet(), QStringLiteral("color: green"));

    // The periodic refresh draws only the checked family's form.
    window->labelOnline.clear();
    window->ui->action500M_24G->setChecked(true);
    // labelTime filling in shows the periodic refresh has run since the 24G model was checked;
    // model2Form is still online from above, so the online text returns.
    QTRY_VERIFY(!window->labelTime.text().isEmpty());
    QTRY_COMPARE(window->labelOnline.text(), QStringLiteral("联机"));
    // With the 1000M family checked, the refresh draws model1Form, which is offline, so the labels
    // revert.
    window->ui->action1000M->setChecked(true);
    QTRY_COMPARE(window->labelOnline.text(), QStringLiteral("超时"));
    QTRY_VERIFY(window->labelCom.text().isEmpty());
}

// Binds the socket to a local port ending in digit before connecting, so the client's port is
// known by its last digit. Returns null if binding fails or the connection takes over 30 s.
static std::unique_ptr<QTcpSocket> connectFromPortEndingIn(int digit, quint16 serverPort)
{
    auto socket = std::make_unique<QTcpSocket>();
    if (!bindLocalPortEndingIn(*socket, digit))
        return nullptr;
    socket->connectToHost(QHostAddress::LocalHost, serverPort);
    return socket->waitForConnected(30000) ? std::move(socket) : nullptr;
}

void TestMainWindow::statusBarTcpServerClients()
{
    Model2Form &form = window->model2Form;
    NetServerDialog &server = form.netServerDialog;
    server.ui->comboBoxIpAddr->setCurrentIndex(server.ui->comboBoxIpAddr->findText(QStringLiteral("127.0.0.1")));
    server.ui->spinBoxPort->setValue(0);
    server.ui->pushButtonOpen->click();
    QVERIFY(server.server->isListening());

    window->drawStatusBar(form);
    QVERIFY2(window->labelNetServer.text().isEmpty(), "no client, no text");

    auto first = connectFromPortEndingIn(3, server.server->serverPort());
    auto second = connectFromPortEndingIn(7, server.server->serverPort());
    QVERIFY(first && second);
    // Both accepted clients must be in the server's list before the text is drawn.
    QTRY_COMPARE(server.clients.size(), 2);
    const QString firstPort = QString::number(first->localPort());
    const QString secondPort = QString::number(second->localPort());

    // The current device is one value for the whole program and starts empty.
    QCOMPARE(NetServerDialog::currentDevice(), qint8(-1));
    window->drawStatusBar(form);
    // With no current device, each client is listed by its port and marked red.
    QCOMPARE(window->labelNetServer.text(),
             QStringLiteral("当前设备:空, %1, 红 %2, 红 ").arg(firstPort, secondPort));

    // Device 3 matches the first client, whose port ends in 3, so it turns blue; the client ending
    // in 7 stays red.
    server.ui->comboBoxCurrentDevice->setCurrentText(QStringLiteral("3"));
    server.ui->pushButtonOK->click();
    window->drawStatusBar(form);
    QCOMPARE(window->labelNetServer.text(),
             QStringLiteral("当前设备:3, %1, 蓝 %2, 红 ").arg(firstPort, secondPort));

    window->ui->actionEN->trigger();
    window->drawStatusBar(form);
    QCOMPARE(window->labelNetServer.text(),
             QStringLiteral("Current Device:3, %1, Blue %2, Red ").arg(firstPort, secondPort));
    // Back to Chinese, so the application's language is what the other tests expect.
    window->ui->actionCN->trigger();
}

void TestMainWindow::statusBarTcpClientAndWaitingSerial()
{
    Model2Form &form = window->model2Form;
    QTcpServer peer;
    QVERIFY(peer.listen(QHostAddress::LocalHost));
    form.netForm.ui->lineEditIP->setText(QStringLiteral("127.0.0.1"));
    form.netForm.ui->spinBoxNetPortNum->setValue(peer.serverPort());
    form.netForm.ui->pushButtonNetConnect->click();
    QTRY_COMPARE(form.netForm.socket.state(), QAbstractSocket::ConnectedState);
    // comReplied also colours the network label: with it set, the client's address shows green.
    form.controller->comReplied = true;
    window->drawStatusBar(form);
    QCOMPARE(window->labelNet.text(), QStringLiteral("127.0.0.1:%1").arg(peer.serverPort()));
    QCOMPARE(window->labelNet.styleSheet(), QStringLiteral("color: green"));

    // A vanished serial port shows as waited for, in red, not as open. It is
    // opened by a udev-style name: a pseudo-terminal's own path is not waited for.
    PtyPair pty;
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("ttyRadar"));
    QVERIFY(QFile::link(pty.slavePath(), link));
    form.comForm.ui->comboBoxComPortNum->setEditText(link);
    form.comForm.ui->pushButtonComPotConnect->click();
    QVERIFY(form.comForm.serialPort.isOpen());
    // Hanging up the pseudo-terminal makes the open port fail; the form closes it and reports the
    // loss on the status bar.
    pty.hangUp();
    QTRY_VERIFY(!form.comForm.serialPort.isOpen());
    QCOMPARE(window->labelReport.text(), QStringLiteral("串口已断开!"));
    window->drawStatusBar(form);
    // The waiting text names the symlink path, the name the port was opened by.
    QCOMPARE(window->labelCom.text(), QStringLiteral("等待设备… ") + link);
    QCOMPARE(window->labelCom.styleSheet(), QStringLiteral("color: red"));
    QCOMPARE(window->labelOnline.text(), QStringLiteral("超时"));
    // The window outlives this test: nothing may go on waiting.
    form.comForm.closeLink();
}

void TestMainWindow::reportShowsAndLogs()
{
    window->showReport(QStringLiteral("获取参数完成(3C)!"));
    QCOMPARE(window->labelReport.text(), QStringLiteral("获取参数完成(3C)!"));
    QVERIFY(window->reportTimer.isActive());
    QVERIFY(window->reportTimer.isSingleShot());
    QCOMPARE(window->reportTimer.interval(), 5000);
    // The report is logged as a quoted info line even though this test never switched the log
    // option on.
    QVERIFY(logText().contains(QStringLiteral(" Info: \"获取参数完成(3C)!\"\n")));

    // A second report replaces the first and restarts the five seconds.
    window->showReport(QStringLiteral("second"));
    QCOMPARE(window->labelReport.text(), QStringLiteral("second"));
    // More than 4000 ms left shows the timer restarted instead of counting on from the first
    // report.
    QVERIFY(window->reportTimer.remainingTime() > 4000);

    // Reports of the link pages reach the status bar too.
    emit window->model1Form.comForm.reportMessage(QStringLiteral("from the serial page"));
    QCOMPARE(window->labelReport.text(), QStringLiteral("from the serial page"));
    emit window->model77gForm.netForm.reportMessage(QStringLiteral("Connection refused"));
    QCOMPARE(window->labelReport.text(), QStringLiteral("Connection refused"));
    emit window->model2Form.netServerDialog.reportMessage(QStringLiteral("设备号重复!"));
    QCOMPARE(window->labelReport.text(), QStringLiteral("设备号重复!"));
}

void TestMainWindow::reportKeepsTheChosenLog_data()
{
    QTest::addColumn<bool>("logChosen");
    QTest::newRow("log switched on") << true;
    QTest::newRow("log switched off") << false;
}

void TestMainWindow::reportKeepsTheChosenLog()
{
    QFETCH(bool, logChosen);
    window->ui->actionLogEnable->setChecked(true);
    // Switching the option on first makes the off row a real change of the option, not its
    // default.
    window->ui->actionLogEnable->setChecked(logChosen);
    window->showReport(QStringLiteral("report"));
    qDebug() << "after the report";
    // Reports are logged whatever the option says; only plain debug output depends on it.
    QVERIFY(logText().contains(QStringLiteral("Info: \"report\"")));
    QCOMPARE(logText().contains(QStringLiteral("Debug: after the report")), logChosen);
}

// A radar on the TCP server sends one KLV height frame (12.5 m, validity 100);
// returns its port once the form has decoded it, 0 on failure.
static quint16 heightFromServerClient(Model2Form &form)
{
    NetServerDialog &server = form.netServerDialog;
    server.ui->comboBoxIpAddr->setCurrentIndex(server.ui->comboBoxIpAddr->findText(QStringLiteral("127.0.0.1")));
    server.ui->spinBoxPort->setValue(0);
    server.ui->pushButtonOpen->click();
    // The radar connects from a port ending in 5, and the returned port lets callers find its
    // lines in the log.
    auto radar = connectFromPortEndingIn(5, server.server->serverPort());
    if (!radar || !QTest::qWaitFor([&server] { return server.clients.size() == 1; }))
        return 0;
    // Counting both signals waits for exactly one decoded height, without depending on which of
    // the two the form emits.
    QSignalSpy current(&form, &BaseDialog::sendHeight);
    QSignalSpy others(&form, &RadarConfigForm::sendHeight2);
    radar->write(QByteArray::fromHex("4b4c0d0a0030d4644fb4"));
    if (!QTest::qWaitFor([&] { return current.count() + others.count() == 1; }))
        return 0;
    return radar->localPort();
}

void TestMainWindow::trafficLinesReachTheFileLog()
{
    window->ui->actionLogEnable->setChecked(true);
    const quint16 port = heightFromServerClient(window->model2Form);
    QVERIFY(port);
    const QString log = logText();
    // With the log on, the raw chunk with its sender, the decoded height and the frame bytes each
    // reach the file as a debug line.
    QVERIFY(log.contains(QStringLiteral(" Debug: \"Data from 127.0.0.1:%1: 4b 4c 0d 0a 00 30 d4 64 4f b4\"\n").arg(port)));
    QVERIFY(log.contains(QStringLiteral(" Debug: F/T Height: 12.5\n")));
    QVERIFY(log.contains(QStringLiteral(" Debug: Array \"4b 4c 0d 0a 00 30 d4 64 4f b4\"\n")));
}

// With the log off the lines of every chunk and frame are not even formatted
// for Qt's default output (stderr).
void TestMainWindow::trafficLinesAreNotWrittenWithTheLogOff()
{
    window->ui->actionLogEnable->setChecked(true);
    window->ui->actionLogEnable->setChecked(false);
    LogCapture defaultOutput(nullptr);
    QVERIFY(heightFromServerClient(window->model2Form));
    // Each line start is checked on its own, and that start is the failure message.
    for (const char *line : { "\"Data from", "F/T Height:", "Height Valid:", "Array" })
        QVERIFY2(!defaultOutput.containsStart(QLatin1String(line)), line);
}

void TestMainWindow::languageSwitch()
{
    PtyPair pty;
    ComForm &com = window->model2Form.comForm;
    com.ui->comboBoxComPortNum->setEditText(pty.slavePath());
    // Index 2 is the odd-parity entry, as the English and Chinese texts and the item data checked
    // below show.
    com.ui->comboBoxComPortParity->setCurrentIndex(2);
    com.ui->pushButtonComPotConnect->click();
    QVERIFY(com.serialPort.isOpen());

    BaseDialog &form24g = window->model2Form;
    for (int round = 0; round < 2; ++round) { // choosing English twice applies it twice
        window->ui->actionEN->trigger();
        QCOMPARE(window->ui->menu->title(), QStringLiteral("Model"));
        QCOMPARE(window->ui->actionNet->text(), QStringLiteral("Net Client Mode"));
        QCOMPARE(window->ui->actionUART->text(), QStringLiteral("UART"));
        QCOMPARE(window->windowTitle(), QStringLiteral("Velmoro"));
        QCOMPARE(form24g.ui->groupBox->title(), QStringLiteral("Radar Connection"));
        QCOMPARE(com.ui->label->text(), QStringLiteral("Serial Port"));
        // The open port's button must keep its connected-state text after retranslation.
        QCOMPARE(com.ui->pushButtonComPotConnect->text(), QStringLiteral("Disconnect"));
        QCOMPARE(com.ui->comboBoxComPortParity->currentText(), QStringLiteral("Odd Parity"));
        window->drawStatusBar(window->model2Form);
        QCOMPARE(window->labelOnline.text(), QStringLiteral("Timeout"));
    }

    window->ui->actionCN->trigger();
    QCOMPARE(window->ui->menu->title(), QStringLiteral("设备型号"));
    QCOMPARE(form24g.ui->groupBox->title(), QStringLiteral("雷达连接"));
    QCOMPARE(com.ui->pushButtonComPotConnect->text(), QStringLiteral("断开"));
    QCOMPARE(com.ui->comboBoxComPortParity->currentText(), QStringLiteral("奇校验"));
    // The item data stays the QSerialPort value while the display text is retranslated, so the
    // open port's setting is kept.
    QCOMPARE(com.ui->comboBoxComPortParity->currentData().toInt(), int(QSerialPort::OddParity));
}

void TestMainWindow::closingClosesThePlotWindows()
{
    window->show();
    // Only the two RadarConfigForm forms have wave-data and advanced dialogs; model1Form has just
    // a height plot.
    const QList<RadarConfigForm *> forms{&window->model2Form, &window->model77gForm};
    for (RadarConfigForm *form : forms) {
        form->heightPlot.show();
        form->waveDataDialog.show();
        form->advanceDialog.show();
    }
    window->model1Form.heightPlot.show();
    // close() returns true when the close is accepted; the checks below show what the window's
    // close handling hides.
    QVERIFY(window->close());
    for (RadarConfigForm *form : forms) {
        QVERIFY(!form->heightPlot.isVisible());
        QVERIFY(!form->waveDataDialog.isVisible());
        // The advanced-parameter dialog is the user's to close.
        QVERIFY(form->advanceDialog.isVisible());
    }
    QVERIFY(!window->model1Form.heightPlot.isVisible());
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
