#include "comform.h"
#include "ui_comform.h"

#include "appsettings.h"
#include "linktraffic.h"
#include "serialbytelink.h"

#include <QDebug>
#include <QFileInfo>
#include <QSerialPortInfo>

namespace {
const QString kSettingPortName = QStringLiteral("PortName");
const QString kSettingPortBaud = QStringLiteral("PortBaud");
const QString kSettingPortParity = QStringLiteral("PortParity");
// The port's name as opened: a path typed by hand has no list position.
const QString kSettingPortPath = QStringLiteral("PortPath");
constexpr int kReconnectPollMs = 500;

// Where the port lives in the file system: Qt names "/dev/ttyUSB0" "ttyUSB0"
// but keeps any other path whole.
QString portLocation(const QString &name)
{
    return name.startsWith(QLatin1Char('/')) ? name : QStringLiteral("/dev/") + name;
}

// A pseudo-terminal that vanished never comes back: its number goes to the
// next terminal opened on the machine (another program's, a login's), which
// must not be taken for the radar.
bool isPseudoTerminal(const QString &location)
{
    return location.startsWith(QLatin1String("/dev/pts/"));
}

struct ParityEntry {
    const char *text;
    QSerialPort::Parity parity;
};
const ParityEntry kParityEntries[] = {
    { QT_TRANSLATE_NOOP("ComForm", "无校验"), QSerialPort::NoParity },
    { QT_TRANSLATE_NOOP("ComForm", "偶校验"), QSerialPort::EvenParity },
    { QT_TRANSLATE_NOOP("ComForm", "奇校验"), QSerialPort::OddParity },
};
}

ComForm::ComForm(QWidget *parent)
    : PageDialog(parent)
    , ui(new Ui::ComForm)
    , settings(AppSettings::organisation(), AppSettings::application())
    , finder([this](const QString &port, qint32 baud) {
        return std::make_unique<SerialByteLink>(port, baud, searchParity);
    })
{
    ui->setupUi(this);
    enumeratePorts();
    connect(&serialPort, SIGNAL(readyRead()), this, SLOT(dataReceived()));
    connect(&serialPort, SIGNAL(errorOccurred(QSerialPort::SerialPortError)),
            this, SLOT(comError(QSerialPort::SerialPortError)));
    fillParityList();
    ui->pushButtonComPortRefresh->hide();
    reconnectTimer.setInterval(kReconnectPollMs);
    connect(&reconnectTimer, &QTimer::timeout, this, &ComForm::reopenVanishedPort);
    setUpSearch();
}

ComForm::~ComForm()
{
    // The port closes itself after this page's other members are gone.
    serialPort.disconnect(this);
    delete ui;
}

void ComForm::setBaudList(QStringList rates)
{
    ui->comboBoxComPortBaud->clear();
    ui->comboBoxComPortBaud->addItems(rates);
}

void ComForm::setBaudIndex(quint8 index)
{
    ui->comboBoxComPortBaud->setCurrentIndex(index);
}

void ComForm::restoreSettings()
{
    ui->comboBoxComPortNum->setCurrentIndex(settings.value(kSettingPortName, 0).toInt());
    ui->comboBoxComPortBaud->setCurrentIndex(settings.value(kSettingPortBaud, 0).toInt());
    ui->comboBoxComPortParity->setCurrentIndex(settings.value(kSettingPortParity, 0).toInt());
    const QString path = settings.value(kSettingPortPath).toString();
    if (!path.isEmpty())
        showPortPath(path);
}

void ComForm::closeCom()
{
    reconnectTimer.stop();
    if (!serialPort.isOpen())
        return;
    serialPort.close();
    ui->pushButtonComPotConnect->setText(tr("连接"));
    qDebug() << "Com Close.";
}

bool ComForm::isLinkOpen() const
{
    return serialPort.isOpen();
}

void ComForm::closeLink()
{
    cancelSearch();
    closeCom();
}

QString ComForm::statusText() const
{
    if (reconnectTimer.isActive())
        return tr("等待设备…") + QLatin1Char(' ') + serialPort.portName();
    if (!serialPort.isOpen())
        return QString();
    return QStringLiteral("%1, %2, %3, %4, %5, %6")
        .arg(serialPort.portName())
        .arg(serialPort.baudRate(QSerialPort::AllDirections))
        .arg(int(serialPort.dataBits()))
        .arg(serialPort.parity() == QSerialPort::NoParity ? QStringLiteral("N") : QStringLiteral("Y"))
        .arg(int(serialPort.stopBits()))
        .arg(serialPort.flowControl() == QSerialPort::NoFlowControl ? QStringLiteral("N") : QStringLiteral("S"));
}

QString ComForm::statusStyle(bool replied) const
{
    return replyStyle(replied && serialPort.isOpen());
}

bool ComForm::reopenAtRate(qint32 baud)
{
    pushButtonComPortDisconnect_clicked();
    if (serialPort.setBaudRate(baud, QSerialPort::AllDirections) && serialPort.open(QIODevice::ReadWrite)) {
        qDebug() << "Open Com Success:" << serialPort.portName();
        return true;
    }
    const QString reason = serialPort.errorString();
    qDebug() << reason;
    showConnectState();
    emit reportMessage(reason);
    return false;
}

void ComForm::reopenAtChosenRate()
{
    pushButtonComPortDisconnect_clicked();
    on_pushButtonComPotConnect_clicked();
}

void ComForm::retranslateUi()
{
    const int parityIndex = ui->comboBoxComPortParity->currentIndex();
    ui->retranslateUi(this);
    fillParityList();
    ui->comboBoxComPortParity->setCurrentIndex(parityIndex);
    showConnectState();
    showSearchState();
}

void ComForm::comWrite(QByteArray data)
{
    if (!serialPort.isOpen())
        return;
    const qint64 written = serialPort.write(data);
    qDebug() << "COM Write:" << written;
    qDebug() << "COM Write:" << data.toHex(' ');
}

void ComForm::comError(QSerialPort::SerialPortError error)
{
    qDebug() << QStringLiteral("错误COM (%1)").arg(int(error));
    // An unplugged adapter leaves the port unusable (a vanished pty reports
    // read errors on every loop pass): close it so the page and the status
    // bar tell the truth at once, and watch for the adapter's return.
    const bool portGone = error == QSerialPort::ResourceError || error == QSerialPort::ReadError;
    if (portGone && serialPort.isOpen()) {
        serialPort.close();
        showConnectState();
        if (!isPseudoTerminal(portLocation(serialPort.portName())))
            reconnectTimer.start();
        emit reportMessage(tr("串口已断开!"));
        emit linkLost();
    }
}

void ComForm::reopenVanishedPort()
{
    // Opening a path that is not there yet would only log an error per tick.
    // The port object keeps the name, rate and parity it was opened with.
    if (!QFileInfo::exists(portLocation(serialPort.portName())))
        return;
    if (!serialPort.open(QIODevice::ReadWrite))
        return; // still settling; the next tick tries again
    reconnectTimer.stop();
    showConnectState();
    qDebug() << "Open Com Success:" << serialPort.portName();
}

void ComForm::dataReceived()
{
    const QByteArray data = serialPort.readAll();
    qCDebug(lcLinkTraffic) << "COM Read:" << data.size();
    emit sendData(data);
}

void ComForm::on_pushButtonComPotConnect_clicked()
{
    // A press is the user's decision: no more waiting for a vanished port.
    reconnectTimer.stop();
    if (serialPort.isOpen()) {
        serialPort.close();
        ui->pushButtonComPotConnect->setText(tr("连接"));
        qDebug() << "Com Close.";
        return;
    }

    serialPort.setPortName(ui->comboBoxComPortNum->currentText());
    serialPort.setBaudRate(qint32(ui->comboBoxComPortBaud->currentText().toLong(nullptr, 10)), QSerialPort::AllDirections);
    serialPort.setDataBits(QSerialPort::Data8);
    serialPort.setParity(QSerialPort::Parity(ui->comboBoxComPortParity->currentData(Qt::UserRole).toUInt()));
    serialPort.setStopBits(QSerialPort::OneStop);
    serialPort.setFlowControl(QSerialPort::NoFlowControl);

    if (serialPort.open(QIODevice::ReadWrite)) {
        ui->pushButtonComPotConnect->setText(tr("断开"));
        qDebug() << "Open Com Success:" << serialPort.portName();
        settings.setValue(kSettingPortName, ui->comboBoxComPortNum->currentIndex());
        settings.setValue(kSettingPortBaud, ui->comboBoxComPortBaud->currentIndex());
        settings.setValue(kSettingPortParity, ui->comboBoxComPortParity->currentIndex());
        settings.setValue(kSettingPortPath, ui->comboBoxComPortNum->currentText());
    } else {
        const QString reason = serialPort.errorString();
        qDebug() << reason;
        emit reportMessage(reason);
    }
}

void ComForm::pushButtonComPortDisconnect_clicked()
{
    reconnectTimer.stop();
    serialPort.close();
    qDebug() << "Com Close.";
}

void ComForm::on_pushButtonComPortRefresh_clicked()
{
    enumeratePorts();
}

void ComForm::on_comboBoxComPortNum_updateComDeviceSignal()
{
    ui->pushButtonComPortRefresh->click();
}

void ComForm::enumeratePorts()
{
    // A path the user typed (a pty, a udev symlink) is not enumerated; it
    // must survive the refresh that opening the list triggers.
    const QString shownPath = ui->comboBoxComPortNum->currentText();
    ui->comboBoxComPortNum->clear();
    const auto ports = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &info : ports) {
        ui->comboBoxComPortNum->addItem(info.portName());
        qDebug() << "Port Name:" << info.portName();
        qDebug() << "Description:" << info.description();
        qDebug() << "Manufacturer:" << info.manufacturer();
        qDebug() << "Serial Number:" << info.serialNumber();
        qDebug() << "Vendor Identifier:" << info.vendorIdentifier();
        qDebug() << "Product Identifier:" << info.productIdentifier();
    }
    if (!shownPath.isEmpty())
        showPortPath(shownPath);
}

void ComForm::showPortPath(const QString &path)
{
    int item = ui->comboBoxComPortNum->findText(path);
    if (item < 0) {
        ui->comboBoxComPortNum->insertItem(0, path);
        item = 0;
    }
    ui->comboBoxComPortNum->setCurrentIndex(item);
}

void ComForm::fillParityList()
{
    ui->comboBoxComPortParity->clear();
    for (const ParityEntry &entry : kParityEntries)
        ui->comboBoxComPortParity->addItem(tr(entry.text), int(entry.parity));
}

void ComForm::showConnectState()
{
    ui->pushButtonComPotConnect->setText(serialPort.isOpen() ? tr("断开") : tr("连接"));
}

void ComForm::on_pushButtonFindRadar_clicked()
{
    if (finder.isRunning())
        cancelSearch();
    else
        startSearch();
}

void ComForm::setSearchFamily(RadarFamily family)
{
    searchFamily = family;
}

void ComForm::showFoundRadar(const QString &port, qint32 baud, const QString &summary)
{
    showPortPath(port);
    const int rate = ui->comboBoxComPortBaud->findText(QString::number(baud));
    if (rate >= 0)
        ui->comboBoxComPortBaud->setCurrentIndex(rate);
    ui->labelFindRadar->setText(summary);
}

void ComForm::setUpSearch()
{
    ui->progressBarFindRadar->hide();
    connect(&finder, &RadarFinder::probing, this, [this](const QString &port, qint32 baud) {
        ui->labelFindRadar->setText(tr("正在查找: %1 @ %2").arg(port).arg(baud));
    });
    connect(&finder, &RadarFinder::progress, this, [this](int done, int total) {
        ui->progressBarFindRadar->setMaximum(total);
        ui->progressBarFindRadar->setValue(done);
    });
    connect(&finder, &RadarFinder::portFinished, this, &ComForm::takeSearchResult);
    connect(&finder, &RadarFinder::finished, this, &ComForm::endSearch);
}

QStringList ComForm::portsToSearch()
{
    QStringList listed;
    for (int item = 0; item < ui->comboBoxComPortNum->count(); ++item)
        listed.append(ui->comboBoxComPortNum->itemText(item));
    // A path typed by hand but not taken into the list yet is listed too.
    listed.append(ui->comboBoxComPortNum->currentText());

    // Probing the port this page has open would take it from the radar link.
    const QString openPort = serialPort.isOpen() ? portLocation(serialPort.portName()) : QString();
    QStringList ports;
    QStringList locations;
    for (const QString &port : qAsConst(listed)) {
        const QString location = portLocation(port);
        if (port.isEmpty() || locations.contains(location))
            continue;
        locations.append(location);
        if (location == openPort)
            searchNotes.append(tr("%1 已连接, 未查找").arg(port));
        else
            ports.append(port);
    }
    return ports;
}

void ComForm::startSearch()
{
    searchNotes.clear();
    searchCancelled = false;
    radarFound = false;
    const QStringList ports = portsToSearch();
    if (ports.isEmpty()) {
        searchNotes.prepend(tr("没有可查找的串口"));
        const QString text = searchNotes.join(QStringLiteral("; "));
        ui->labelFindRadar->setText(text);
        emit reportMessage(text);
        return;
    }
    searchParity = QSerialPort::Parity(ui->comboBoxComPortParity->currentData(Qt::UserRole).toUInt());
    ui->progressBarFindRadar->setValue(0);
    finder.start(ports, RadarFamilies::searchRates({ searchFamily }));
    showSearchState();
}

void ComForm::cancelSearch()
{
    if (!finder.isRunning())
        return;
    searchCancelled = true;
    finder.cancel();
}

void ComForm::takeSearchResult(const RadarFinder::Result &result)
{
    if (result.outcome == RadarFinder::Result::Outcome::Failed) {
        searchNotes.append(result.error);
        return;
    }
    if (result.outcome != RadarFinder::Result::Outcome::Found || radarFound)
        return;
    radarFound = true;
    const RadarIdentity &identity = result.identity;
    const QString model = identity.family ? RadarFamilies::name(*identity.family) + QLatin1Char(' ') + identity.model
                                          : identity.model;
    const QString summary = tr("找到雷达: %1 @ %2 (%3, %4)").arg(result.port).arg(result.baud).arg(model, identity.version);
    // A radar of another family goes to its own form, when that form's list
    // has the rate it answered at.
    if (identity.family && *identity.family != searchFamily
        && RadarFamilies::uartBaudRates(*identity.family).contains(result.baud)) {
        ui->labelFindRadar->setText(summary);
        emit radarOfOtherFamilyFound(*identity.family, result.port, result.baud, summary);
    } else {
        showFoundRadar(result.port, result.baud, summary);
    }
    emit reportMessage(summary);
    // One radar is what the page can use: the other ports need no more probing.
    finder.cancel();
}

void ComForm::endSearch()
{
    showSearchState();
    if (radarFound)
        return;
    searchNotes.prepend(searchCancelled ? tr("查找已取消") : tr("未找到雷达"));
    const QString text = searchNotes.join(QStringLiteral("; "));
    ui->labelFindRadar->setText(text);
    emit reportMessage(text);
}

// While the search runs, the button cancels it and the port settings it
// depends on stay as they are.
void ComForm::showSearchState()
{
    const bool searching = finder.isRunning();
    ui->pushButtonFindRadar->setText(searching ? tr("取消") : tr("查找雷达"));
    ui->progressBarFindRadar->setVisible(searching);
    for (QWidget *widget : std::initializer_list<QWidget *>{ ui->comboBoxComPortNum, ui->comboBoxComPortBaud,
                                                             ui->comboBoxComPortParity, ui->pushButtonComPotConnect })
        widget->setEnabled(!searching);
}
