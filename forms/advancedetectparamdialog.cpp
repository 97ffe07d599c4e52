/*
 * Fills the six spin boxes from radar replies and, on Set, packs them back into one
 * ADVANCE_PARAM_t, refusing the write while any field fails its check. The constructor builds the
 * field checks and records the boxes' starting values, which clearValues later restores. Reads and
 * writes each go out as three signals in a row with the same payload, and the owner decides what
 * each one does.
 */
#include "advancedetectparamdialog.h"
#include "ui_advancedetectparamdialog.h"

AdvanceDetectParamDialog::AdvanceDetectParamDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::AdvanceDetectParamDialog)
{
    ui->setupUi(this);
    // The order of this list decides which field a refused write names, because firstUnacceptable
    // returns the first failing check in list order; an empty break gate is named before a bad
    // minimum speed.
    fields = {new FieldCheck(ui->spinBoxDetectGate, {ui->labelDetectGate}),
              new FieldCheck(ui->spinBoxBreakGate, {ui->labelBreakGate}),
              new FieldCheck(ui->spinBoxPulseWidth, {ui->labelPulseWidth}),
              new FieldCheck(ui->spinBoxAdjust, {ui->labelAdjust}),
              new FieldCheck(ui->spinBoxSpeedMin, {ui->labelSpeedMin}),
              new FieldCheck(ui->spinBoxSpeedMax, {ui->labelSpeedMax})};
    // This runs after setupUi has set the boxes up and before any radar reply has reached them, so
    // clearValues hands back this state.
    initialValues.remember({ui->spinBoxDetectGate, ui->spinBoxBreakGate, ui->spinBoxPulseWidth, ui->spinBoxSpeedMin,
                            ui->spinBoxSpeedMax, ui->spinBoxAdjust});
}

AdvanceDetectParamDialog::~AdvanceDetectParamDialog()
{
    delete ui;
}

void AdvanceDetectParamDialog::retranslate()
{
    ui->retranslateUi(this);
}

void AdvanceDetectParamDialog::clearValues()
{
    initialValues.restore();
}

// This fills both halves in one call, for a reply that carries the whole set.
void AdvanceDetectParamDialog::showAdvanceParamSlot(ADVANCE_PARAM_t param)
{
    showAdvanceParamSlot1(param);
    showAdvanceParamSlot2(param);
}

void AdvanceDetectParamDialog::showAdvanceParamSlot1(ADVANCE_PARAM_t param)
{
    ui->spinBoxDetectGate->setValue(param.detectGate);
    ui->spinBoxBreakGate->setValue(param.breakGate);
    ui->spinBoxPulseWidth->setValue(param.pulseWidth);
}

void AdvanceDetectParamDialog::showAdvanceParamSlot2(ADVANCE_PARAM_t param)
{
    ui->spinBoxSpeedMin->setValue(param.speedMin);
    ui->spinBoxSpeedMax->setValue(param.speedMax);
    ui->spinBoxAdjust->setValue(param.adjust);
}

void AdvanceDetectParamDialog::on_pushButtonGet_clicked()
{
    emit getAdvParam();
    emit getAdvParam1();
    emit getAdvParam2();
}

void AdvanceDetectParamDialog::on_pushButtonSet_clicked()
{
    // The check runs before any box is read, so empty or out-of-range text is never packed and
    // sent. The owner reports the field by its label text.
    if (const FieldCheck *invalid = FieldCheck::firstUnacceptable(fields)) {
        emit invalidParameter(invalid->name());
        return;
    }
    ADVANCE_PARAM_t param;
    // Each box value is narrowed to quint16 for the payload.
    param.detectGate = quint16(ui->spinBoxDetectGate->value());
    param.breakGate = quint16(ui->spinBoxBreakGate->value());
    param.pulseWidth = quint16(ui->spinBoxPulseWidth->value());
    param.speedMin = quint16(ui->spinBoxSpeedMin->value());
    param.speedMax = quint16(ui->spinBoxSpeedMax->value());
    param.adjust = quint16(ui->spinBoxAdjust->value());
    // All three set signals carry the same param, in the same order as the three get signals.
    emit setAdvParam(param);
    emit setAdvParam1(param);
    emit setAdvParam2(param);
}
