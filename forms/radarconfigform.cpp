/*
 * Shared device form for radars driven by RadarConfigController. Controller signals fill labels,
 * combo boxes and line edits. Buttons read widgets into payloads and ask the controller to write
 * them. Heights, echoes and advanced parameters are routed to the plot, wave viewer, recorder and
 * advanced dialog. A concrete form calls bindWidgets after setupUi to hand over its widgets and
 * create the 24G update view, then may add more views with addUpdateView; every view is offered
 * the chooser's answers. Radar values shown in labels are kept in shownValues, so
 * restoreShownValues can write them back after a language change.
 */
#include "radarconfigform.h"
#include "ui_basedialog.h"

#include "firmwareupdateview.h"
#include "hexnumbervalidator.h"
#include "modelnames.h"
#include "userprompts.h"
#include "utf8limitvalidator.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDebug>
#include <QDesktopServices>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTime>
#include <QUrl>

#include <limits>

using namespace RadarPayloads;
using Outcome = RadarConfigController::Outcome;

namespace {

// Texts shown from code, translated in the concrete form's context (the 24G
// form has English texts, the 77G form keeps the Chinese ones).
const char *const kGetFinished = QT_TRANSLATE_NOOP("Model2Form", "获取参数完成(%1)!");
// QT_TRANSLATE_NOOP stores only the source text; formText does the lookup when a text is shown.
const char *const kSetFinished = QT_TRANSLATE_NOOP("Model2Form", "设置参数完成(%1)!");
const char *const kSetError = QT_TRANSLATE_NOOP("Model2Form", "设置参数错误(%1)!");
const char *const kChecksumError = QT_TRANSLATE_NOOP("Model2Form", "校验和错误(%1)!");
const char *const kBaseInfoSetting = QT_TRANSLATE_NOOP("Model2Form", "雷达基本信息_进行中_SET");
const char *const kInvalidParameter = QT_TRANSLATE_NOOP("Model2Form", "参数无效: %1!");
const char *const kBytesLeft = QT_TRANSLATE_NOOP("Model2Form", "剩余 %1 字节");
const char *const kRecording = QT_TRANSLATE_NOOP("Model2Form", "记录中: %1");
const char *const kRecordedLines = QT_TRANSLATE_NOOP("Model2Form", "%1 (%n 行)");
const char *const kOpenFolder = QT_TRANSLATE_NOOP("Model2Form", "打开文件夹");
const char *const kReadFirst = QT_TRANSLATE_NOOP("Model2Form", "请先读取参数!");
const char *const kNothingRead = QT_TRANSLATE_NOOP("Model2Form", "空");

// The delay between a port write and reopening the serial port at the rate just written.
constexpr int kPortReopenDelayMs = 1000;

// The CAN identifier the radar takes: 29 bits, typed as hexadecimal.
constexpr quint32 kMaxCanId = 0x1FFFFFFF;

// Capital hexadecimal without prefix or leading zeros: 0x1ABC shows as "1ABC", a text
// HexNumberValidator accepts.
QString upperHex(quint32 value)
{
    return QString::number(value, 16).toUpper();
}

// The combo position is sent as a one-byte code.
quint8 selectedIndex(const QComboBox *box)
{
    return quint8(box->currentIndex());
}

} // namespace

// radar is the controller handed to the base, seen as RadarConfigController. Widgets are not bound
// yet, so the constructor itself never touches w; the lambdas only use it once signals arrive.
RadarConfigForm::RadarConfigForm(RadarConfigController *controller, QWidget *parent)
    : BaseDialog(controller, parent)
    , radar(static_cast<RadarConfigController &>(*controller))
{
    // One shot per port write; a second write within the delay restarts it.
    portReopenTimer.setSingleShot(true);
    connect(&portReopenTimer, &QTimer::timeout, this, &RadarConfigForm::reopenSerialPort);
    // Prompts answer into this form rather than into a view, so views added later still receive
    // the chooser's answers.
    setUserPrompts(new DialogPrompts(this));
    // Held as a function object, so the folder opening can be replaced; by default it opens the
    // folder through the desktop services.
    openFolder = [](const QString &path) { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };
    connect(&recorder, &Recorder::linesWritten, this, &RadarConfigForm::showRecording);

    // The model label goes through showValue so retranslate restores it; the two texts go straight
    // into the line edits.
    connect(&radar, &RadarConfigController::basicInfoReceived, this, [this](const BasicInfo &info) {
        showValue(w.labelModel, modelNameForType(qint16(info.deviceType)));
        w.lineEditDesc->setText(info.description);
        w.lineEditLocationDesc->setText(info.location);
    });
    // Only the two texts are updated; the model label keeps what it shows.
    connect(&radar, &RadarConfigController::descriptionsReceived, this,
            [this](const QString &description, const QString &location) {
                w.lineEditDesc->setText(description);
                w.lineEditLocationDesc->setText(location);
            });
    // Device info updates only the model label.
    connect(&radar, &RadarConfigController::deviceInfoReceived, this, [this](const DeviceInfo &info) {
        showValue(w.labelModel, modelNameForType(qint16(info.deviceType)));
    });
    connect(&radar, &RadarConfigController::portConfigReceived, this, &RadarConfigForm::showPortConfig);
    // The identifier is shown in hexadecimal, as the CAN identifier box expects.
    connect(&radar, &RadarConfigController::canIdReceived, this,
            [this](quint32 canId) { w.lineEditCanId->setText(upperHex(canId)); });
    connect(&radar, &RadarConfigController::detectionParamsReceived, this, &RadarConfigForm::showDetectionParams);
    connect(&radar, &RadarConfigController::advanceParamsReceived, this, &RadarConfigForm::showAdvanceParams);
    connect(&radar, &RadarConfigController::echoReceived, this, &RadarConfigForm::showEcho);
    // Heights and validities carry their channel: 1 fills the first set of labels, any other
    // channel the second.
    connect(&radar, &RadarConfigController::heightReceived, this, &RadarConfigForm::showHeightOnChannel);
    connect(&radar, &RadarConfigController::heightValidityReceived, this, &RadarConfigForm::showValidity);
    connect(&radar, &RadarConfigController::outcome, this, &RadarConfigForm::showOutcome);
    connect(&radar, &RadarController::radarChanged, this, &RadarConfigForm::clearRadarValues);
    // A dropped link clears only channel 1; channel 2 is cleared when its device leaves the
    // server.
    connect(&radar, &RadarController::linkDropped, this, [this] { clearHeights(1); });
    connect(&radar, &RadarController::writeNeedsRead, this, [this] { emit reportMessage(formText(kReadFirst)); });
    // The device of a server client's height is kept until the next height is shown, on either
    // channel, which uses it and then resets it.
    connect(&radar, &RadarController::clientHeightReceived, this, [this](int device) { emittedDevice = device; });
    // Only the device that last filled channel 2 clears it on leaving.
    connect(&netServerDialog, &NetServerDialog::deviceDeparted, this, [this](int device) {
        if (channel2Device == device)
            clearHeights(2);
    });
    connect(&radar, &RadarConfigController::checksumErrorRecorded, this, [this](const ChecksumRecord &record) {
        logChecksumError(record.tag, record.checksum, record.checksumActual, record.frame);
    });

    // The advanced dialog reads and writes in three parts: all, first half and second half, each
    // with its own slot.
    connect(&advanceDialog, &AdvanceDetectParamDialog::getAdvParam, this, &RadarConfigForm::getAdvanceParamSlot);
    connect(&advanceDialog, &AdvanceDetectParamDialog::getAdvParam1, this, &RadarConfigForm::getAdvanceParamSlot1);
    connect(&advanceDialog, &AdvanceDetectParamDialog::getAdvParam2, this, &RadarConfigForm::getAdvanceParamSlot2);
    connect(&advanceDialog, &AdvanceDetectParamDialog::setAdvParam, this, &RadarConfigForm::setAdvanceParamSlot);
    connect(&advanceDialog, &AdvanceDetectParamDialog::setAdvParam1, this, &RadarConfigForm::setAdvanceParamSlot1);
    connect(&advanceDialog, &AdvanceDetectParamDialog::setAdvParam2, this, &RadarConfigForm::setAdvanceParamSlot2);
    connect(&advanceDialog, &AdvanceDetectParamDialog::invalidParameter, this, &RadarConfigForm::reportInvalidParameter);
    connect(this, &RadarConfigForm::showAdvanceParamSignal, &advanceDialog, &AdvanceDetectParamDialog::showAdvanceParamSlot);
    connect(this, &RadarConfigForm::showAdvanceParamSignal1, &advanceDialog, &AdvanceDetectParamDialog::showAdvanceParamSlot1);
    connect(this, &RadarConfigForm::showAdvanceParamSignal2, &advanceDialog, &AdvanceDetectParamDialog::showAdvanceParamSlot2);

    connect(&waveDataDialog, &PaintWaveDataDialog::getWaveDataSignal, this, &RadarConfigForm::getWaveDataSlot);
    connect(this, &RadarConfigForm::showWaveDataSignal, &waveDataDialog, &PaintWaveDataDialog::dataReceived);
    connect(this, &RadarConfigForm::showWaveDataSignal2, &waveDataDialog, &PaintWaveDataDialog::dataReceived2);
    // The form listens to its own sendHeight, so channel 1 heights reach the labels, plot and
    // recorder through the same signal other listeners get.
    connect(this, &BaseDialog::sendHeight, this, &RadarConfigForm::showHeight);
    // The other radars' heights reach the plot with their device (showHeightOnChannel).
    connect(this, &RadarConfigForm::sendHeight2, this, &RadarConfigForm::showHeight2);
    heightPlot.setRoster(&netServerDialog.roster);

    // The current client's bytes are taken as the link's own stream.
    connect(&netServerDialog, &NetServerDialog::sendData1, &radar, &RadarConfigController::receiveServerCurrent);
    // The other clients' bytes are taken with the client's device digit, so
    // each radar's stream keeps a buffer of its own.
    connect(&netServerDialog, &NetServerDialog::sendData2FromDevice, &radar, &RadarConfigController::receiveOtherClient);
    // A departed client's buffer is dropped by the controller as well.
    connect(&netServerDialog, &NetServerDialog::deviceDeparted, &radar, &RadarConfigController::forgetOtherClient);
}

RadarConfigForm::~RadarConfigForm() = default;

// Called once by each concrete form's constructor after setupUi; before that w is empty. It builds
// everything that needs the widgets: fixed-size height labels, live-height greying, initial
// values, validators, field groups and the 24G update view.
void RadarConfigForm::bindWidgets(const RadarConfigWidgets &widgets)
{
    w = widgets;
    // A label whose size never changes does not make the whole window lay
    // itself out again on every height, a hundred times a second on a fast
    // radar: fix the height labels to the widest value they will show.
    for (QLabel *label : { w.labelFinalHeight, w.labelFinalHeight2, w.labelFinalHeightValid, w.labelFinalHeightValid2 }) {
        // Example: if "-00000.000m" is 70 px wide, the current text 30 px, the margins 4 px and
        // the average character 7 px, the label is fixed at 81 px wide at its hinted height.
        const QFontMetrics metrics(label->font());
        const int margins = label->contentsMargins().left() + label->contentsMargins().right() + 2 * label->margin();
        const int width = qMax(metrics.horizontalAdvance(QStringLiteral("-00000.000m")),
                               metrics.horizontalAdvance(label->text()));
        label->setFixedSize(width + margins + metrics.averageCharWidth(), label->sizeHint().height());
    }
    // Held by unique_ptr rather than parented; both height paths use them, so no height may be
    // shown before bindWidgets.
    liveHeights1 = std::make_unique<LiveHeightLabels>(w.labelFinalHeight, w.labelFinalHeightValid);
    liveHeights2 = std::make_unique<LiveHeightLabels>(w.labelFinalHeight2, w.labelFinalHeightValid2);
    // The output protocols stay: they are how the form decodes every radar
    // on the link, and a detection read brings the radar's own.
    settingsValues.remember({w.lineEditDesc, w.lineEditLocationDesc, w.comboBoxUartBaudRate, w.comboBoxUartParity,
                             w.comboBox232BaudRate, w.comboBox232Parity, w.comboBox485BaudRate, w.comboBox485Parity,
                             w.comboBoxCanBaudRate, w.lineEditCanId, w.spinBoxDeviceNo, w.spinBoxDetectPeriod,
                             w.radioButtonHigh, w.radioButtonLow, w.radioButtonDouble, w.checkBoxUART,
                             w.checkBoxRS485, w.checkBoxRS232});
    // The radar takes an identifier of at most 29 bits, typed in hexadecimal,
    // and texts of at most 32 bytes of UTF-8.
    w.lineEditCanId->setValidator(new HexNumberValidator(kMaxCanId, w.lineEditCanId));
    // BasicInfo::FieldSize is the byte limit both texts are checked against.
    for (QLineEdit *text : {w.lineEditDesc, w.lineEditLocationDesc})
        text->setValidator(new Utf8LimitValidator(BasicInfo::FieldSize, text));
    // The bytes-left label follows the location text, and both status labels get their first text
    // now.
    connect(w.lineEditLocationDesc, &QLineEdit::textChanged, this, &RadarConfigForm::showBytesLeft);
    showBytesLeft();
    showRecording();

    // Each FieldCheck names its field with the labels beside it, such as the port row and column
    // labels.
    basicInfoFields = {new FieldCheck(w.lineEditDesc, {w.labelDescTitle}),
                       new FieldCheck(w.lineEditLocationDesc, {w.labelLocationDesc})};
    portFields = {new FieldCheck(w.comboBoxUartBaudRate, {w.labelUart, w.labelUartBaudRate}),
                  new FieldCheck(w.comboBoxUartParity, {w.labelUart, w.labelUartParity}),
                  new FieldCheck(w.comboBox232BaudRate, {w.label232, w.label232BaudRate}),
                  new FieldCheck(w.comboBox232Parity, {w.label232, w.label232Parity}),
                  new FieldCheck(w.comboBox485BaudRate, {w.label485, w.label485BaudRate}),
                  new FieldCheck(w.comboBox485Parity, {w.label485, w.label485Parity}),
                  new FieldCheck(w.comboBoxCanBaudRate, {w.labelCan, w.labelCanBaudRate}),
                  new FieldCheck(w.lineEditCanId, {w.labelCan, w.labelCanId})};
    detectionFields = {new FieldCheck(w.spinBoxDeviceNo, {w.labelDeviceNo}),
                       new FieldCheck(w.spinBoxDetectPeriod, {w.labelDetectPeriod}),
                       new FieldCheck(w.comboBoxProtocolNo, {w.labelProtocolNo}),
                       new FieldCheck(w.comboBoxProtocolNoCan, {w.labelProtocolNoCan})};
    // The protocol slots run only on a change, so the controller gets the combos' starting
    // protocols here.
    radar.setHeightProtocol(heightProtocolForComText(w.comboBoxProtocolNo->currentText()));
    radar.setCanHeightProtocol(RadarConfigController::canHeightProtocolForText(w.comboBoxProtocolNoCan->currentText()));
    // The view takes the current prompts through a function, so it follows a later setUserPrompts.
    update24gView = new FirmwareUpdateView(radar.update, FirmwareUpdateView::Family::Radar24g, *this, *w.progressBar,
                                           [this]() -> UserPrompts & { return *prompts; });
    // The 24G view is always the first entry, so it is offered every chooser answer before any
    // added view.
    updateViews.append(update24gView);
}

void RadarConfigForm::showValue(QLabel *label, const QString &text)
{
    label->setText(text);
    shownValues.insert(label, text);
}

void RadarConfigForm::showPlaceholder(QLabel *label)
{
    label->setText(formText(kNothingRead));
    shownValues.remove(label);
}

// Channel 1 clears the first labels. Any other number clears the second set and forgets channel
// 2's device, so a later departure of that device does not clear again.
void RadarConfigForm::clearHeights(int channel)
{
    showPlaceholder(channel == 1 ? w.labelFinalHeight : w.labelFinalHeight2);
    showPlaceholder(channel == 1 ? w.labelFinalHeightValid : w.labelFinalHeightValid2);
    (channel == 1 ? liveHeights1 : liveHeights2)->cleared();
    if (channel == 2)
        channel2Device.reset();
}

// Settings widgets return to their first values, the advanced dialog empties its own fields, and
// the model label shows the placeholder; heights have their own clearing.
void RadarConfigForm::clearRadarValues()
{
    settingsValues.restore();
    advanceDialog.clearValues();
    showPlaceholder(w.labelModel);
}

// Called by the concrete forms after their retranslateUi: labels are written back from
// shownValues, and the bytes-left and recording labels are rebuilt in the new language.
void RadarConfigForm::restoreShownValues()
{
    for (auto shown = shownValues.cbegin(); shown != shownValues.cend(); ++shown)
        shown.key()->setText(shown.value());
    showBytesLeft();
    showRecording();
}

void RadarConfigForm::addGroup(QWidget *group)
{
    BaseDialog::ui->verticalLayout->addWidget(group);
}

// The context is the concrete class name at run time, such as "Model77gForm", not the "Model2Form"
// the texts were marked under; a context without a translation shows the source text.
QString RadarConfigForm::formText(const char *source) const
{
    return QCoreApplication::translate(metaObject()->className(), source);
}

// Translates the base and the three child windows; the concrete form translates its own widgets
// and restores the shown values afterwards.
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

void RadarConfigForm::reopenSerialPort()
{
    comForm.reopenAtChosenRate();
}

// Reports only the first unacceptable field of the group; the result is true when every field is
// acceptable.
bool RadarConfigForm::fieldsValid(const FieldGroup &group)
{
    const FieldCheck *invalid = FieldCheck::firstUnacceptable(group);
    if (invalid)
        reportInvalidParameter(invalid->name());
    return !invalid;
}

// Also reached from the advanced dialog's own field check.
void RadarConfigForm::reportInvalidParameter(const QString &fieldName)
{
    emit reportMessage(formText(kInvalidParameter).arg(fieldName));
}

// argument fills %1 in the translated texts.
void RadarConfigForm::showOutcome(Outcome outcome, const QString &argument)
{
    switch (outcome) {
    case Outcome::ReadFinished:
        emit reportMessage(formText(kGetFinished).arg(argument));
        break;
    case Outcome::WriteAcknowledged:
        emit reportMessage(formText(kSetFinished).arg(argument));
        break;
    case Outcome::WriteRefused:
        emit reportMessage(formText(kSetError).arg(argument));
        break;
    case Outcome::ChecksumError:
        emit reportMessage(formText(kChecksumError).arg(argument));
        break;
    // Of the CAN reports, only this one goes through translation.
    case Outcome::CanBasicInfoWriting:
        emit reportMessage(formText(kBaseInfoSetting));
        break;
    // The CAN reports stay in Chinese in every language.
    case Outcome::CanBasicInfoReading:
        emit reportMessage(QStringLiteral("雷达基本信息_进行中_GET"));
        break;
    case Outcome::CanBasicInfoReadDone:
        emit reportMessage(QStringLiteral("雷达基本信息请求完成!"));
        break;
    case Outcome::CanBasicInfoReadFailed:
        emit reportMessage(QStringLiteral("雷达基本信息请求失败!"));
        break;
    case Outcome::CanBasicInfoWriteDone:
        emit reportMessage(QStringLiteral("雷达基本信息设置完成!"));
        break;
    case Outcome::CanBasicInfoWriteFailed:
        emit reportMessage(QStringLiteral("雷达基本信息设置失败!"));
        break;
    case Outcome::CanPortReadDone:
        emit reportMessage(QStringLiteral("雷达端口信息请求完成!"));
        break;
    case Outcome::CanPortReadFailed:
        emit reportMessage(QStringLiteral("雷达端口信息请求失败!"));
        break;
    case Outcome::CanPortWriteDone:
        emit reportMessage(QStringLiteral("雷达端口信息设置完成!"));
        break;
    case Outcome::CanPortWriteFailed:
        emit reportMessage(QStringLiteral("雷达端口信息设置失败!"));
        break;
    case Outcome::CanDetectionReadDone:
        emit reportMessage(QStringLiteral("雷达基本参数请求完成!"));
        break;
    case Outcome::CanDetectionReadFailed:
        emit reportMessage(QStringLiteral("雷达基本参数请求失败!"));
        break;
    case Outcome::CanDetectionWriteDone:
        emit reportMessage(QStringLiteral("雷达基本参数设置完成!"));
        break;
    case Outcome::CanDetectionWriteFailed:
        emit reportMessage(QStringLiteral("雷达基本参数设置失败!"));
        break;
    case Outcome::CanAdvanceWriteDone:
        emit reportMessage(QStringLiteral("雷达高级参数设置完成!"));
        break;
    case Outcome::CanAdvanceWriteFailed:
        emit reportMessage(QStringLiteral("雷达高级参数设置失败!"));
        break;
    }
}

// ---- Radar information ----------------------------------------------------

void RadarConfigForm::on_pushButtonDescGet_clicked()
{
    radar.readBasicInfo();
}

void RadarConfigForm::on_pushButtonDescSet_clicked()
{
    // The read check goes first and short-circuits, so a refused write reports no invalid field.
    if (radar.refusesUnreadWrite(RadarConfigController::BasicInfoGroup) || !fieldsValid(basicInfoFields))
        return;
    // The two texts are sent as they stand in the line edits.
    radar.writeBasicInfo(w.lineEditDesc->text(), w.lineEditLocationDesc->text());
}

// ---- Port configuration ---------------------------------------------------

PortConfig RadarConfigForm::portConfigFromWidgets() const
{
    // The CAN identifier is not part of PortConfig; the set button passes it to the controller
    // beside it.
    PortConfig config;
    config.uartBaud = selectedIndex(w.comboBoxUartBaudRate);
    config.uartParity = selectedIndex(w.comboBoxUartParity);
    config.rs232Baud = selectedIndex(w.comboBox232BaudRate);
    config.rs232Parity = selectedIndex(w.comboBox232Parity);
    config.rs485Baud = selectedIndex(w.comboBox485BaudRate);
    config.rs485Parity = selectedIndex(w.comboBox485Parity);
    config.canBaud = selectedIndex(w.comboBoxCanBaudRate);
    return config;
}

// Each received code becomes the position in its combo.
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

void RadarConfigForm::on_pushButtonBaudRateGet_clicked()
{
    radar.readPortConfig();
}

void RadarConfigForm::on_pushButtonBaudRateSet_clicked()
{
    // Both the port configuration and the CAN identifier must have been read, since one write
    // sends both.
    if (radar.refusesUnreadWrite(RadarConfigController::PortConfigGroup | RadarConfigController::CanIdGroup) || !fieldsValid(portFields))
        return;
    const PortConfig config = portConfigFromWidgets();
    // The validator has already passed in fieldsValid, so the text is hexadecimal of at most
    // 0x1FFFFFFF.
    radar.writePortConfig(config, w.lineEditCanId->text().toUInt(nullptr, 16));

    // Follow the radar: the serial page takes the rate just written for the
    // serial variant in use and reopens the port once the radar has switched.
    const quint8 rate = link == LinkKind::Rs232 ? config.rs232Baud : link == LinkKind::Rs485 ? config.rs485Baud : config.uartBaud;
    // The rate written for RS232 or RS485 follows a link of that kind, and any other link kind
    // takes the UART rate. The serial page moves to that position now; only the reopening waits
    // for the delay.
    comForm.setBaudIndex(rate);
    portReopenTimer.start(kPortReopenDelayMs);
}

// ---- Detection parameters -------------------------------------------------

DetectionParams RadarConfigForm::detectionParamsFromWidgets() const
{
    // Display mode is tested in the order Double, Low, High: the first checked gives 4, 1 or 0.
    DetectionParams params;
    params.deviceNumber = quint16(w.spinBoxDeviceNo->value());
    params.detectPeriod = quint16(w.spinBoxDetectPeriod->value());
    // With no button checked the radar gets the double display.
    params.displayMode = w.radioButtonDouble->isChecked() ? 4
                       : w.radioButtonLow->isChecked()    ? 1
                       : w.radioButtonHigh->isChecked()   ? 0
                                                          : 4;
    params.canProtocol = selectedIndex(w.comboBoxProtocolNoCan);
    params.comProtocol = selectedIndex(w.comboBoxProtocolNo);
    // Each checked port sets its bit: UART and RS232 checked gives 0x05.
    params.portEnables = quint8((w.checkBoxUART->isChecked() ? 0x01 : 0)
                                | (w.checkBoxRS485->isChecked() ? 0x02 : 0)
                                | (w.checkBoxRS232->isChecked() ? 0x04 : 0));
    return params;
}

void RadarConfigForm::showDetectionParams(const DetectionParams &params)
{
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
    // Each bit sets its box: 0x06 checks RS485 and RS232 and unchecks UART.
    w.checkBoxUART->setChecked(params.portEnables & 0x01);
    w.checkBoxRS485->setChecked(params.portEnables & 0x02);
    w.checkBoxRS232->setChecked(params.portEnables & 0x04);
}

void RadarConfigForm::on_pushButtonDetectParamGet_clicked()
{
    radar.readDetection();
}

void RadarConfigForm::on_pushButtonDetectParamSet_clicked()
{
    if (radar.refusesUnreadWrite(RadarConfigController::DetectionGroup) || !fieldsValid(detectionFields))
        return;
    // The whole frame is built from the widgets at the moment of the press.
    radar.writeDetection(detectionParamsFromWidgets());
}

void RadarConfigForm::on_pushButtonDetectParamAdvance_clicked()
{
    advanceDialog.showNormal();
    advanceDialog.raise();
}

void RadarConfigForm::on_comboBoxProtocolNo_currentTextChanged(const QString &text)
{
    // Later heights on this link are decoded with the protocol named by the combo's text.
    radar.setHeightProtocol(heightProtocolForComText(text));
}

void RadarConfigForm::on_comboBoxProtocolNoCan_currentTextChanged(const QString &text)
{
    radar.setCanHeightProtocol(RadarConfigController::canHeightProtocolForText(text));
}

// ---- Advanced detection parameters ----------------------------------------

void RadarConfigForm::getAdvanceParamSlot()
{
    // Each read slot asks for its part; the reply comes back through showAdvanceParams with the
    // same part.
    radar.readAdvance();
}

void RadarConfigForm::getAdvanceParamSlot1()
{
    radar.readAdvanceFirstHalf();
}

void RadarConfigForm::getAdvanceParamSlot2()
{
    radar.readAdvanceSecondHalf();
}

// One press of the dialog's set button calls all three; the frame's refusal
// is the one reported.
void RadarConfigForm::setAdvanceParamSlot(ADVANCE_PARAM_t param)
{
    if (radar.refusesUnreadWrite(RadarConfigController::AdvanceFirstHalfGroup | RadarConfigController::AdvanceSecondHalfGroup))
        return;
    radar.writeAdvance(param);
}

void RadarConfigForm::setAdvanceParamSlot1(ADVANCE_PARAM_t param)
{
    // The halves check silently, so a missing read is reported once, by the whole-frame slot.
    if (!radar.hasRead(RadarConfigController::AdvanceFirstHalfGroup))
        return;
    radar.writeAdvanceFirstHalf(param);
}

void RadarConfigForm::setAdvanceParamSlot2(ADVANCE_PARAM_t param)
{
    if (!radar.hasRead(RadarConfigController::AdvanceSecondHalfGroup))
        return;
    radar.writeAdvanceSecondHalf(param);
}

// Each part goes to the dialog slot of the same part.
void RadarConfigForm::showAdvanceParams(const ADVANCE_PARAM_t &param, RadarConfigController::AdvancePart part)
{
    switch (part) {
    case RadarConfigController::AdvancePart::All:
        emit showAdvanceParamSignal(param);
        break;
    case RadarConfigController::AdvancePart::FirstHalf:
        emit showAdvanceParamSignal1(param);
        break;
    case RadarConfigController::AdvancePart::SecondHalf:
        emit showAdvanceParamSignal2(param);
        break;
    }
}

// ---- Heights, echo data and recording -------------------------------------

void RadarConfigForm::showHeightOnChannel(double height, int channel)
{
    // sendHeight is connected to showHeight within this object, so showHeight runs before the
    // resets below and still sees this height's validity and device.
    if (channel == 1) {
        emit sendHeight(height);
    } else {
        // With a known device, the plot files the height under it; otherwise it goes to
        // dataReceived2.
        if (emittedDevice)
            heightPlot.dataReceivedFrom(*emittedDevice, height, emittedValidity);
        else
            heightPlot.dataReceived2(height, emittedValidity);
        emit sendHeight2(height);
    }
    // Both are reset, so a height arriving without its own validity or device does not borrow the
    // previous one's.
    emittedValidity.reset();
    emittedDevice.reset();
}

// Called ahead of the height it belongs to: the label shows it at once, and the value waits for
// the height.
void RadarConfigForm::showValidity(quint8 validity, int channel)
{
    heightRepaints.aboutToChange(channel == 1 ? w.labelFinalHeightValid : w.labelFinalHeightValid2);
    showValue(channel == 1 ? w.labelFinalHeightValid : w.labelFinalHeightValid2, QString::number(validity));
    emittedValidity = validity;
}

// Channel 1's label, greying and plot; the value label is recorded for retranslation.
void RadarConfigForm::showHeight(double height)
{
    heightRepaints.aboutToChange(w.labelFinalHeight);
    showValue(w.labelFinalHeight, QString::number(height, 'f', 3) + QLatin1Char('m'));
    liveHeights1->heightShown();
    heightPlot.dataReceived(height, emittedValidity);
    // The height file also gets the validity and, for a server client's height, its device.
    if (w.checkBoxSaveHeight->isChecked())
        recorder.recordHeight(1, height, emittedValidity, emittedDevice);
}

void RadarConfigForm::showHeight2(double height)
{
    heightRepaints.aboutToChange(w.labelFinalHeight2);
    showValue(w.labelFinalHeight2, QString::number(height, 'f', 3) + QLatin1Char('m'));
    liveHeights2->heightShown();
    // Remembered so that this device leaving clears channel 2.
    channel2Device = emittedDevice;
    if (w.checkBoxSaveHeight->isChecked())
        recorder.recordHeight(2, height, emittedValidity, emittedDevice);
}

// Unchecking closes the files, so they can be copied away while the tool runs.
void RadarConfigForm::on_checkBoxSaveHeight_stateChanged(int state)
{
    // Checking starts new height files with the current time; showRecording then lists them.
    if (state == Qt::Checked)
        recorder.startHeights(QTime::currentTime());
    else
        recorder.stopHeights();
    showRecording();
}

void RadarConfigForm::on_checkBoxSaveWave_stateChanged(int state)
{
    if (state == Qt::Checked)
        recorder.startEchoes(QTime::currentTime());
    else
        recorder.stopEchoes();
    showRecording();
}

void RadarConfigForm::showBytesLeft()
{
    // The cast relies on bindWidgets having set a Utf8LimitValidator on this line edit before the
    // label is first shown.
    const auto *limit = static_cast<const Utf8LimitValidator *>(w.lineEditLocationDesc->validator());
    w.labelLocationDescBytes->setText(formText(kBytesLeft).arg(limit->bytesLeft(w.lineEditLocationDesc->text())));
}

// One entry per file being written; a channel-2 file once another radar of
// the TCP server has filled it. A table is named with its text file.
void RadarConfigForm::showRecording()
{
    // Lists the recordings as rich text, followed by a link that opens their folder.
    QStringList files;
    auto add = [&files, this](const QString &name, const QString &suffixes, qint64 lines) {
        // The plural form takes an int, so a line count above int's maximum is shown as that
        // maximum; names are HTML-escaped because the label is rich text.
        const int shownLines = int(qMin<qint64>(lines, std::numeric_limits<int>::max()));
        files << QCoreApplication::translate(metaObject()->className(), kRecordedLines, nullptr, shownLines)
                     .arg(name.toHtmlEscaped() + suffixes);
    };
    for (int channel : {1, 2}) {
        const QString heights = recorder.heightFileName(channel);
        // Channel 1 is listed as soon as its file is named; channel 2 only once it holds lines.
        if (!heights.isEmpty() && (channel == 1 || recorder.heightLineCount(channel) > 0))
            add(heights, QStringLiteral("/.csv"), recorder.heightLineCount(channel));
    }
    for (int channel : {1, 2}) {
        const QString echoes = recorder.echoFileName(channel);
        if (!echoes.isEmpty() && (channel == 1 || recorder.echoLineCount(channel) > 0))
            add(echoes, QString(), recorder.echoLineCount(channel));
    }
    // With nothing recording, the label is hidden and keeps its old text.
    w.labelRecording->setVisible(!files.isEmpty());
    if (files.isEmpty())
        return;
    // The link text is translated, while its target stays "folder"; the activation handler ignores
    // the target.
    w.labelRecording->setText(formText(kRecording).arg(files.join(QStringLiteral("; ")))
                              + QStringLiteral(" <a href=\"folder\">%1</a>").arg(formText(kOpenFolder)));
}

// The recordings are written to the working directory.
void RadarConfigForm::on_labelRecording_linkActivated(const QString &)
{
    // Opens the folder of channel 1's height file, or of its echo file when no height file is
    // named.
    const QString file = recorder.heightFileName(1).isEmpty() ? recorder.echoFileName(1) : recorder.heightFileName(1);
    openFolder(QFileInfo(file).absolutePath());
}

int RadarConfigForm::echoReplyTimeoutMs() const
{
    // A 1033-byte echo reply of 10 bits a byte takes about 1.1 s at 9600 baud;
    // the viewer waits that long and half as much again before asking anew.
    const QSerialPort &port = comForm.serialPort;
    // A closed port or a rate that is not positive gives the default timeout.
    if (!port.isOpen() || port.baudRate() <= 0)
        return PaintWaveDataDialog::DefaultReplyTimeoutMs;
    // With a 1033-byte frame at 9600 baud: 1033 × 10 × 1000 / 9600 = 1076 ms, and 1076 × 3 / 2 =
    // 1614 ms, which is used unless the default is longer.
    const qint64 transferMs = qint64(EchoData::FrameLength) * 10 * 1000 / port.baudRate();
    return qMax(PaintWaveDataDialog::DefaultReplyTimeoutMs, int(transferMs * 3 / 2));
}

void RadarConfigForm::getWaveDataSlot()
{
    // The timeout is set before each request, so it follows the port's current rate.
    waveDataDialog.setReplyTimeout(echoReplyTimeoutMs());
    radar.requestEcho();
}

void RadarConfigForm::showEcho(const QVector<quint16> &samples, const QByteArray &frame, int channel)
{
    // The raw frame is recorded on its channel before the samples go to the viewer.
    if (w.checkBoxSaveWave->isChecked())
        recorder.recordEcho(channel, frame);
    if (channel == 1)
        emit showWaveDataSignal(samples);
    else
        emit showWaveDataSignal2(samples);
}

void RadarConfigForm::on_pushButtonHeightPaint_clicked()
{
    heightPlot.showNormal();
    heightPlot.raise();
}

void RadarConfigForm::on_pushButtonShowWavData_clicked()
{
    waveDataDialog.setReplyTimeout(echoReplyTimeoutMs());
    waveDataDialog.showNormal();
    waveDataDialog.raise();
}

// ---- Firmware update ------------------------------------------------------

void RadarConfigForm::setUserPrompts(UserPrompts *newPrompts)
{
    // Cuts only this form's connections to the old prompts; the new prompts must not be null,
    // since they are connected at once.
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
    update24gView->start();
}

void RadarConfigForm::addUpdateView(FirmwareUpdateView *view)
{
    // Pairs with the 24G view so only one update runs at a time; bindWidgets must have created
    // that view first.
    view->pairWith(*update24gView);
    updateViews.append(view);
}

void RadarConfigForm::handleSelectedFile(const QString &file)
{
    // Every view is offered the file, and each view decides for itself whether to take it.
    for (FirmwareUpdateView *view : qAsConst(updateViews))
        view->takeFile(file);
}

void RadarConfigForm::handleDialogCancel()
{
    for (FirmwareUpdateView *view : qAsConst(updateViews))
        view->takeCancel();
}
