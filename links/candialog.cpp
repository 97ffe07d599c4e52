#include "candialog.h"
#include "ui_candialog.h"

#include <QCanBus>
#include <QDebug>

namespace {
const QString kPeakCan = QStringLiteral("peakcan");
const QString kChuangxin = QStringLiteral("chuangxin");
// Qt's own plug-ins: a Linux CAN interface, and the virtual bus on which the
// radar simulator lets the tool be tried without an adapter.
const QString kSocketCan = QStringLiteral("socketcan");
const QString kVirtualCan = QStringLiteral("virtualcan");
}

CanDialog::CanDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::CanDialog)
{
    ui->setupUi(this);
    // Adding the first item makes it current and lists its devices once.
    ui->comboBoxCanType->addItem(kPeakCan);
    ui->comboBoxCanType->addItem(kChuangxin);
    ui->comboBoxCanType->addItem(kSocketCan);
    ui->comboBoxCanType->addItem(kVirtualCan);
}

CanDialog::~CanDialog()
{
    delete ui;
}

bool CanDialog::isOpen() const
{
    return canDevice && canDevice->state() == QCanBusDevice::ConnectedState;
}

bool CanDialog::isLinkOpen() const
{
    return isOpen();
}

void CanDialog::closeLink()
{
    closeCan();
}

QString CanDialog::statusText() const
{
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
    if (!isOpen())
        return;
    canDevice->disconnectDevice();
    ui->pushButtonConnect->setText(tr("连接"));
    qDebug() << "CAN Disconnect.";
}

void CanDialog::retranslateUi()
{
    ui->retranslateUi(this);
    ui->pushButtonConnect->setText(isOpen() ? tr("断开") : tr("连接"));
}

void CanDialog::writeFrame(QCanBusFrame frame)
{
    if (!isOpen())
        return;
    const bool written = canDevice->writeFrame(frame);
    qDebug() << "CAN Write:" << written;
    qDebug() << "Frame ID:" << QString::number(frame.frameId(), 16);
    qDebug() << "Frame Data:" << frame.payload().toHex(' ');
}

void CanDialog::dataReceived()
{
    while (canDevice && canDevice->framesAvailable() > 0)
        emit sendFrame(canDevice->readFrame());
}

void CanDialog::onErrorOccurred(QCanBusDevice::CanBusError error)
{
    QString text;
    switch (error) {
    case QCanBusDevice::ReadError: text = QStringLiteral("CAN读取错误!"); break;
    case QCanBusDevice::WriteError: text = QStringLiteral("CAN写入错误!"); break;
    case QCanBusDevice::ConnectionError: text = QStringLiteral("CAN连接错误!"); break;
    case QCanBusDevice::ConfigurationError: text = QStringLiteral("CAN配置错误!"); break;
    default: text = QStringLiteral("CAN未知错误!"); break;
    }
    qCritical() << "CAN错误:" << QStringLiteral("%1: %2").arg(text, canDevice ? canDevice->errorString() : QString());
    emit reportMessage(text);
}

void CanDialog::on_pushButtonConnect_clicked()
{
    if (ui->comboBoxCanType->currentText() == kChuangxin) {
        // The "chuangxin" adapter needs its vendor library, which this build
        // does not carry.
        emit reportMessage(tr("打开失败!"));
        return;
    }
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

void CanDialog::on_comboBoxCanType_currentTextChanged(QString arg1)
{
    if (arg1 != kChuangxin) {
        listPluginDevices();
        return;
    }
    ui->comboBoxCanDeviceName->clear();
    ui->comboBoxCanDeviceName->addItems({ QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3") });
}

void CanDialog::on_pushButtonRefresh_clicked()
{
    if (ui->comboBoxCanType->currentText() != kChuangxin)
        listPluginDevices();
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
