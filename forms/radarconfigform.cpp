#include "radarconfigform.h"
#include "ui_basedialog.h"

#include "configframebuilder.h"
#include "configstreamreceiver.h"
#include "devicenumber.h"
#include "modelnames.h"
#include "updateconfirmation.h"
#include "userprompts.h"
#include "writeack.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDebug>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTime>

using namespace RadarPayloads;

namespace {

// Texts shown from code, translated in the concrete form's context (the 24G
// form has English texts, the 77G form keeps the Chinese ones).
const char *const kGetFinished = QT_TRANSLATE_NOOP("Model2Form", "获取参数完成(%1)!");
const char *const kSetFinished = QT_TRANSLATE_NOOP("Model2Form", "设置参数完成(%1)!");
const char *const kSetError = QT_TRANSLATE_NOOP("Model2Form", "设置参数错误(%1)!");
const char *const kChecksumError = QT_TRANSLATE_NOOP("Model2Form", "校验和错误(%1)!");
const char *const kBaseInfoSetting = QT_TRANSLATE_NOOP("Model2Form", "雷达基本信息_进行中_SET");
const char *const kWaitingForBootLoader = QT_TRANSLATE_NOOP("Model2Form", "等待进入升级模式!");
const char *const kUpdateCancelled = QT_TRANSLATE_NOOP("Model2Form", "升级取消!");
const char *const kUpdateSucceeded = QT_TRANSLATE_NOOP("Model2Form", "升级成功!");
const char *const kUpdateFailed = QT_TRANSLATE_NOOP("Model2Form", "升级失败!");
const char *const kUpdateTimedOut = QT_TRANSLATE_NOOP("Model2Form", "升级超时!");
const char *const kUpdateFileEmpty = QT_TRANSLATE_NOOP("Model2Form", "升级文件为空!");
const char *const kUpdateFileTooLarge = QT_TRANSLATE_NOOP("Model2Form", "升级文件过大!");

constexpr int kReplyTimeoutMs = 2000;
constexpr int kPortReopenDelayMs = 1000;

// The 24G firmware update: the boot loader listens at 460800 baud; the form
// switches its port a second after the enter-update command and ticks the
// transfer every 200 ms.
constexpr int kEnterUpdateDelayMs = 1000;
constexpr int kRetransmitIntervalMs = 200;
constexpr qint32 kBootLoaderBaud = 460800;
constexpr quint16 kEnterUpdateLength = 17;
constexpr int kFrameOverhead = 9;

// Commands of the configuration frames.
constexpr quint8 kBasicInfo = 0x01;
constexpr quint8 kPortConfig = 0x06;
constexpr quint8 kDeviceInfo = 0x0B;
constexpr quint8 kEchoData = 0x0C;
constexpr quint8 kFirmwareBlock = 0x15;
constexpr quint8 kEnterUpdate = 0x16;
constexpr quint8 kDetectionParams = 0x3C;
constexpr quint8 kAdvanceParams = 0x3D;

// Frame lengths of the writes: kFrameOverhead bytes of frame around the payload.
constexpr quint16 kBasicInfoWriteLength = 83;
constexpr quint16 kPortConfigWriteLength = 28;
constexpr quint16 kDetectionWriteLength = 35;
constexpr quint16 kAdvanceWriteLength = 29;

// Constants the radar expects in the basic-information writes.
constexpr quint16 kBasicInfoWriteTag = 13;
constexpr quint16 kBasicInfoCanBlocks = 11;

// CAN basic-information read: 13 blocks of 5 bytes, of which the first 64 are
// the two text fields.
constexpr int kReadBlockCount = 13;
constexpr int kReadBlockSize = 5;
constexpr int kReadTotal = kReadBlockCount * kReadBlockSize;
// CAN basic-information write: 10 blocks of 6 bytes and one of 4.
constexpr int kWriteBlockSize = 6;
constexpr int kLastWriteBlock = 10;

namespace CanId {
constexpr quint16 DetectionRead = 0x309;
constexpr quint16 DetectionWrite = 0x30B;
constexpr quint16 AdvanceFirstRead = 0x30D;
constexpr quint16 AdvanceFirstWrite = 0x30F;
constexpr quint16 AdvanceSecondRead = 0x311;
constexpr quint16 AdvanceSecondWrite = 0x313;
constexpr quint16 PortConfigRead = 0x315;
constexpr quint16 PortConfigWrite = 0x317;
constexpr quint16 CanIdRead = 0x319;
constexpr quint16 CanIdWrite = 0x31B;
constexpr quint16 BasicInfoReadStart = 0x31D;
constexpr quint16 BasicInfoWriteStart = 0x31F;
constexpr quint16 BasicInfoReadEnd = 0x321;
constexpr quint16 BasicInfoWriteEnd = 0x323;
constexpr quint16 BasicInfoReadBlock = 0x325;
constexpr quint16 BasicInfoWriteBlock = 0x327;
constexpr quint16 DeviceInfoRead = 0x329;
} // namespace CanId

bool statusOk(const QByteArray &payload, int index)
{
    return payload.at(index) == 0;
}

QString upperHex(quint32 value)
{
    return QString::number(value, 16).toUpper();
}

} // namespace

RadarConfigForm::RadarConfigForm(CanHandlerMap &handlers, QWidget *parent)
    : BaseDialog(parent)
    , canHandlers(handlers)
{
    handlers = {
        {0x30A, {&RadarConfigForm::handleDetectionRead, 8}},
        {0x30C, {&RadarConfigForm::handleDetectionWrite, 1}},
        {0x30E, {&RadarConfigForm::handleAdvanceFirstHalfRead, 6}},
        {0x310, {&RadarConfigForm::handleAdvanceWrite, 1}},
        {0x312, {&RadarConfigForm::handleAdvanceSecondHalfRead, 6}},
        {0x314, {&RadarConfigForm::handleAdvanceWrite, 1}},
        {0x316, {&RadarConfigForm::handlePortConfigRead, 8}},
        {0x318, {&RadarConfigForm::handlePortConfigWrite, 1}},
        {0x31A, {&RadarConfigForm::handleCanIdRead, 6}},
        {0x31C, {&RadarConfigForm::handlePortConfigWrite, 1}},
        {0x31E, {&RadarConfigForm::handleBasicInfoReadStart, 2}},
        // The radar may answer the write start without a payload: that means go ahead.
        {0x320, {&RadarConfigForm::handleBasicInfoWriteStart, 0}},
        {0x322, {&RadarConfigForm::handleBasicInfoReadEnd, 1}},
        {0x324, {&RadarConfigForm::handleBasicInfoWriteEnd, 1}},
        {0x326, {&RadarConfigForm::handleBasicInfoBlock, 8}},
        {0x328, {&RadarConfigForm::handleBasicInfoBlockWritten, 3}},
        {0x32A, {&RadarConfigForm::handleDeviceInfoCan, 6}},
    };

    portReopenTimer.setSingleShot(true);
    connect(&pollTimer, &QTimer::timeout, this, &RadarConfigForm::poll);
    connect(&portReopenTimer, &QTimer::timeout, this, &RadarConfigForm::reopenSerialPort);
    connect(&autoReadTimer, &QTimer::timeout, this, &RadarConfigForm::autoRead);

    enterUpdateTimer.setSingleShot(true);
    enterUpdateTimer.setInterval(kEnterUpdateDelayMs);
    retransmitTimer.setInterval(kRetransmitIntervalMs);
    connect(&enterUpdateTimer, &QTimer::timeout, this, &RadarConfigForm::switchPortForBootLoader);
    connect(&retransmitTimer, &QTimer::timeout, this, [this] { applyUpdateStep(firmwareTransfer.tick()); });
    setUserPrompts(new DialogPrompts(this));

    connect(&advanceDialog, &AdvanceDetectParamDialog::getAdvParam, this, &RadarConfigForm::getAdvanceParamSlot);
    connect(&advanceDialog, &AdvanceDetectParamDialog::getAdvParam1, this, &RadarConfigForm::getAdvanceParamSlot1);
    connect(&advanceDialog, &AdvanceDetectParamDialog::getAdvParam2, this, &RadarConfigForm::getAdvanceParamSlot2);
    connect(&advanceDialog, &AdvanceDetectParamDialog::setAdvParam, this, &RadarConfigForm::setAdvanceParamSlot);
    connect(&advanceDialog, &AdvanceDetectParamDialog::setAdvParam1, this, &RadarConfigForm::setAdvanceParamSlot1);
    connect(&advanceDialog, &AdvanceDetectParamDialog::setAdvParam2, this, &RadarConfigForm::setAdvanceParamSlot2);
    connect(this, &RadarConfigForm::showAdvanceParamSignal, &advanceDialog, &AdvanceDetectParamDialog::showAdvanceParamSlot);
    connect(this, &RadarConfigForm::showAdvanceParamSignal1, &advanceDialog, &AdvanceDetectParamDialog::showAdvanceParamSlot1);
    connect(this, &RadarConfigForm::showAdvanceParamSignal2, &advanceDialog, &AdvanceDetectParamDialog::showAdvanceParamSlot2);

    connect(&waveDataDialog, &PaintWaveDataDialog::getWaveDataSignal, this, &RadarConfigForm::getWaveDataSlot);
    connect(this, &RadarConfigForm::showWaveDataSignal, &waveDataDialog, &PaintWaveDataDialog::dataReceived);
    connect(this, &RadarConfigForm::showWaveDataSignal2, &waveDataDialog, &PaintWaveDataDialog::dataReceived2);
    connect(this, &BaseDialog::sendHeight, &heightPlot, &PaintHeightForm::dataReceived);
    connect(this, &BaseDialog::sendHeight, this, &RadarConfigForm::showHeight);
    connect(this, &RadarConfigForm::sendHeight2, &heightPlot, &PaintHeightForm::dataReceived2);
    connect(this, &RadarConfigForm::sendHeight2, this, &RadarConfigForm::showHeight2);

    connect(&netServerDialog, &NetServerDialog::sendData1, this,
            [this](const QByteArray &bytes) { decodeReceived(serverBuffer1, bytes, 1); });
    connect(&netServerDialog, &NetServerDialog::sendData2, this,
            [this](const QByteArray &bytes) { decodeReceived(serverBuffer2, bytes, 2); });
}

RadarConfigForm::~RadarConfigForm() = default;

void RadarConfigForm::bindWidgets(const RadarConfigWidgets &widgets)
{
    w = widgets;
    // A label whose size never changes does not make the whole window lay
    // itself out again on every height, a hundred times a second on a fast
    // radar: fix the height labels to the widest value they will show.
    for (QLabel *label : { w.labelFinalHeight, w.labelFinalHeight2, w.labelFinalHeightValid, w.labelFinalHeightValid2 }) {
        const QFontMetrics metrics(label->font());
        const int margins = label->contentsMargins().left() + label->contentsMargins().right() + 2 * label->margin();
        const int width = qMax(metrics.horizontalAdvance(QStringLiteral("-00000.000m")),
                               metrics.horizontalAdvance(label->text()));
        label->setFixedSize(width + margins + metrics.averageCharWidth(), label->sizeHint().height());
    }
}

void RadarConfigForm::showValue(QLabel *label, const QString &text)
{
    label->setText(text);
    shownValues.insert(label, text);
}

void RadarConfigForm::restoreShownValues()
{
    for (auto shown = shownValues.cbegin(); shown != shownValues.cend(); ++shown)
        shown.key()->setText(shown.value());
}

void RadarConfigForm::addGroup(QWidget *group)
{
    BaseDialog::ui->verticalLayout->addWidget(group);
}

QString RadarConfigForm::formText(const char *source) const
{
    return QCoreApplication::translate(metaObject()->className(), source);
}

void RadarConfigForm::retranslate()
{
    BaseDialog::retranslate();
    heightPlot.retranslate();
    waveDataDialog.retranslate();
    advanceDialog.retranslate();
}

void RadarConfigForm::closePlotWindows()
{
    heightPlot.close();
    waveDataDialog.close();
}

// ---- Requests -------------------------------------------------------------

void RadarConfigForm::sendReadFrame(quint8 command)
{
    emit sendData(ConfigFrameBuilder::readFrame(command));
}

void RadarConfigForm::sendWriteFrame(quint8 command, quint16 totalLength, const QByteArray &payload)
{
    emit sendData(ConfigFrameBuilder::writeFrame(command, totalLength, payload));
}

void RadarConfigForm::sendCanRequest(quint16 identifier, const QByteArray &payload)
{
    emit sendCanFrame(ConfigFrameBuilder::canRequest(identifier, payload));
}

void RadarConfigForm::poll()
{
    if (!isVisible())
        return;
    sendReadFrame(kDeviceInfo);
    sendCanRequest(CanId::DeviceInfoRead);
}

void RadarConfigForm::autoRead()
{
    if (!(comReplied || canReplied) || !autoReadPending)
        return;
    w.pushButtonDescGet->click();
    w.pushButtonBaudRateGet->click();
    w.pushButtonDetectParamGet->click();
    advanceDialog.on_pushButtonGet_clicked();
    autoReadPending = false;
}

void RadarConfigForm::reopenSerialPort()
{
    comForm.pushButtonComPortDisconnect_clicked();
    comForm.on_pushButtonComPotConnect_clicked();
}

// ---- Byte-stream receive path --------------------------------------------

void RadarConfigForm::receiveData(QByteArray data)
{
    decodeReceived(dataBuffer, data, 1);
}

void RadarConfigForm::decodeReceived(QByteArray &buffer, const QByteArray &bytes, int channel)
{
    BaseDialog::receiveData(bytes);
    // One receiver per call: a handler may send requests or clear the buffer,
    // and the receiver keeps no position in it between events.
    ConfigStreamReceiver receiver;
    receiver.start(buffer, bytes);
    handleEvents(receiver, buffer, channel);
}

void RadarConfigForm::handleEvents(ConfigStreamReceiver &receiver, QByteArray &buffer, int channel)
{
    for (;;) {
        // The protocol is read at every step: a detection reply may change it.
        const HeightProtocol protocol = heightProtocolForComText(w.comboBoxProtocolNo->currentText());
        const ReceiveEvent &event = receiver.next(buffer, protocol);
        switch (event.kind) {
        case ReceiveEvent::Finished:
            return;
        case ReceiveEvent::Frame:
            dispatchFrame(event.frame, channel);
            break;
        case ReceiveEvent::FrameChecksumError:
            logChecksumError(event.record.tag, event.record.checksum, event.record.checksumActual, event.record.frame);
            reportChecksumError(event.reportArgument());
            break;
        case ReceiveEvent::Height:
            if (event.protocol == HeightProtocol::Klv)
                emittedValidity = event.validity;
            emitHeight(channel, event.height);
            emittedValidity.reset();
            if (event.protocol == HeightProtocol::Klv)
                showValue(channel == 1 ? w.labelFinalHeightValid : w.labelFinalHeightValid2, QString::number(event.validity));
            break;
        case ReceiveEvent::HeightChecksumError:
            logChecksumError(event.record.tag, event.record.checksum, event.record.checksumActual, event.record.frame);
            emitHeight(channel, 0.0);
            reportChecksumError(event.reportArgument());
            break;
        case ReceiveEvent::Overflow:
        case ReceiveEvent::InvalidLength:
        case ReceiveEvent::IncompleteFrame:
        case ReceiveEvent::FrameLoopDone:
            break;
        }
    }
}

void RadarConfigForm::dispatchFrame(const QByteArray &frame, int channel)
{
    switch (quint8(frame.at(2))) {
    case kBasicInfo:
        handleBasicInfoReply(frame);
        break;
    case kPortConfig:
        handlePortConfigReply(frame);
        break;
    case kDeviceInfo:
        handleDeviceInfoReply(frame);
        break;
    case kEchoData:
        handleEchoReply(frame, channel);
        break;
    case kDetectionParams:
        handleDetectionReply(frame);
        break;
    case kAdvanceParams:
        handleAdvanceReply(frame);
        break;
    case kFirmwareBlock:
        // The update talks to the radar on the active link only; another TCP
        // client's replies must not move it.
        if (channel == 1)
            applyUpdateStep(firmwareTransfer.handleReply(frame));
        break;
    default:
        break;
    }
}

void RadarConfigForm::emitHeight(int channel, double height)
{
    if (channel == 1)
        emit sendHeight(height);
    else
        emit sendHeight2(height);
}

void RadarConfigForm::reportChecksumError(const QString &argument)
{
    emit reportMessage(formText(kChecksumError).arg(argument));
}

void RadarConfigForm::reportGetFinished(quint8 command)
{
    emit reportMessage(formText(kGetFinished).arg(upperHex(command)));
}

void RadarConfigForm::reportShortReply(const QByteArray &frame)
{
    qDebug() << "reply too short:" << frame.toHex(' ');
}

bool RadarConfigForm::checkWriteAck(const QByteArray &frame)
{
    const std::optional<WriteAck> ack = WriteAck::fromFrame(frame);
    if (!ack)
        return false;
    emit reportMessage(formText(ack->succeeded() ? kSetFinished : kSetError).arg(ack->reportArgument()));
    if (ack->updatesDeviceNumber())
        deviceNumber = quint16(w.spinBoxDeviceNo->value());
    return true;
}

// ---- Radar information ----------------------------------------------------

void RadarConfigForm::on_pushButtonDescGet_clicked()
{
    sendReadFrame(kBasicInfo);
    sendCanRequest(CanId::BasicInfoReadStart);
}

void RadarConfigForm::on_pushButtonDescSet_clicked()
{
    const QByteArray block = BasicInfo::textBlock(w.lineEditDesc->text(), w.lineEditLocationDesc->text());
    sendWriteFrame(kBasicInfo, kBasicInfoWriteLength,
                   ConfigFrameBuilder::writeGuard() + le16Bytes(kBasicInfoWriteTag) + block);
    sendCanRequest(CanId::BasicInfoWriteStart, le16Bytes(kBasicInfoCanBlocks));
}

void RadarConfigForm::handleBasicInfoReply(const QByteArray &frame)
{
    qDebug() << "Radar Base Info Decode.";
    if (checkWriteAck(frame))
        return;
    const std::optional<BasicInfo> info = BasicInfo::fromSerialReply(frame);
    if (!info) {
        reportShortReply(frame);
        return;
    }
    showValue(w.labelModel, modelNameForType(qint16(info->deviceType)));
    w.lineEditDesc->setText(info->description);
    w.lineEditLocationDesc->setText(info->location);
    reportGetFinished(kBasicInfo);
}

void RadarConfigForm::handleDeviceInfoReply(const QByteArray &frame)
{
    const std::optional<DeviceInfo> info = DeviceInfo::fromSerialReply(frame);
    if (!info) {
        reportShortReply(frame);
        return;
    }
    showValue(w.labelModel, modelNameForType(qint16(info->deviceType)));
    deviceText = info->versionText();
    comReplied = true;
    comReplyTimer.start(kReplyTimeoutMs);
    // The boot loader keeps answering the poll during a transfer; only its
    // answers before one ask for the firmware file.
    if (info->fromBootLoader() && !firmwareTransfer.isUpdating())
        bootLoaderAnswered(frame);
}

void RadarConfigForm::handleDeviceInfoCan(const QByteArray &payload)
{
    const std::optional<DeviceInfo> info = DeviceInfo::fromCanReply(payload);
    if (!info)
        return;
    showValue(w.labelModel, modelNameForType(qint16(info->deviceType)));
    deviceText = info->versionText();
    canReplied = true;
    canReplyTimer.start(kReplyTimeoutMs);
}

void RadarConfigForm::handleBasicInfoReadStart(const QByteArray &payload)
{
    qDebug() << "Base Info LOOPS" << le16(payload, 0);
    emit reportMessage(QStringLiteral("雷达基本信息_进行中_GET"));
    for (quint16 index = 0; index < kReadBlockCount; ++index)
        sendCanRequest(CanId::BasicInfoReadBlock, le16Bytes(index));
}

void RadarConfigForm::handleBasicInfoBlock(const QByteArray &payload)
{
    const quint16 index = le16(payload, 0);
    if (!statusOk(payload, 7))
        return;
    if (index == 0)
        blockAccumulator.clear();
    // Blocks beyond the expected 65 bytes only need to show that the read went
    // wrong; keeping one more block is enough for that and bounds the buffer.
    if (blockAccumulator.size() <= kReadTotal)
        blockAccumulator.append(payload.mid(2, kReadBlockSize));
    if (index != kReadBlockCount - 1)
        return;
    if (blockAccumulator.size() != kReadTotal) {
        // A block went missing: read everything again.
        w.pushButtonDescGet->click();
        return;
    }
    sendCanRequest(CanId::BasicInfoReadEnd);
    w.lineEditDesc->setText(BasicInfo::fieldText(blockAccumulator, 0));
    w.lineEditLocationDesc->setText(BasicInfo::fieldText(blockAccumulator, BasicInfo::FieldSize));
}

void RadarConfigForm::handleBasicInfoReadEnd(const QByteArray &payload)
{
    emit reportMessage(statusOk(payload, 0) ? QStringLiteral("雷达基本信息请求完成!")
                                            : QStringLiteral("雷达基本信息请求失败!"));
}

void RadarConfigForm::handleBasicInfoWriteStart(const QByteArray &payload)
{
    if (!payload.isEmpty() && !statusOk(payload, 0))
        return;
    emit reportMessage(formText(kBaseInfoSetting));
    const QByteArray block = BasicInfo::textBlock(w.lineEditDesc->text(), w.lineEditLocationDesc->text());
    for (quint16 index = 0; index <= kLastWriteBlock; ++index)
        sendCanRequest(CanId::BasicInfoWriteBlock,
                       le16Bytes(index) + block.mid(index * kWriteBlockSize, kWriteBlockSize));
}

void RadarConfigForm::handleBasicInfoBlockWritten(const QByteArray &payload)
{
    const quint16 index = le16(payload, 0);
    qDebug() << "Base Info Loop" << index;
    qDebug() << "Base Info Status" << int(quint8(payload.at(2)));
    if (index == kLastWriteBlock)
        sendCanRequest(CanId::BasicInfoWriteEnd);
}

void RadarConfigForm::handleBasicInfoWriteEnd(const QByteArray &payload)
{
    emit reportMessage(statusOk(payload, 0) ? QStringLiteral("雷达基本信息设置完成!")
                                            : QStringLiteral("雷达基本信息设置失败!"));
}

// ---- Port configuration ---------------------------------------------------

PortConfig RadarConfigForm::portConfigFromWidgets() const
{
    PortConfig config;
    config.uartBaud = quint8(w.comboBoxUartBaudRate->currentIndex());
    config.uartParity = quint8(w.comboBoxUartParity->currentIndex());
    config.rs232Baud = quint8(w.comboBox232BaudRate->currentIndex());
    config.rs232Parity = quint8(w.comboBox232Parity->currentIndex());
    config.rs485Baud = quint8(w.comboBox485BaudRate->currentIndex());
    config.rs485Parity = quint8(w.comboBox485Parity->currentIndex());
    config.canBaud = quint8(w.comboBoxCanBaudRate->currentIndex());
    return config;
}

void RadarConfigForm::showPortConfig(const PortConfig &config)
{
    w.comboBoxUartBaudRate->setCurrentIndex(config.uartBaud);
    w.comboBoxUartParity->setCurrentIndex(config.uartParity);
    w.comboBox232BaudRate->setCurrentIndex(config.rs232Baud);
    w.comboBox232Parity->setCurrentIndex(config.rs232Parity);
    w.comboBox485BaudRate->setCurrentIndex(config.rs485Baud);
    w.comboBox485Parity->setCurrentIndex(config.rs485Parity);
    w.comboBoxCanBaudRate->setCurrentIndex(config.canBaud);
}

quint32 RadarConfigForm::canIdFromWidget() const
{
    // Text that is not hexadecimal gives 0.
    return w.lineEditCanId->text().toUInt(nullptr, 16);
}

void RadarConfigForm::on_pushButtonBaudRateGet_clicked()
{
    sendReadFrame(kPortConfig);
    sendCanRequest(CanId::PortConfigRead);
    sendCanRequest(CanId::CanIdRead);
}

void RadarConfigForm::on_pushButtonBaudRateSet_clicked()
{
    const PortConfig config = portConfigFromWidgets();
    sendWriteFrame(kPortConfig, kPortConfigWriteLength,
                   ConfigFrameBuilder::writeGuard() + config.record() + PortConfig::canIdBytes(canIdFromWidget()));
    sendCanRequest(CanId::PortConfigWrite, config.record());
    sendCanRequest(CanId::CanIdWrite, PortConfig::canIdBytes(canIdFromWidget()));

    // Follow the radar: the serial page takes the rate just written for the
    // serial variant in use and reopens the port once the radar has switched.
    const QComboBox *rate = comType == 1 ? w.comboBox232BaudRate
                          : comType == 2 ? w.comboBox485BaudRate
                                         : w.comboBoxUartBaudRate;
    comForm.setBaudIndex(quint8(rate->currentIndex()));
    portReopenTimer.start(kPortReopenDelayMs);
}

void RadarConfigForm::handlePortConfigReply(const QByteArray &frame)
{
    qDebug() << "Radar Baud Rate Decode.";
    if (checkWriteAck(frame))
        return;
    const std::optional<PortConfig> config = PortConfig::fromSerialReply(frame);
    const std::optional<quint32> canId = PortConfig::canIdFromSerialReply(frame);
    if (!config || !canId) {
        reportShortReply(frame);
        return;
    }
    showPortConfig(*config);
    w.lineEditCanId->setText(upperHex(*canId));
    reportGetFinished(kPortConfig);
}

void RadarConfigForm::handlePortConfigRead(const QByteArray &payload)
{
    if (const std::optional<PortConfig> config = PortConfig::fromCanReply(payload))
        showPortConfig(*config);
    emit reportMessage(statusOk(payload, 7) ? QStringLiteral("雷达端口信息请求完成!")
                                            : QStringLiteral("雷达端口信息请求失败!"));
}

void RadarConfigForm::handleCanIdRead(const QByteArray &payload)
{
    if (const std::optional<quint32> canId = PortConfig::canIdFromCanReply(payload))
        w.lineEditCanId->setText(upperHex(*canId));
    emit reportMessage(statusOk(payload, 5) ? QStringLiteral("雷达端口信息请求完成!")
                                            : QStringLiteral("雷达端口信息请求失败!"));
}

void RadarConfigForm::handlePortConfigWrite(const QByteArray &payload)
{
    emit reportMessage(statusOk(payload, 0) ? QStringLiteral("雷达端口信息设置完成!")
                                            : QStringLiteral("雷达端口信息设置失败!"));
}

// ---- Detection parameters -------------------------------------------------

DetectionParams RadarConfigForm::detectionParamsFromWidgets() const
{
    DetectionParams params;
    params.deviceNumber = quint16(w.spinBoxDeviceNo->value());
    params.detectPeriod = quint16(w.spinBoxDetectPeriod->value());
    // With no button checked the radar gets the double display.
    params.displayMode = w.radioButtonDouble->isChecked() ? 4
                       : w.radioButtonLow->isChecked()    ? 1
                       : w.radioButtonHigh->isChecked()   ? 0
                                                          : 4;
    params.canProtocol = quint8(w.comboBoxProtocolNoCan->currentIndex());
    params.comProtocol = quint8(w.comboBoxProtocolNo->currentIndex());
    params.portEnables = quint8((w.checkBoxUART->isChecked() ? 0x01 : 0)
                                | (w.checkBoxRS485->isChecked() ? 0x02 : 0)
                                | (w.checkBoxRS232->isChecked() ? 0x04 : 0));
    return params;
}

void RadarConfigForm::showDetectionParams(const DetectionParams &params)
{
    deviceNumber = params.deviceNumber;
    w.spinBoxDeviceNo->setValue(params.deviceNumber);
    w.spinBoxDetectPeriod->setValue(params.detectPeriod);
    w.comboBoxProtocolNoCan->setCurrentIndex(params.canProtocol);
    w.comboBoxProtocolNo->setCurrentIndex(params.comProtocol);
    switch (params.displayMode) {
    case 0:
        w.radioButtonHigh->setChecked(true);
        break;
    case 1:
        w.radioButtonLow->setChecked(true);
        break;
    case 4:
        w.radioButtonDouble->setChecked(true);
        break;
    default:
        break; // unknown modes leave the buttons as they are
    }
    w.checkBoxUART->setChecked(params.portEnables & 0x01);
    w.checkBoxRS485->setChecked(params.portEnables & 0x02);
    w.checkBoxRS232->setChecked(params.portEnables & 0x04);
}

void RadarConfigForm::on_pushButtonDetectParamGet_clicked()
{
    sendReadFrame(kDetectionParams);
    sendCanRequest(CanId::DetectionRead);
}

void RadarConfigForm::on_pushButtonDetectParamSet_clicked()
{
    const DetectionParams params = detectionParamsFromWidgets();
    sendWriteFrame(kDetectionParams, kDetectionWriteLength, ConfigFrameBuilder::writeGuard() + params.record());
    sendCanRequest(CanId::DetectionWrite, params.canPayload());
    // The radar may switch its output protocol: old stream bytes would be misread.
    dataBuffer.clear();
}

void RadarConfigForm::on_pushButtonDetectParamAdvance_clicked()
{
    advanceDialog.showNormal();
    advanceDialog.raise();
}

void RadarConfigForm::on_comboBoxProtocolNo_currentTextChanged(const QString &text)
{
    Q_UNUSED(text)
    // Bytes of the previous output protocol must not be decoded as the new one.
    dataBuffer.clear();
}

void RadarConfigForm::handleDetectionReply(const QByteArray &frame)
{
    qDebug() << "Radar Base Param Decode.";
    if (checkWriteAck(frame))
        return;
    const std::optional<DetectionParams> params = DetectionParams::fromSerialReply(frame);
    if (!params) {
        reportShortReply(frame);
        return;
    }
    showDetectionParams(*params);
    reportGetFinished(kDetectionParams);
}

void RadarConfigForm::handleDetectionRead(const QByteArray &payload)
{
    if (const std::optional<DetectionParams> params = DetectionParams::fromCanReply(payload))
        showDetectionParams(*params);
    emit reportMessage(statusOk(payload, 7) ? QStringLiteral("雷达基本参数请求完成!")
                                            : QStringLiteral("雷达基本参数请求失败!"));
}

void RadarConfigForm::handleDetectionWrite(const QByteArray &payload)
{
    emit reportMessage(statusOk(payload, 0) ? QStringLiteral("雷达基本参数设置完成!")
                                            : QStringLiteral("雷达基本参数设置失败!"));
}

// ---- Advanced detection parameters ----------------------------------------

void RadarConfigForm::getAdvanceParamSlot()
{
    sendReadFrame(kAdvanceParams);
}

void RadarConfigForm::getAdvanceParamSlot1()
{
    sendCanRequest(CanId::AdvanceFirstRead);
}

void RadarConfigForm::getAdvanceParamSlot2()
{
    sendCanRequest(CanId::AdvanceSecondRead);
}

void RadarConfigForm::setAdvanceParamSlot(ADVANCE_PARAM_t param)
{
    sendWriteFrame(kAdvanceParams, kAdvanceWriteLength,
                   ConfigFrameBuilder::writeGuard() + AdvanceParams::payload(param));
}

void RadarConfigForm::setAdvanceParamSlot1(ADVANCE_PARAM_t param)
{
    sendCanRequest(CanId::AdvanceFirstWrite, AdvanceParams::canFirstHalf(param));
}

void RadarConfigForm::setAdvanceParamSlot2(ADVANCE_PARAM_t param)
{
    sendCanRequest(CanId::AdvanceSecondWrite, AdvanceParams::canSecondHalf(param));
}

void RadarConfigForm::handleAdvanceReply(const QByteArray &frame)
{
    qDebug() << "Radar Advance Param Decode.";
    if (checkWriteAck(frame))
        return;
    const std::optional<ADVANCE_PARAM_t> param = AdvanceParams::fromSerialReply(frame);
    if (!param) {
        reportShortReply(frame);
        return;
    }
    emit showAdvanceParamSignal(*param);
    reportGetFinished(kAdvanceParams);
}

void RadarConfigForm::handleAdvanceFirstHalfRead(const QByteArray &payload)
{
    if (const std::optional<ADVANCE_PARAM_t> param = AdvanceParams::fromCanFirstHalf(payload))
        emit showAdvanceParamSignal1(*param);
}

void RadarConfigForm::handleAdvanceSecondHalfRead(const QByteArray &payload)
{
    if (const std::optional<ADVANCE_PARAM_t> param = AdvanceParams::fromCanSecondHalf(payload))
        emit showAdvanceParamSignal2(*param);
}

void RadarConfigForm::handleAdvanceWrite(const QByteArray &payload)
{
    emit reportMessage(statusOk(payload, 0) ? QStringLiteral("雷达高级参数设置完成!")
                                            : QStringLiteral("雷达高级参数设置失败!"));
}

// ---- Heights, echo data and recording -------------------------------------

void RadarConfigForm::showHeight(double height)
{
    showValue(w.labelFinalHeight, QString::number(height, 'f', 3) + QLatin1Char('m'));
    if (w.checkBoxSaveHeight->isChecked())
        recorder.recordHeight(1, height, emittedValidity);
}

void RadarConfigForm::showHeight2(double height)
{
    showValue(w.labelFinalHeight2, QString::number(height, 'f', 3) + QLatin1Char('m'));
    if (w.checkBoxSaveHeight->isChecked())
        recorder.recordHeight(2, height, emittedValidity);
}

// Unchecking closes the files, so they can be copied away while the tool runs.
void RadarConfigForm::on_checkBoxSaveHeight_stateChanged(int state)
{
    if (state == Qt::Checked)
        recorder.startHeights(QTime::currentTime());
    else
        recorder.stopHeights();
}

void RadarConfigForm::on_checkBoxSaveWave_stateChanged(int state)
{
    if (state == Qt::Checked)
        recorder.startEchoes(QTime::currentTime());
    else
        recorder.stopEchoes();
}

void RadarConfigForm::getWaveDataSlot()
{
    sendReadFrame(kEchoData);
}

void RadarConfigForm::handleEchoReply(const QByteArray &frame, int channel)
{
    if (checkWriteAck(frame))
        return;
    const std::optional<QVector<quint16>> samples = EchoData::samplesFromReply(frame);
    if (!samples) {
        // The viewer draws exactly 512 samples; anything else is not an echo.
        qDebug() << "invalid wave data length:" << frame.size();
        return;
    }
    if (w.checkBoxSaveWave->isChecked())
        recorder.recordEcho(channel, frame);
    if (channel == 1)
        emit showWaveDataSignal(*samples);
    else
        emit showWaveDataSignal2(*samples);
}

void RadarConfigForm::on_pushButtonHeightPaint_clicked()
{
    heightPlot.showNormal();
    heightPlot.raise();
}

void RadarConfigForm::on_pushButtonShowWavData_clicked()
{
    waveDataDialog.showNormal();
    waveDataDialog.raise();
}

// ---- Firmware update ------------------------------------------------------

void RadarConfigForm::setUserPrompts(UserPrompts *newPrompts)
{
    if (prompts) {
        disconnect(prompts, nullptr, this, nullptr);
        if (prompts->parent() == this)
            delete prompts;
    }
    prompts = newPrompts;
    connect(prompts, &UserPrompts::fileChosen, this, &RadarConfigForm::handleSelectedFile);
    connect(prompts, &UserPrompts::fileChoiceCancelled, this, &RadarConfigForm::handleDialogCancel);
}

void RadarConfigForm::startFirmwareUpdate()
{
    if (!UpdateConfirmation::confirm(*prompts, passwordNeeded, metaObject()->className()))
        return;
    passwordNeeded = false;
    sendWriteFrame(kEnterUpdate, kEnterUpdateLength, ConfigFrameBuilder::writeGuard());
    qDebug() << "Send Update Message.";
    emit reportMessage(formText(kWaitingForBootLoader));
    enterUpdateTimer.start();
}

void RadarConfigForm::switchPortForBootLoader()
{
    comForm.pushButtonComPortDisconnect_clicked();
    // Set on the port, not on the page: after the update the page reopens the
    // port with the rate the user chose.
    QSerialPort &port = comForm.serialPort;
    if (port.setBaudRate(kBootLoaderBaud, QSerialPort::AllDirections) && port.open(QIODevice::ReadWrite))
        qDebug() << "Open Com Success:" << port.portName();
    else
        qDebug() << port.errorString();
}

void RadarConfigForm::bootLoaderAnswered(const QByteArray &frame)
{
    qDebug() << "Enter Radar Update Mode.";
    qDebug() << "Open Window MSG:" << frame.toHex(' ');
    prompts->showFileChooser(QString(), QStringLiteral("VDP文件 (*.vdp);;HEX文件 (*.hex);;所有文件 (*)"));
}

void RadarConfigForm::handleSelectedFile(const QString &file)
{
    if (file.isEmpty())
        return;
    applyUpdateStep(firmwareTransfer.start(file));
    if (firmwareTransfer.isUpdating())
        retransmitTimer.start();
}

void RadarConfigForm::handleDialogCancel()
{
    emit reportMessage(formText(kUpdateCancelled));
}

void RadarConfigForm::applyUpdateStep(const FirmwareBlockTransfer::Step &step)
{
    if (!step.payload.isEmpty()) {
        const QByteArray payload = ConfigFrameBuilder::writeGuard() + step.payload;
        sendWriteFrame(kFirmwareBlock, quint16(kFrameOverhead + payload.size()), payload);
    }
    if (step.progress) {
        w.progressBar->setValue(*step.progress);
        emit reportMessage(QString::number(*step.progress) + QLatin1Char('%'));
    }
    if (!firmwareTransfer.isUpdating())
        retransmitTimer.stop();

    using Outcome = FirmwareBlockTransfer::Outcome;
    switch (step.outcome) {
    case Outcome::None:
        break;
    case Outcome::Succeeded:
        // The radar runs its new firmware at the configured rate again.
        reopenSerialPort();
        emit reportMessage(formText(kUpdateSucceeded));
        break;
    case Outcome::RadarFailed:
        reopenSerialPort();
        emit reportMessage(formText(kUpdateFailed));
        break;
    case Outcome::TimedOut:
        // The port stays at the boot loader's rate: if the radar is still in
        // its boot loader, its next poll answer offers the file chooser again.
        emit reportMessage(formText(kUpdateTimedOut));
        break;
    case Outcome::FileUnreadable:
        emit reportMessage(formText(kUpdateFailed));
        break;
    case Outcome::FileEmpty:
        emit reportMessage(formText(kUpdateFileEmpty));
        break;
    case Outcome::FileTooLarge:
        emit reportMessage(formText(kUpdateFileTooLarge));
        break;
    }
}

// ---- CAN receive path -----------------------------------------------------

void RadarConfigForm::receiveCanFrame(QCanBusFrame frame)
{
    BaseDialog::receiveCanFrame(frame);
    // Error and remote frames carry no reply.
    if (frame.frameType() != QCanBusFrame::DataFrame)
        return;
    const quint32 identifier = frame.frameId();
    const QByteArray payload = frame.payload();
    qDebug() << "Receive CAN ID" << QString::number(identifier, 16);
    qDebug() << payload.toHex(' ');

    handleCanHeightFrame(identifier, payload);

    const auto entry = canHandlers.constFind(identifier);
    if (entry == canHandlers.constEnd())
        return;
    if (payload.size() < entry->minPayload) {
        qDebug() << "CAN reply too short:" << QString::number(identifier, 16);
        return;
    }
    (this->*entry->handle)(payload);
}

void RadarConfigForm::handleCanHeightFrame(quint32 identifier, const QByteArray &payload)
{
    const QString protocol = w.comboBoxProtocolNoCan->currentText();
    if (protocol == QLatin1String("CAN_NRA24") && identifier == CanHeight::nra24Identifier(deviceNumber)) {
        if (const std::optional<double> height = CanHeight::nra24Height(payload)) {
            emit sendHeight(*height);
            qDebug() << "CAN_NRA24 Height:" << *height;
        }
    }
    if (protocol == QLatin1String("CAN_KLV") && identifier == CanHeight::KlvIdentifier) {
        if (const std::optional<CanHeight::KlvFrame> frame = CanHeight::klvFrame(payload)) {
            if (!frame->checkMatches()) {
                logChecksumError(QStringLiteral("CAN_KLV"), frame->receivedCheck, frame->computedCheck, payload);
                reportChecksumError(QStringLiteral("4B4C03"));
            }
            const double height = frame->height();
            emit sendHeight(height);
            qDebug() << "CAN_KLV Height:" << height;
        }
    }
}
