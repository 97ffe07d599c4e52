#include "basedialog.h"
#include "ui_basedialog.h"

#include "checksumrecord.h"
#include "heightdecoders.h"

#include <QDateTime>
#include <QDebug>

namespace {
constexpr int kOnlineTimeoutMs = 2000;
constexpr int kPollIntervalMs = 1000;
constexpr int kAutoReadIntervalMs = 500;

// One writer for all forms, so that one size count decides the roll-over.
std::shared_ptr<RollingFile> checksumRecordFile()
{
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
    : QDialog(parent)
    , comForm(nullptr)
    , netForm(nullptr)
    , canDialog(nullptr)
    , netServerDialog(nullptr)
    , ui(new Ui::BaseDialog)
    , sharedChecksumFile(checksumRecordFile())
    , checksumFile(*sharedChecksumFile)
{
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

    connect(&onlineTimer, &QTimer::timeout, this, [this] { online = false; });
    // A silence re-arms the automatic settings read only on the link kind it
    // happened on: over the network the read runs once per program start.
    connect(&canReplyTimer, &QTimer::timeout, this, [this] {
        canReplied = false;
        if (linkType == 1)
            autoReadPending = true;
    });
    connect(&comReplyTimer, &QTimer::timeout, this, [this] {
        comReplied = false;
        if (linkType == 0)
            autoReadPending = true;
    });

    pollTimer.start(kPollIntervalMs);
    autoReadTimer.start(kAutoReadIntervalMs);

    checksumFile.open();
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
    Q_UNUSED(data)
    markOnline();
}

void BaseDialog::receiveCanFrame(QCanBusFrame frame)
{
    Q_UNUSED(frame)
    markOnline();
}

void BaseDialog::closePlotWindows()
{
}

void BaseDialog::markOnline()
{
    online = true;
    onlineTimer.start(kOnlineTimeoutMs);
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
    checksumFile.append(record.toUtf8());
}
