#ifndef ADVANCEDETECTPARAMDIALOG_H
#define ADVANCEDETECTPARAMDIALOG_H

#include "fieldcheck.h"
#include "initialvalues.h"
#include "radarpayloads.h"

#include <QDialog>

namespace Ui {
class AdvanceDetectParamDialog;
}

// Editor of the advanced detection parameters. It only edits and signals: the
// device form that owns it sends the requests, feeds the replies back and
// reports a write refused because a field holds no value the radar takes.
class AdvanceDetectParamDialog : public QDialog
{
    Q_OBJECT

public:
    explicit AdvanceDetectParamDialog(QWidget *parent = nullptr);
    ~AdvanceDetectParamDialog() override;

    void retranslate();
    // Shows no radar's values: every box as before the first read.
    void clearValues();

signals:
    void getAdvParam();
    void getAdvParam1();
    void getAdvParam2();
    void setAdvParam(ADVANCE_PARAM_t param);
    void setAdvParam1(ADVANCE_PARAM_t param);
    void setAdvParam2(ADVANCE_PARAM_t param);
    // Set was pressed with a field outside its range or empty; nothing was
    // signalled for the radar.
    void invalidParameter(const QString &fieldName);

public slots:
    void showAdvanceParamSlot(ADVANCE_PARAM_t param);
    // First CAN half: detection gate, break gate, pulse width.
    void showAdvanceParamSlot1(ADVANCE_PARAM_t param);
    // Second CAN half: minimum and maximum speed, gain adjustment.
    void showAdvanceParamSlot2(ADVANCE_PARAM_t param);

    // Public because the form's automatic settings read presses it too.
    void on_pushButtonGet_clicked();
    void on_pushButtonSet_clicked();

private:
    Ui::AdvanceDetectParamDialog *ui;
    FieldGroup fields;
    InitialValues initialValues;
};

#endif // ADVANCEDETECTPARAMDIALOG_H
