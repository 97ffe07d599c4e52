/*
 * Builds a device form around a radar controller and four link pages in a stacked widget. Every
 * page's received bytes or frames go to the controller, and the controller's output goes to every
 * page. useLink picks the shown page and the link that the controller and the server bookkeeping
 * follow. Height decoders are wrapped so that any checksum error is written as a record to the log
 * and to a checksum file shared by all living forms.
 */
#include "basedialog.h"
#include "ui_basedialog.h"

#include "checksumrecord.h"
#include "heightdecoders.h"

#include <QDateTime>
#include <QDebug>

namespace {
// One writer for all forms, so that one size count decides the roll-over.
std::shared_ptr<RollingFile> checksumRecordFile()
{
    // Held weakly: the file lives only while some form holds it, and the first form after all are
    // gone makes a new one.
    static std::weak_ptr<RollingFile> shared;
    std::shared_ptr<RollingFile> file = shared.lock();
    if (!file) {
        file = std::make_shared<RollingFile>(QStringLiteral("./checksum.txt"));
        shared = file;
    }
    return file;
}
}

BaseDialog::BaseDialog(QWidget *parent)
    : BaseDialog(new RadarController, parent)
{
}

BaseDialog::BaseDialog(RadarController *radarController, QWidget *parent)
    : PageDialog(parent)
    , comForm(nullptr)
    , netForm(nullptr)
    , canDialog(nullptr)
    , netServerDialog(nullptr)
    , controller(radarController)
    , ui(new Ui::BaseDialog)
    , sharedChecksumFile(checksumRecordFile())
    , checksumFile(*sharedChecksumFile)
{
    // Parented to the dialog, so it is deleted with it.
    controller->setParent(this);
    // The controller polls only while this form is visible.
    controller->setPollCondition([this] { return isVisible(); });
    ui->setupUi(this);
    // Spare height goes below the device form's groups, never into them.
    ui->gridLayout_2->setRowStretch(2, 1);
    // setupUi has to run before this, since it makes the stack that the pages join.
    ui->stackedWidget->insertWidget(0, &comForm);
    ui->stackedWidget->insertWidget(1, &netForm);
    ui->stackedWidget->insertWidget(2, &canDialog);
    ui->stackedWidget->insertWidget(3, &netServerDialog);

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
    // Controller output is re-emitted as this form's sendData, so it reaches all four pages.
    connect(controller, &RadarController::sendBytes, this, &BaseDialog::sendData);
    connect(controller, &RadarController::sendCanFrame, this, &BaseDialog::sendCanFrame);
    connect(&comForm, &ComForm::linkLost, controller, &RadarController::linkLost);
    connect(&netForm, &NetForm::linkLost, controller, &RadarController::linkLost);
    connect(&canDialog, &CanDialog::linkLost, controller, &RadarController::linkLost);
    // Starts on whichever device the server page currently marks.
    controller->serverClient = NetServerDialog::currentDevice();
    connect(&netServerDialog, &NetServerDialog::currentDeviceChanged, this, &BaseDialog::followCurrentDevice);
    connect(&netServerDialog, &NetServerDialog::deviceDeparted, this, [this](int device) {
        // On another link the form shows another radar, which did not leave.
        if (link == LinkKind::TcpServer && device == controller->serverClient)
            controller->serverClientLeft();
    });
    // What the controller decodes from each radar on the server goes into the page's roster.
    ServerRoster &roster = netServerDialog.roster;
    connect(controller, &RadarController::clientHeightReceived, &roster,
            [&roster](int device, double height, int validity) {
                // A negative validity means none and is recorded as an empty optional.
                roster.recordHeight(device, height, validity < 0 ? std::nullopt : std::optional<int>(validity));
            });
    connect(controller, &RadarController::clientChecksumError, &roster, &ServerRoster::recordChecksumError);

    checksumFile.open();
}

BaseDialog::~BaseDialog()
{
    delete ui;
}

void BaseDialog::showComPage()
{
    showLinkPage(&comForm);
}

void BaseDialog::showNetPage()
{
    showLinkPage(&netForm);
}

void BaseDialog::showCanPage()
{
    showLinkPage(&canDialog);
}

void BaseDialog::showNetServerPage()
{
    showLinkPage(&netServerDialog);
}

void BaseDialog::useLink(LinkKind kind)
{
    // The three serial kinds share the one serial page.
    switch (kind) {
    case LinkKind::Uart:
    case LinkKind::Rs232:
    case LinkKind::Rs485: showComPage(); break;
    case LinkKind::TcpClient: showNetPage(); break;
    case LinkKind::Can: showCanPage(); break;
    case LinkKind::TcpServer: showNetServerPage(); break;
    }
    link = kind;
    // The controller keeps its own copy of the link kind, updated together with the form's.
    controller->linkType = kind;
}

bool BaseDialog::isLinkOpen() const
{
    switch (link) {
    case LinkKind::Uart:
    case LinkKind::Rs232:
    case LinkKind::Rs485: return comForm.isLinkOpen();
    case LinkKind::TcpClient: return netForm.isLinkOpen();
    case LinkKind::Can: return canDialog.isLinkOpen();
    case LinkKind::TcpServer: return netServerDialog.isLinkOpen();
    }
    // Reached only for a value outside the listed kinds.
    return false;
}

void BaseDialog::showLinkPage(QWidget *page)
{
    // A stack is as tall as its tallest page; let only the shown page count,
    // so the one-row serial page does not sit in the server page's three rows.
    for (int index = 0; index < ui->stackedWidget->count(); ++index) {
        QWidget *widget = ui->stackedWidget->widget(index);
        const auto policy = widget == page ? QSizePolicy::Preferred : QSizePolicy::Ignored;
        // Ignored makes a hidden page's size hint count for nothing in the stack's layout.
        widget->setSizePolicy(policy, policy);
    }
    ui->stackedWidget->setCurrentWidget(page);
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
    // Device forms override this; the base only forwards the bytes to the controller.
    controller->receiveBytes(data);
}

void BaseDialog::receiveCanFrame(QCanBusFrame frame)
{
    controller->receiveCanFrame(frame);
}

// The base has no plot windows, so there is nothing to close.
void BaseDialog::closePlotWindows()
{
}

void BaseDialog::followCurrentDevice(int device)
{
    // A page that does not listen has no radar behind the new digit yet, and
    // a form on another link shows another radar: it keeps what it shows.
    if (link == LinkKind::TcpServer && netServerDialog.isLinkOpen())
        controller->switchServerClient(device);
    else
        controller->serverClient = device;
}

int BaseDialog::decodeKlv(QByteArray &buffer, double *height, quint8 *valid)
{
    // The decoder fills the record, which is written only when the result is a checksum error.
    ChecksumRecord record;
    return recordChecksumError(decodeKlvHeight(buffer, height, valid, &record), record);
}

int BaseDialog::decode48(QByteArray &buffer, double *height)
{
    // This protocol's decoder takes no record, so nothing is logged for it.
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
    // Only HeightChecksumError writes a record; every result is returned unchanged.
    if (result == HeightChecksumError)
        logChecksumError(record.tag, record.checksum, record.checksumActual, record.frame);
    return result;
}

void BaseDialog::logChecksumError(QString tag, uint checksum, uint checksumActual, QByteArray frame)
{
    // The record is stamped with the current local time, sent to the debug log and appended to the
    // file as UTF-8.
    const QString record = checksumRecordText(QDateTime::currentDateTime(), tag, checksum, checksumActual, frame);
    qDebug() << record;
    checksumFile.append(record.toUtf8());
}
