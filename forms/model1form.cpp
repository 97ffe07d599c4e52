/*
 * Binds the 1000M radar controller to the form's widgets: buttons become controller requests, and
 * controller signals fill labels and fields. Heights go to the labels, the plot window and
 * sendHeight, and the update button hands over to a FirmwareUpdateView that asks through the
 * current prompts. Texts the radar put into labels are kept in shownValues so a language change
 * can write them back. Placeholders and the remembered initial widget values give the form its
 * empty state when the radar changes or the link drops.
 */
#include "model1form.h"
#include "ui_basedialog.h"
#include "ui_model1form.h"

#include "baudlists.h"
#include "firmwareupdateview.h"
#include "userprompts.h"

#include <QCoreApplication>

using namespace QvPayloads;
using Outcome = Radar1000mController::Outcome;

namespace {

// Indexed by the radar's output type; QT_TRANSLATE_NOOP only marks the texts, and tr() translates
// them in the Model1Form context where they are shown.
const char *const kOutputTypes[] = {
    QT_TRANSLATE_NOOP("Model1Form", "0 - 无"),
    QT_TRANSLATE_NOOP("Model1Form", "1 - 目标"),
    QT_TRANSLATE_NOOP("Model1Form", "2 - 点迹"),
    QT_TRANSLATE_NOOP("Model1Form", "3 - 模拟"),
};
const char *const kAntennaScanOn = QT_TRANSLATE_NOOP("Model1Form", "1 - 天线扫描开启");
const char *const kAntennaScanOff = QT_TRANSLATE_NOOP("Model1Form", "0 - 天线扫描关闭");
const char *const kDone = QT_TRANSLATE_NOOP("Model1Form", "完成(%1)!");
const char *const kError = QT_TRANSLATE_NOOP("Model1Form", "错误(%1)!");
const char *const kChecksumError = QT_TRANSLATE_NOOP("Model1Form", "校验和错误(%1)!");
const char *const kInvalidParameter = QT_TRANSLATE_NOOP("Model1Form", "参数无效: %1!");
const char *const kReadFirst = QT_TRANSLATE_NOOP("Model1Form", "请先读取参数!");
const char *const kNothingRead = QT_TRANSLATE_NOOP("Model1Form", "空");

// Three decimals and a metre sign: 12.3456 becomes "12.346m".
QString heightText(double height)
{
    return QString::number(height, 'f', 3) + QLatin1Char('m');
}

} // namespace

// The controller is created here and handed to the base; radar is that same object seen as its
// concrete type.
Model1Form::Model1Form(QWidget *parent)
    : BaseDialog(new Radar1000mController, parent)
    , radar(static_cast<Radar1000mController &>(*controller))
    , ui(new Ui::Model1Form)
{
    // The base's form description already named this dialog; setupUi keeps a
    // name that is set.
    setObjectName(QStringLiteral("Model1Form"));
    ui->setupUi(this);
    // The form's own groups are moved into the base dialog's vertical layout, in this order.
    for (QWidget *group : {ui->groupBoxInfo, ui->groupBoxConfig, ui->groupBoxHeight, ui->groupBoxUpdate})
        BaseDialog::ui->verticalLayout->addWidget(group);
    // Each FieldCheck pairs an input with the labels that name it when fieldsValid reports it.
    detectionFields = {new FieldCheck(ui->comboBoxProtoNum, {ui->label_2}),
                       new FieldCheck(ui->spinBoxPeriod, {ui->label_3})};
    portFields = {new FieldCheck(ui->comboBoxBaudRate, {ui->label}), new FieldCheck(ui->spinBoxDeviceNo, {ui->label_11})};
    // The view reaches the prompts through a function, so it always uses the prompts
    // setUserPrompts installed last; it is created first because setUserPrompts connects the
    // chooser's answers to it.
    updateView = new FirmwareUpdateView(radar.update, FirmwareUpdateView::Family::Radar1000m, *this, *ui->progressBar,
                                        [this]() -> UserPrompts & { return *prompts; });
    setUserPrompts(new DialogPrompts(this));

    // Parented to the form, so it lives as long as the form.
    liveHeights = new LiveHeightLabels(ui->labelFinalHeight, ui->labelFinalHeightValid, this);
    // The protocol number stays: it is how the form decodes the link's heights,
    // and a detection read brings the radar's own.
    settingsValues.remember({ui->spinBoxPeriod, ui->comboBoxBaudRate, ui->spinBoxDeviceNo});
    // A new radar wipes all its values; a dropped link clears only the heights.
    connect(&radar, &RadarController::radarChanged, this, &Model1Form::clearRadarValues);
    connect(&radar, &RadarController::linkDropped, this, &Model1Form::clearHeights);
    connect(&radar, &RadarController::writeNeedsRead, this, [this] { emit reportMessage(tr(kReadFirst)); });
    heightPlot.setRoster(&netServerDialog.roster);

    connect(&radar, &Radar1000mController::radarInfoReceived, this, &Model1Form::showRadarInfo);
    connect(&radar, &Radar1000mController::detectionSettingsReceived, this, &Model1Form::showDetectionSettings);
    connect(&radar, &Radar1000mController::portSettingsReceived, this, &Model1Form::showPortSettings);
    connect(&radar, &Radar1000mController::heightReceived, this, &Model1Form::showHeight);
    // The validity arrives ahead of its height and is kept for showHeight, which passes it to the
    // plot and then drops it.
    connect(&radar, &Radar1000mController::heightValidityReceived, this,
            [this](quint8 validity) {
                heightRepaints.aboutToChange(ui->labelFinalHeightValid);
                showValue(ui->labelFinalHeightValid, QString::number(validity));
                heightValidity = validity;
            });
    connect(&radar, &Radar1000mController::outcome, this, &Model1Form::showOutcome);
    connect(&radar, &Radar1000mController::checksumErrorRecorded, this, [this](const ChecksumRecord &record) {
        logChecksumError(record.tag, record.checksum, record.checksumActual, record.frame);
    });

    // Only the port read button is shown here; the info read slot stays callable.
    ui->pushButtonBaudGet->show();
    ui->pushButtonGetInfo->hide();
    // The change slot runs only on a change, so the controller is told the combo's starting
    // protocol here.
    radar.setProtocolNumber(ui->comboBoxProtoNum->currentIndex());

    // The 1000M baud list is set before the saved serial settings are restored and the radar
    // search is limited to the 1000M family.
    comForm.setBaudList(baudList1000M());
    comForm.restoreSettings();
    comForm.setSearchFamily(RadarFamily::Radar1000m);
}

Model1Form::~Model1Form()
{
    delete ui;
}

void Model1Form::closePlotWindows()
{
    heightPlot.close();
}

// Only the connections to the update view are cut. The new prompts must not be null, since they
// are connected at once.
void Model1Form::setUserPrompts(UserPrompts *newPrompts)
{
    if (prompts) {
        disconnect(prompts, nullptr, updateView, nullptr);
        if (prompts->parent() == this)
            delete prompts;
    }
    prompts = newPrompts;
    connect(prompts, &UserPrompts::fileChosen, updateView, &FirmwareUpdateView::takeFile);
    connect(prompts, &UserPrompts::fileChoiceCancelled, updateView, &FirmwareUpdateView::takeCancel);
}

// Translates the base, the plot and this form, then writes back the radar values that
// retranslateUi replaced with the form file's texts.
void Model1Form::retranslate()
{
    BaseDialog::retranslate();
    heightPlot.retranslate();
    ui->retranslateUi(this);
    // The form's texts reset every value label to its placeholder.
    for (auto shown = shownValues.cbegin(); shown != shownValues.cend(); ++shown)
        shown.key()->setText(shown.value());
}

// Recording the text lets retranslate put it back; showPlaceholder removes the entry again.
void Model1Form::showValue(QLabel *label, const QString &text)
{
    label->setText(text);
    shownValues.insert(label, text);
}

// ---- Requests -------------------------------------------------------------

void Model1Form::on_pushButtonGetInfo_clicked()
{
    radar.readRadarInfo();
}

void Model1Form::on_pushButtonDetectGet_clicked()
{
    radar.readDetection();
}

// Only the first unacceptable field is reported, by the name its FieldCheck builds from its
// labels.
bool Model1Form::fieldsValid(const FieldGroup &group)
{
    const FieldCheck *invalid = FieldCheck::firstUnacceptable(group);
    if (invalid)
        emit reportMessage(tr(kInvalidParameter).arg(invalid->name()));
    return !invalid;
}

void Model1Form::on_pushButtonDetectSet_clicked()
{
    // The unread check goes first and short-circuits, so a write refused for lack of a read never
    // also reports an invalid field.
    if (radar.refusesUnreadWrite(Radar1000mController::DetectionGroup) || !fieldsValid(detectionFields))
        return;
    // The combo position is sent as the protocol number; both values go out as single bytes.
    radar.writeDetection(quint8(ui->comboBoxProtoNum->currentIndex()), quint8(ui->spinBoxPeriod->value()));
}

void Model1Form::on_pushButtonBaudGet_clicked()
{
    radar.readPortSettings();
}

void Model1Form::on_pushButtonBaudSet_clicked()
{
    if (radar.refusesUnreadWrite(Radar1000mController::PortSettingsGroup) || !fieldsValid(portFields))
        return;
    // The baud combo's position is sent as the radar's baud code, and the device number as one
    // byte.
    radar.writePortSettings(quint8(ui->comboBoxBaudRate->currentIndex()), quint8(ui->spinBoxDeviceNo->value()));
}

void Model1Form::on_pushButtonHeightPaint_clicked()
{
    // showNormal also brings a minimized plot back before it is raised.
    heightPlot.showNormal();
    heightPlot.raise();
}

void Model1Form::on_comboBoxProtoNum_currentIndexChanged(int index)
{
    // The controller decodes the link's heights with this protocol from now on.
    radar.setProtocolNumber(index);
}

// ---- Replies --------------------------------------------------------------

void Model1Form::showRadarInfo(const RadarInfo &info)
{
    // A model or output type the info cannot name leaves its label as it was.
    if (const std::optional<QString> model = info.modelText())
        showValue(ui->labelModel, *model);
    showValue(ui->labelVersion, info.versionText());
    if (const std::optional<int> type = info.outputTypeIndex())
        showValue(ui->labelOutputType, tr(kOutputTypes[*type]));
    showValue(ui->labelStatus, tr(info.antennaScanOn ? kAntennaScanOn : kAntennaScanOff));
    showValue(ui->labelPeriod, info.periodText());
    showValue(ui->labelOutputRate, info.outputRateText());
}

void Model1Form::showDetectionSettings(const DetectionSettings &settings)
{
    // A number the list does not hold leaves the choice as it is.
    if (settings.protocolNumber < ui->comboBoxProtoNum->count())
        ui->comboBoxProtoNum->setCurrentIndex(settings.protocolNumber);
    // setValue clamps the value to the spin box's range.
    ui->spinBoxPeriod->setValue(settings.detectPeriod);
}

void Model1Form::showPortSettings(const PortSettings &settings)
{
    if (settings.baudIndex < ui->comboBoxBaudRate->count())
        ui->comboBoxBaudRate->setCurrentIndex(settings.baudIndex);
    ui->spinBoxDeviceNo->setValue(settings.deviceNumber);
}

// aboutToChange comes before the new text for the repaint pacer. The validity taken from the
// validity signal goes to the plot with this height and is then dropped, so a next height without
// one is plotted with none.
void Model1Form::showHeight(double height)
{
    heightRepaints.aboutToChange(ui->labelFinalHeight);
    showValue(ui->labelFinalHeight, heightText(height));
    liveHeights->heightShown();
    heightPlot.dataReceived(height, heightValidity);
    heightValidity.reset();
    emit sendHeight(height);
}

void Model1Form::showPlaceholder(QLabel *label)
{
    // The placeholder is translated now; removing the label from shownValues means a later
    // retranslate leaves it to the form's own text.
    label->setText(tr(kNothingRead));
    shownValues.remove(label);
}

void Model1Form::clearHeights()
{
    showPlaceholder(ui->labelFinalHeight);
    showPlaceholder(ui->labelFinalHeightValid);
    // Also stops the stale check and takes the grey off both labels.
    liveHeights->cleared();
}

void Model1Form::clearRadarValues()
{
    // Settings widgets go back to their remembered first values, and the value labels go back to
    // the placeholder.
    settingsValues.restore();
    for (QLabel *label : {ui->labelModel, ui->labelVersion, ui->labelOutputType, ui->labelStatus, ui->labelPeriod,
                          ui->labelOutputRate})
        showPlaceholder(label);
}

void Model1Form::showOutcome(Outcome outcome, const QString &argument)
{
    // Finished reads and acknowledged writes share the done text; argument fills %1 in each text.
    switch (outcome) {
    case Outcome::DetectionReadFinished:
    case Outcome::DetectionWritten:
        emit reportMessage(tr(kDone).arg(argument));
        break;
    case Outcome::DetectionWriteRefused:
        emit reportMessage(tr(kError).arg(argument));
        break;
    case Outcome::ChecksumError:
        emit reportMessage(tr(kChecksumError).arg(argument));
        break;
    }
}

// ---- Firmware update ------------------------------------------------------

void Model1Form::on_pushButtonUpdate_clicked()
{
    // The view does the refusals, confirmation, file choice and run itself.
    updateView->start();
}
