#include "model2form.h"
#include "ui_model2form.h"

#include "baudlists.h"

Model2Form::Model2Form(QWidget *parent)
    : RadarConfigForm(new RadarConfigController, parent)
    , ui(new Ui::Model2Form)
{
    // The base's form description already named this dialog; setupUi keeps a
    // name that is set.
    setObjectName(QStringLiteral("Model2Form"));
    ui->setupUi(this);
    RadarConfigWidgets widgets = RadarConfigWidgets::from(*ui);
    widgets.progressBar = ui->progressBar;
    bindWidgets(widgets);

    addGroup(ui->groupBaseInfo);
    addGroup(ui->groupBaudRate);
    addGroup(ui->groupBoxDetectParam);
    addGroup(ui->groupBoxCarSpeedEvent);
    addGroup(ui->groupBoxUpdate);

    // The 24G list: a position in it is also the radar's baud-rate code.
    comForm.setBaudList(baudList24G());
    comForm.restoreSettings();
    comForm.setSearchFamily(RadarFamily::Radar24g);

    ui->pushButtonDebug->hide();
    ui->labelModelTitle->hide();
    ui->labelModel->hide();
    ui->labelDescTitle->hide();
    ui->lineEditDesc->hide();
}

Model2Form::~Model2Form()
{
    delete ui;
}

void Model2Form::on_pushButtonUpdate_clicked()
{
    startFirmwareUpdate();
}

void Model2Form::retranslate()
{
    RadarConfigForm::retranslate();
    ui->retranslateUi(this);
    restoreShownValues();
}
