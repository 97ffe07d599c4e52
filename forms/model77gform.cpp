#include "model77gform.h"
#include "ui_model77gform.h"

#include "baudlists.h"
#include "firmwareupdateview.h"

Model77gForm::Model77gForm(QWidget *parent)
    : RadarConfigForm(new Radar77gController, parent)
    , radar77g(static_cast<Radar77gController &>(radar))
    , ui(new Ui::Model77gForm)
{
    // The base's form description already named this dialog; setupUi keeps a
    // name that is set.
    setObjectName(QStringLiteral("Model77gForm"));
    ui->setupUi(this);
    RadarConfigWidgets widgets = RadarConfigWidgets::from(*ui);
    // The 24G update of a radar in its boot loader still moves a bar, hidden
    // with its group.
    widgets.progressBar = ui->progressBar24G;
    bindWidgets(widgets);

    addGroup(ui->groupBaseInfo);
    addGroup(ui->groupBaudRate);
    addGroup(ui->groupBoxDetectParam);
    addGroup(ui->groupBoxCarSpeedEvent);
    addGroup(ui->groupBoxUpdate24G);
    addGroup(ui->groupBoxUpdate);

    updateView = new FirmwareUpdateView(radar77g.qvUpdate, FirmwareUpdateView::Family::Radar1000m, *this,
                                        *ui->progressBar, [this]() -> UserPrompts & { return userPrompts(); });
    addUpdateView(updateView);

    comForm.setBaudList(baudList1000M());
    comForm.restoreSettings();
    comForm.setSearchFamily(RadarFamily::Radar77g);

    ui->pushButtonDebug->hide();
    ui->labelModelTitle->hide();
    ui->labelModel->hide();
    ui->labelDescTitle->hide();
    ui->lineEditDesc->hide();
    // Only the UART and CAN ports are shown; the RS232 and RS485 values and the
    // port enables are still written as the boxes hold them.
    for (QWidget *hidden : std::initializer_list<QWidget *>{
             ui->label232, ui->label232BaudRate, ui->comboBox232BaudRate, ui->label232Parity, ui->comboBox232Parity,
             ui->label485, ui->label485BaudRate, ui->comboBox485BaudRate, ui->label485Parity, ui->comboBox485Parity,
             ui->labelComEnable, ui->checkBoxUART, ui->checkBoxRS232, ui->checkBoxRS485, ui->groupBoxUpdate24G})
        hidden->hide();
}

Model77gForm::~Model77gForm()
{
    delete ui;
}

void Model77gForm::on_pushButtonUpdate24G_clicked()
{
    startFirmwareUpdate();
}

void Model77gForm::on_pushButtonUpdate_clicked()
{
    updateView->start();
}

void Model77gForm::retranslate()
{
    RadarConfigForm::retranslate();
    ui->retranslateUi(this);
    restoreShownValues();
}
