#include "basedialog.h"
#include "ui_basedialog.h"

#include "checksumrecord.h"
#include "heightdecoders.h"

#include <QDateTime>
#include <QDebug>

BaseDialog::BaseDialog(QWidget *parent)
    : BaseDialog(new RadarController, parent)
{
}

BaseDialog::BaseDialog(RadarController *radarController, QWidget *parent)
    : QDialog(parent)
    , comForm(nullptr)
    , netForm(nullptr)
    , canDialog(nullptr)
    , netServerDialog(nullptr)
    , controller(radarController)
    , ui(new Ui::BaseDialog)
{
    controller->setParent(this);
    controller->setPollCondition([this] { return isVisible(); });
    ui->setupUi(this);
    // Spare height goes below the device form's groups, never into them.
    ui->gridLayout_2->setRowStretch(2, 1);
    ui->stackedWidget->insertWidget(ComPage, &comForm);
    ui->stackedWidget->insertWidget(NetPage, &netForm);
    ui->stackedWidget->insertWidget(CanPage, &canDialog);
    ui->stackedWidget->insertWidget(NetServerPage, &netServerDialog);

    // The receive operations are virtual: connecting the member-function
    // pointers makes the device form's override the one that runs.
    connect(&comForm, &ComForm::sendData, this, &BaseDialog::receiveData);
    connect(this, &BaseDialog::sendData, &comForm, &ComForm::comWrite);
    connect(&netForm, &NetForm::sendData, this, &BaseDialog::receiveData);
    connect(this, &BaseDialog::sendData, &netForm, &NetForm::tcpWrite);
    connect(&netServerDialog, &NetServerDialog::sendData, this, &BaseDialog::receiveData);
    connect(this, &BaseDialog::sendData, &netServerDialog, &NetServerDialog::tcpWrite);
    connect(&canDialog, &CanDialog::sendFrame, this, &BaseDialog::receiveCanFrame);
    connect(this, &BaseDialog::sendCanFrame, &canDialog, &CanDialog::writeFrame);
    connect(controller, &RadarController::sendBytes, this, &BaseDialog::sendData);
    connect(controller, &RadarController::sendCanFrame, this, &BaseDialog::sendCanFrame);

    checksumFile.setFileName(QStringLiteral("./checksum.txt"));
    checksumFile.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text);
}

BaseDialog::~BaseDialog()
{
    delete ui;
}

void BaseDialog::showComPage()
{
    showLinkPage(ComPage);
}

void BaseDialog::showNetPage()
{
    showLinkPage(NetPage);
}

void BaseDialog::showCanPage()
{
    showLinkPage(CanPage);
}

void BaseDialog::showNetServerPage()
{
    showLinkPage(NetServerPage);
}

void BaseDialog::showLinkPage(LinkPage page)
{
    // A stack is as tall as its tallest page; let only the shown page count,
    // so the one-row serial page does not sit in the server page's three rows.
    for (int index = 0; index < ui->stackedWidget->count(); ++index) {
        const auto policy = index == page ? QSizePolicy::Preferred : QSizePolicy::Ignored;
        ui->stackedWidget->widget(index)->setSizePolicy(policy, policy);
    }
    ui->stackedWidget->setCurrentIndex(page);
}

void BaseDialog::retranslate()
{
    comForm.retranslateUi();
    netForm.retranslateUi();
    canDialog.retranslateUi();
    netServerDialog.retranslateUi();
    ui->retranslateUi(this);
}

void BaseDialog::receiveData(QByteArray data)
{
    controller->receiveBytes(data);
}

void BaseDialog::receiveCanFrame(QCanBusFrame frame)
{
    controller->receiveCanFrame(frame);
}

void BaseDialog::closePlotWindows()
{
}

int BaseDialog::decodeKlv(QByteArray &buffer, double *height, quint8 *valid)
{
    ChecksumRecord record;
    return recordChecksumError(decodeKlvHeight(buffer, height, valid, &record), record);
}

int BaseDialog::decode48(QByteArray &buffer, double *height)
{
    return decode48Height(buffer, height);
}

int BaseDialog::decodeNra24(QByteArray &buffer, double *height)
{
    ChecksumRecord record;
    return recordChecksumError(decodeNra24Height(buffer, height, &record), record);
}

int BaseDialog::decodeTf03(QByteArray &buffer, double *height)
{
    ChecksumRecord record;
    return recordChecksumError(decodeTf03Height(buffer, height, &record), record);
}

int BaseDialog::recordChecksumError(int result, const ChecksumRecord &record)
{
    if (result == HeightChecksumError)
        logChecksumError(record.tag, record.checksum, record.checksumActual, record.frame);
    return result;
}

void BaseDialog::logChecksumError(QString tag, uint checksum, uint checksumActual, QByteArray frame)
{
    const QString record = checksumRecordText(QDateTime::currentDateTime(), tag, checksum, checksumActual, frame);
    qDebug() << record;
    checksumFile.write(record.toUtf8());
    checksumFile.flush();
}
