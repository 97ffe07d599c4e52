#include "candialog.h"
#include "ui_candialog.h"

#include <QCanBus>
#include <QDebug>

#include <algorithm>

namespace {
const QString kPeakCan = QStringLiteral("peakcan");
const QString kChuangxin = QStringLiteral("chuangxin");
// Qt's own plug-ins: a Linux CAN interface, and the virtual bus on which the
// radar simulator lets the tool be tried without an adapter.
const QString kSocketCan = QStringLiteral("socketcan");
const QString kVirtualCan = QStringLiteral("virtualcan");
// Bus error texts stay untranslated.
const QString kWriteError = QStringLiteral("CAN写入错误!");

// An adapter record as the form gets it: a data frame with the record's
// identifier and data, or no data for a remote record. The record's flags,
// time stamp and channel stay behind.
QCanBusFrame frameFromAdapterRecord(const VCI_CAN_OBJ &record)
{
    QCanBusFrame frame(QCanBusFrame::DataFrame);
    frame.setFrameId(record.id);
    if (record.remoteFlag == 0) {
        const int length = std::min<int>(record.dataLen, CANThread::MaxPayload);
        frame.setPayload(QByteArray(reinterpret_cast<const char *>(record.data), length));
    }
    return frame;
}
}

CanDialog::CanDialog(QWidget *parent)
    : PageDialog(parent)
    , ui(new Ui::CanDialog)
    , canThread(std::make_unique<CANThread>())
{
    ui->setupUi(this);
    connect(canThread.get(), &CANThread::getProtocolData, this, &CanDialog::onGetProtocolData);
    connect(canThread.get(), &CANThread::boardInfo, this, &CanDialog::onBoardInfo);
    // Adding the first item makes it current and lists its devices once.
    ui->comboBoxCanType->addItem(kPeakCan);
    ui->comboBoxCanType->addItem(kChuangxin);
    ui->comboBoxCanType->addItem(kSocketCan);
    ui->comboBoxCanType->addItem(kVirtualCan);
}

CanDialog::~CanDialog()
{
    canThread->stopPolling();
    delete ui;
}

bool CanDialog::isOpen() const
{
    return canDevice && canDevice->state() == QCanBusDevice::ConnectedState;
}

bool CanDialog::isAdapterType() const
{
    return ui->comboBoxCanType->currentText() == kChuangxin;
}

QString CanDialog::versionText(quint16 version)
{
    return QStringLiteral("V%1.%2 ")
        .arg((version >> 8) & 0xF, 1, 16)
        .arg(version & 0xFF, 2, 16, QLatin1Char('0'))
        .toUpper();
}

bool CanDialog::isLinkOpen() const
{
    return isOpen() || canThread->isPolling();
}

void CanDialog::closeLink()
{
    closeCan();
}

QString CanDialog::statusText() const
{
    // The adapter link, when both are open, is the one the label shows.
    if (canThread->isPolling())
        return linkText;
    if (!isOpen())
        return QString();
    return QStringLiteral("%1, %2").arg(linkText).arg(canDevice->configurationParameter(QCanBusDevice::BitRateKey).toUInt());
}

QString CanDialog::statusStyle(bool replied) const
{
    return replyStyle(replied);
}

void CanDialog::closeCan()
{
    if (isOpen()) {
        canDevice->disconnectDevice();
        qDebug() << "CAN Disconnect.";
    }
    if (canThread->isPolling())
        closeAdapter();
    showConnectState();
}

void CanDialog::retranslateUi()
{
    ui->retranslateUi(this);
    showConnectState();
}

void CanDialog::showConnectState()
{
    const bool linkOpen = isAdapterType() ? canThread->isPolling() : isOpen();
    ui->pushButtonConnect->setText(linkOpen ? tr("断开") : tr("连接"));
}

void CanDialog::writeFrame(QCanBusFrame frame)
{
    if (isAdapterType()) {
        writeAdapterFrame(frame);
        return;
    }
    if (!isOpen())
        return;
    logWrite(canDevice->writeFrame(frame), frame);
}

void CanDialog::writeAdapterFrame(const QCanBusFrame &frame)
{
    const QByteArray payload = frame.payload();
    if (payload.size() > CANThread::MaxPayload) {
        logWrite(false, frame);
        emit reportMessage(kWriteError);
        return;
    }
    // The adapter always sends a standard data frame on channel 0, whatever
    // the frame's own flags.
    logWrite(canThread->transmit(0, frame.frameId(), false, false, payload), frame);
}

void CanDialog::logWrite(bool written, const QCanBusFrame &frame)
{
    qDebug() << "CAN Write:" << written;
    qDebug() << "Frame ID:" << QString::number(frame.frameId(), 16);
    qDebug() << "Frame Data:" << frame.payload().toHex(' ');
}

void CanDialog::dataReceived()
{
    while (canDevice && canDevice->framesAvailable() > 0)
        emit sendFrame(canDevice->readFrame());
}

void CanDialog::onGetProtocolData(QVector<VCI_CAN_OBJ> records)
{
    for (const VCI_CAN_OBJ &record : qAsConst(records))
        emit sendFrame(frameFromAdapterRecord(record));
}

void CanDialog::onBoardInfo(VCI_BOARD_INFO vbi)
{
    qDebug() << "can_Num" << uint(vbi.can_Num);
    qDebug() << "hw_Version" << versionText(vbi.hw_Version);
    qDebug() << "in_Version" << versionText(vbi.in_Version);
    qDebug() << "irq_Num" << uint(vbi.irq_Num);
}

void CanDialog::onErrorOccurred(QCanBusDevice::CanBusError error)
{
    QString text;
    switch (error) {
    case QCanBusDevice::ReadError: text = QStringLiteral("CAN读取错误!"); break;
    case QCanBusDevice::WriteError: text = kWriteError; break;
    case QCanBusDevice::ConnectionError: text = QStringLiteral("CAN连接错误!"); break;
    case QCanBusDevice::ConfigurationError: text = QStringLiteral("CAN配置错误!"); break;
    default: text = QStringLiteral("CAN未知错误!"); break;
    }
    qCritical() << "CAN错误:" << QStringLiteral("%1: %2").arg(text, canDevice ? canDevice->errorString() : QString());
    emit reportMessage(text);
}

void CanDialog::on_pushButtonConnect_clicked()
{
    if (!isAdapterType()) {
        connectPlugin();
        return;
    }
    if (canThread->isPolling())
        closeAdapter();
    else
        openAdapter();
}

void CanDialog::connectPlugin()
{
    if (isOpen()) {
        canDevice->disconnectDevice();
        ui->pushButtonConnect->setText(tr("连接"));
        discardDevice();
        return;
    }
    discardDevice();
    QString errorString;
    const QString plugin = ui->comboBoxCanType->currentText();
    const QString interface = ui->comboBoxCanDeviceName->currentData(Qt::UserRole).toString();
    QCanBusDevice *device = QCanBus::instance()->createDevice(plugin, interface, &errorString);
    if (!device) {
        qDebug() << "Create CAN Device Fail:" << errorString;
        emit reportMessage(errorString);
        return;
    }
    canDevice = device;
    linkText = ui->comboBoxCanDeviceName->currentText();
    device->setParent(this);
    connect(device, &QCanBusDevice::framesReceived, this, &CanDialog::dataReceived);
    connect(device, &QCanBusDevice::errorOccurred, this, &CanDialog::onErrorOccurred);
    device->setConfigurationParameter(QCanBusDevice::BitRateKey,
                                      ui->comboBoxCanBaudRate->currentText().toULongLong());
    if (device->connectDevice()) {
        qDebug() << "CAN Connect Success." << true;
        ui->pushButtonConnect->setText(tr("断开"));
    }
}

void CanDialog::openAdapter()
{
    const quint32 kbps = quint32(ui->comboBoxCanBaudRate->currentText().toULongLong() / 1000);
    const int index = ui->comboBoxCanDeviceName->currentIndex();
    if (index < 0 || !canThread->openDevice(CanAdapter::DeviceType, quint32(index), kbps)) {
        emit reportMessage(tr("打开失败!"));
        return;
    }
    ui->pushButtonConnect->setText(tr("断开"));
    emit reportMessage(canThread->initChannels() ? tr("初始化成功!") : tr("初始化失败!"));
    if (!canThread->startChannels()) {
        // A link that cannot start is no link: the adapter is closed again.
        emit reportMessage(tr("启动失败!"));
        canThread->closeDevice();
        ui->pushButtonConnect->setText(tr("连接"));
        return;
    }
    canThread->startPolling();
    emit reportMessage(tr("启动成功!"));
    linkText = QStringLiteral("CAN ") + ui->comboBoxCanDeviceName->currentText() + QStringLiteral(", ")
               + ui->comboBoxCanBaudRate->currentText();
}

void CanDialog::closeAdapter()
{
    ui->pushButtonConnect->setText(tr("连接"));
    // Joined before closing, so the poll thread never reads a closed adapter.
    canThread->stopPolling();
    canThread->closeDevice();
}

void CanDialog::on_comboBoxCanType_currentTextChanged(QString arg1)
{
    if (arg1 == kChuangxin) {
        ui->comboBoxCanDeviceName->clear();
        ui->comboBoxCanDeviceName->addItems({ QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3") });
    } else {
        listPluginDevices();
    }
    showConnectState();
}

void CanDialog::on_pushButtonRefresh_clicked()
{
    if (!isAdapterType()) {
        listPluginDevices();
        return;
    }
    // The channels are reset only while nothing reads them.
    if (canThread->isPolling())
        return;
    emit reportMessage(canThread->resetChannels() ? tr("复位成功!") : tr("复位失败!"));
}

void CanDialog::listPluginDevices()
{
    ui->comboBoxCanDeviceName->clear();
    QString errorString;
    const auto devices = QCanBus::instance()->availableDevices(ui->comboBoxCanType->currentText(), &errorString);
    if (!errorString.isEmpty())
        qDebug() << errorString;
    for (const QCanBusDeviceInfo &info : devices) {
        qDebug() << info.channel();
        qDebug() << info.description();
        qDebug() << info.name();
        qDebug() << info.serialNumber();
        qDebug() << info.isVirtual();
        ui->comboBoxCanDeviceName->addItem(info.description() + ", " + info.name(), info.name());
    }
}

void CanDialog::discardDevice()
{
    if (canDevice) {
        canDevice->disconnect(this);
        canDevice->deleteLater();
        canDevice = nullptr;
    }
}
