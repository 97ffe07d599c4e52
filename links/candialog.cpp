/*
 * Gives the CAN page two ways onto a bus, chosen in the type combo box: a Qt CAN bus plug-in
 * device opened here, or the adapter driven through CANThread, whose poll thread sends its records
 * back as signals. Both paths turn what arrives into QCanBusFrame values emitted as sendFrame, and
 * writeFrame routes each outgoing frame by the type currently selected. While a plug-in device is
 * connected, the dialog holds an interface claim and a link watch for it, and discardDevice drops
 * the device, the claim and the watch together. A lost link on either path closes that path,
 * updates the button and emits linkLost.
 */
#include "candialog.h"
#include "ui_candialog.h"

#include "caninterfaceprobe.h"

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
        // The length is capped at MaxPayload, so a record that claims more is cut instead of being
        // read past its data.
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
    connect(canThread.get(), &CANThread::busLost, this, &CanDialog::onAdapterBusLost);
    connect(&pluginWatch, &CanLinkWatch::lost, this, &CanDialog::onPluginLinkLost);
    // Adding the first item makes it current and lists its devices once.
    ui->comboBoxCanType->addItem(kPeakCan);
    ui->comboBoxCanType->addItem(kChuangxin);
    ui->comboBoxCanType->addItem(kSocketCan);
    ui->comboBoxCanType->addItem(kVirtualCan);
}

CanDialog::~CanDialog()
{
    // The poll thread is joined first, so no poll is still running while the dialog is torn down.
    canThread->stopPolling();
    delete ui;
}

bool CanDialog::isOpen() const
{
    // A device that exists but is still connecting, or that failed to connect, counts as closed.
    return canDevice && canDevice->state() == QCanBusDevice::ConnectedState;
}

bool CanDialog::isAdapterType() const
{
    return ui->comboBoxCanType->currentText() == kChuangxin;
}

QString CanDialog::versionText(quint16 version)
{
    // The major version is bits 8 to 11 as one hex digit and the minor is the low byte as two:
    // 0x0210 gives "V2.10 " and 0x01AB gives "V1.AB ", each with a trailing space.
    return QStringLiteral("V%1.%2 ")
        .arg((version >> 8) & 0xF, 1, 16)
        .arg(version & 0xFF, 2, 16, QLatin1Char('0'))
        .toUpper();
}

bool CanDialog::isLinkOpen() const
{
    // Either path counts, whichever type the combo box shows now.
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
    // A plug-in link whose bus rate is unknown shows its name without a rate.
    if (!pluginBusRate)
        return linkText;
    return QStringLiteral("%1, %2").arg(linkText).arg(*pluginBusRate);
}

QString CanDialog::statusStyle(bool replied) const
{
    return replyStyle(replied);
}

void CanDialog::closeCan()
{
    // Closes whichever links are open whatever the selected type, so changing the type while
    // connected does not leave the other path running.
    if (isOpen()) {
        disconnectPlugin();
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
    // The button follows only the link of the selected type; the other path may still be open.
    const bool linkOpen = isAdapterType() ? canThread->isPolling() : isOpen();
    ui->pushButtonConnect->setText(linkOpen ? tr("断开") : tr("连接"));
}

void CanDialog::writeFrame(QCanBusFrame frame)
{
    // Routing follows the selected type, not the open link: while the adapter is selected, frames
    // never go to an open plug-in device.
    if (isAdapterType()) {
        writeAdapterFrame(frame);
        return;
    }
    // With no connected plug-in device the frame is dropped without a log line.
    if (!isOpen())
        return;
    logWrite(canDevice->writeFrame(frame), frame);
}

void CanDialog::writeAdapterFrame(const QCanBusFrame &frame)
{
    const QByteArray payload = frame.payload();
    // A payload longer than the adapter's limit is logged as failed and reported, not cut.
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
    // canDevice is checked before each read, so the loop stops if a receiver of sendFrame drops
    // the device meanwhile.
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
    // The device's own error text is added only when a device exists.
    qCritical() << "CAN错误:" << QStringLiteral("%1: %2").arg(text, canDevice ? canDevice->errorString() : QString());
    emit reportMessage(text);
}

void CanDialog::on_pushButtonConnect_clicked()
{
    // A plug-in type toggles inside connectPlugin; the adapter toggles on whether its poll thread
    // runs.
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
    // A click on a connected device disconnects and discards it. Otherwise any leftover device is
    // discarded, then the interface is claimed before the device is created, so this process does
    // not open the same interface twice.
    if (isOpen()) {
        disconnectPlugin();
        ui->pushButtonConnect->setText(tr("连接"));
        discardDevice();
        return;
    }
    discardDevice();
    QString errorString;
    const QString plugin = ui->comboBoxCanType->currentText();
    const QString interface = ui->comboBoxCanDeviceName->currentData(Qt::UserRole).toString();
    std::unique_ptr<CanInterfaceClaim> claim = CanInterfaceClaim::take(plugin, interface);
    if (!claim) {
        qDebug() << "CAN interface already open:" << plugin << interface;
        emit reportMessage(tr("CAN接口已打开!"));
        return;
    }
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
    // The combo box holds bit/s, such as "500000"; text that is not a number gives 0.
    const quint64 chosenRate = ui->comboBoxCanBaudRate->currentText().toULongLong();
    device->setConfigurationParameter(QCanBusDevice::BitRateKey, chosenRate);
    if (device->connectDevice()) {
        // The claim moves into pluginClaim only on success; if connectDevice fails it is released
        // on return, and the unconnected device stays until the next discard.
        pluginClaim = std::move(claim);
        pluginWatch.watch(device, plugin, interface);
        qDebug() << "CAN Connect Success." << true;
        ui->pushButtonConnect->setText(tr("断开"));
        const CanBusRate rate = CanBusRate::afterOpen(plugin, interface,
                                                      device->configurationParameter(QCanBusDevice::BitRateKey),
                                                      quint32(chosenRate), CanInterfaceProbe::system());
        // The rate kept is the one afterOpen finds, which can differ from chosenRate or be
        // unknown.
        pluginBusRate = rate.rate;
        reportBusRate(rate);
    }
}

void CanDialog::disconnectPlugin()
{
    // Asked for: not a lost link.
    pluginWatch.release();
    // Reached only while isOpen() holds, so canDevice is set; the device object stays until
    // discardDevice.
    canDevice->disconnectDevice();
    pluginClaim.reset();
}

void CanDialog::onPluginLinkLost()
{
    // The SocketCAN plug-in still calls a device without its interface connected.
    if (canDevice && canDevice->state() == QCanBusDevice::ConnectedState)
        canDevice->disconnectDevice();
    discardDevice();
    showConnectState();
    reportLinkLost();
}

void CanDialog::onAdapterBusLost()
{
    // A signal arriving after the adapter was already closed is ignored.
    if (!canThread->isPolling())
        return;
    closeAdapter();
    showConnectState();
    reportLinkLost();
}

void CanDialog::reportLinkLost()
{
    emit reportMessage(tr("CAN已断开!"));
    emit linkLost();
}

void CanDialog::reportBusRate(const CanBusRate &rate)
{
    // Says nothing when the chosen rate was applied; otherwise the message adds the running rate
    // when it is known.
    if (rate.applied)
        return;
    QString text = tr("CAN速率未设置: 使用接口当前速率");
    if (rate.rate)
        text += QStringLiteral(" (%1)").arg(*rate.rate);
    emit reportMessage(text);
}

void CanDialog::openAdapter()
{
    // Example: "500000" gives kbps 500, and the device index is the combo row, 0 to 3. The order
    // is open, init, start, then polling, so the poll thread only runs on a started adapter.
    const quint32 kbps = quint32(ui->comboBoxCanBaudRate->currentText().toULongLong() / 1000);
    const int index = ui->comboBoxCanDeviceName->currentIndex();
    if (index < 0 || !canThread->openDevice(CanAdapter::DeviceType, quint32(index), kbps)) {
        emit reportMessage(canThread->interfaceInUse() ? tr("CAN接口已打开!") : tr("打开失败!"));
        return;
    }
    ui->pushButtonConnect->setText(tr("断开"));
    // A failed initialisation is reported, but the start is still tried.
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
    // The status bar shows the rate the bus runs at, not merely the chosen one.
    QString rateText = ui->comboBoxCanBaudRate->currentText();
    if (const std::optional<CanBusRate> rate = canThread->busRate()) {
        reportBusRate(*rate);
        // A rate that is unknown leaves rateText empty, so linkText shows no rate instead of the
        // chosen one.
        rateText = rate->rate ? QString::number(*rate->rate) : QString();
    }
    linkText = QStringLiteral("CAN ") + ui->comboBoxCanDeviceName->currentText();
    if (!rateText.isEmpty())
        linkText += QStringLiteral(", ") + rateText;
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
        // The rows are the four device indices in order, so the row number openAdapter reads
        // equals the index.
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
    // The reset reaches the adapter's channels through CANThread; its result is only reported.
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
        // Each row shows the description and the name, and keeps the name as user data, which
        // connectPlugin passes to createDevice.
        ui->comboBoxCanDeviceName->addItem(info.description() + ", " + info.name(), info.name());
    }
}

void CanDialog::discardDevice()
{
    pluginWatch.release();
    pluginClaim.reset();
    pluginBusRate.reset();
    if (canDevice) {
        // Cutting the connections first means the device, alive until the event loop deletes it,
        // can no longer call dataReceived or onErrorOccurred; with no device only the watch, claim
        // and rate are cleared.
        canDevice->disconnect(this);
        canDevice->deleteLater();
        canDevice = nullptr;
    }
}
