#include "mainwindow.h"
#include "ui_mainwindow.h"
#include "ui_netform.h"
#include "ui_netserverdialog.h"

#include "logmessagehandler.h"
#include "windowrules.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDebug>
#include <QLibraryInfo>
#include <QScreen>
#include <QScrollBar>
#include <QSerialPort>
#include <QSettings>

namespace {
constexpr int kStatusRefreshMs = 1000;
constexpr int kReportShowMs = 5000;
const QString kTranslationResource = QStringLiteral(":/Velmoro_en_001.qm");
// Debian's qttranslations5-l10n puts it into Qt's translations folder.
const QString kQtChineseTranslation = QStringLiteral("qtbase_zh_CN");
// The last model and link the user chose from the menus, by action object name.
const QString kSettingLastModel = QStringLiteral("LastModel");
const QString kSettingLastLink = QStringLiteral("LastLink");
}

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
    , ui(new Ui::MainWindow)
{
    // The translation lives in the static library; pull its resource in.
    Q_INIT_RESOURCE(translations);
    ui->setupUi(this);

    modelGroup = new QActionGroup(this);
    linkGroup = new QActionGroup(this);
    languageGroup = new QActionGroup(this);
    for (QActionGroup *group : { modelGroup, linkGroup, languageGroup })
        group->setExclusive(true);
    for (QAction *action : { ui->action1000M, ui->action1000M_77G, ui->action800M_77G, ui->action500M_24G,
                             ui->action300M_24G, ui->action200M_24G, ui->action100M_24G })
        modelGroup->addAction(action);
    for (QAction *action : { ui->actionUART, ui->actionRS232, ui->actionRS485, ui->actionCAN, ui->actionNet,
                             ui->actionNetServer })
        linkGroup->addAction(action);
    languageGroup->addAction(ui->actionCN);
    languageGroup->addAction(ui->actionEN);

    // Inserting before the current page keeps the empty page on screen until
    // the user picks a device family.
    ui->stackedWidget->insertWidget(0, &model1Form);
    ui->stackedWidget->insertWidget(1, &model77gForm);
    ui->stackedWidget->insertWidget(2, &model2Form);
    for (QLabel *label : { &labelTime, &labelOnline, &labelDevice, &labelReport })
        ui->statusbar->addWidget(label);
    for (QLabel *label : { &labelCom, &labelCan, &labelNetServer })
        ui->statusbar->addPermanentWidget(label);

    // toggled also fires for the entry an exclusive group unchecks; the
    // chosen entry's slot runs last, so its state is the one that stays.
    connect(ui->action1000M, &QAction::toggled, this, &MainWindow::toModel1Form);
    connect(ui->action1000M_77G, &QAction::toggled, this, &MainWindow::toModel77gForm);
    connect(ui->action800M_77G, &QAction::toggled, this, &MainWindow::toModel77gForm);
    connect(ui->action500M_24G, &QAction::toggled, this, &MainWindow::toModel24gForm);
    connect(ui->action300M_24G, &QAction::toggled, this, &MainWindow::toModel24gForm);
    connect(ui->action200M_24G, &QAction::toggled, this, &MainWindow::toModel24gForm);
    connect(ui->action100M_24G, &QAction::toggled, this, &MainWindow::toModel24gForm);
    connect(ui->actionUART, &QAction::toggled, this, &MainWindow::toComFormUART);
    connect(ui->actionRS232, &QAction::toggled, this, &MainWindow::toComFormRS232);
    connect(ui->actionRS485, &QAction::toggled, this, &MainWindow::toComFormRS485);
    connect(ui->actionCAN, &QAction::toggled, this, &MainWindow::toCanForm);
    connect(ui->actionNet, &QAction::toggled, this, &MainWindow::toNetForm);
    connect(ui->actionNetServer, &QAction::toggled, this, &MainWindow::toNetFormServer);
    connect(ui->actionCN, &QAction::triggered, this, [this] { switchLanguage(false); });
    connect(ui->actionEN, &QAction::triggered, this, [this] { switchLanguage(true); });
    connect(ui->actionLogEnable, &QAction::toggled, this, &MainWindow::logEnable);
    for (BaseDialog *form : forms()) {
        connect(form, &BaseDialog::reportMessage, this, &MainWindow::showReport);
        connect(&form->comForm, &ComForm::reportMessage, this, &MainWindow::showReport);
        connect(&form->canDialog, &CanDialog::reportMessage, this, &MainWindow::showReport);
    }
    connect(&statusTimer, &QTimer::timeout, this, &MainWindow::refreshStatusBar);
    connect(&reportTimer, &QTimer::timeout, &labelReport, &QLabel::clear);

    statusTimer.start(kStatusRefreshMs);
    reportTimer.setSingleShot(true);

    ui->actionUART->setChecked(true);

    // The interface starts in Chinese, Qt's own texts too.
    if (qtTranslator.load(kQtChineseTranslation, QLibraryInfo::location(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTranslator);

    connect(modelGroup, &QActionGroup::triggered, this, [](QAction *action) {
        QSettings(QStringLiteral("KLV"), QStringLiteral("Velmoro")).setValue(kSettingLastModel, action->objectName());
    });
    connect(linkGroup, &QActionGroup::triggered, this, [](QAction *action) {
        QSettings(QStringLiteral("KLV"), QStringLiteral("Velmoro")).setValue(kSettingLastLink, action->objectName());
    });
    restoreLastChoices();

    const QString stamp = buildStamp(QStringLiteral(__DATE__), QStringLiteral(__TIME__));
    setWindowTitle(QStringLiteral("Velmoro ") + stamp);
    const int screenHeight = QGuiApplication::primaryScreen()->geometry().height();
    resize(width(), windowHeightForScreen(height(), screenHeight));
}

MainWindow::~MainWindow()
{
    delete ui;
}

QList<BaseDialog *> MainWindow::forms()
{
    return { &model1Form, &model77gForm, &model2Form };
}

void MainWindow::toModel1Form()
{
    showDevicePage(0);
}

void MainWindow::toModel77gForm()
{
    showDevicePage(1);
}

void MainWindow::toModel24gForm()
{
    showDevicePage(2);
}

// A form shown for the first time starts at its top, also after the layout
// that follows showing it has moved the scroll area to a focused widget.
void MainWindow::showDevicePage(int index)
{
    if (ui->stackedWidget->currentIndex() == index)
        return;
    QWidget *page = ui->stackedWidget->widget(index);
    const bool firstTime = !page->property("shownBefore").toBool();
    ui->stackedWidget->setCurrentIndex(index);
    if (!firstTime)
        return;
    page->setProperty("shownBefore", true);
    ui->scrollArea->verticalScrollBar()->setValue(0);
    QTimer::singleShot(0, this, [this] { ui->scrollArea->verticalScrollBar()->setValue(0); });
}

// Model and link as the user last chose them from the menus; an entry that no
// longer exists is skipped.
void MainWindow::restoreLastChoices()
{
    const QSettings settings(QStringLiteral("KLV"), QStringLiteral("Velmoro"));
    for (QActionGroup *group : { modelGroup, linkGroup }) {
        const QString name = settings.value(group == modelGroup ? kSettingLastModel : kSettingLastLink).toString();
        for (QAction *action : group->actions()) {
            if (!name.isEmpty() && action->objectName() == name)
                action->setChecked(true);
        }
    }
}

void MainWindow::toComFormUART()
{
    toSerialLink(0);
}

void MainWindow::toComFormRS232()
{
    toSerialLink(1);
}

void MainWindow::toComFormRS485()
{
    toSerialLink(2);
}

// The serial variants share one page and one port: switching between them
// only tells the forms which baud selection applies.
void MainWindow::toSerialLink(int comType)
{
    for (BaseDialog *form : forms())
        form->showComPage();
    for (BaseDialog *form : forms())
        form->comType = comType;
    for (BaseDialog *form : forms())
        form->linkType = 0;
    closeCanLinks();
    closeTcpLinks();
}

void MainWindow::toNetForm()
{
    for (BaseDialog *form : forms())
        form->showNetPage();
    for (BaseDialog *form : forms())
        form->linkType = 2;
    closeSerialLinks();
    closeCanLinks();
}

void MainWindow::toCanForm()
{
    for (BaseDialog *form : forms())
        form->showCanPage();
    for (BaseDialog *form : forms())
        form->linkType = 1;
    closeSerialLinks();
    closeTcpLinks();
}

void MainWindow::toNetFormServer()
{
    for (BaseDialog *form : forms())
        form->showNetServerPage();
    for (BaseDialog *form : forms())
        form->linkType = 2;
    closeSerialLinks();
    closeCanLinks();
}

void MainWindow::closeSerialLinks()
{
    for (BaseDialog *form : forms())
        form->comForm.closeCom();
}

void MainWindow::closeCanLinks()
{
    for (BaseDialog *form : forms())
        form->canDialog.closeCan();
}

void MainWindow::closeTcpLinks()
{
    for (BaseDialog *form : forms()) {
        form->netForm.ui->pushButtonNetDisconnect->click();
        form->netServerDialog.ui->pushButtonClose->click();
    }
}

void MainWindow::refreshStatusBar()
{
    for (QLabel *label : { &labelOnline, &labelDevice, &labelCom, &labelCan, &labelNetServer })
        label->clear();
    labelTime.setText(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    if (ui->action1000M->isChecked())
        drawStatusBar(model1Form);
    if (ui->action1000M_77G->isChecked())
        drawStatusBar(model77gForm);
    if (ui->action800M_77G->isChecked())
        drawStatusBar(model77gForm);
    for (QAction *action : { ui->action500M_24G, ui->action300M_24G, ui->action200M_24G, ui->action100M_24G }) {
        if (action->isChecked())
            drawStatusBar(model2Form);
    }
}

void MainWindow::drawStatusBar(BaseDialog &dialog)
{
    if (dialog.online) {
        labelOnline.setText(tr("联机"));
        labelOnline.setStyleSheet(QString());
    } else {
        labelOnline.setText(tr("超时"));
        labelOnline.setStyleSheet(QStringLiteral("color: red;"));
        dialog.deviceText.clear();
    }
    labelDevice.setText(dialog.deviceText);

    const QSerialPort &port = dialog.comForm.serialPort;
    if (port.isOpen()) {
        labelCom.setText(QStringLiteral("%1, %2, %3, %4, %5, %6")
                             .arg(port.portName())
                             .arg(port.baudRate(QSerialPort::AllDirections))
                             .arg(int(port.dataBits()))
                             .arg(port.parity() == QSerialPort::NoParity ? QStringLiteral("N") : QStringLiteral("Y"))
                             .arg(int(port.stopBits()))
                             .arg(port.flowControl() == QSerialPort::NoFlowControl ? QStringLiteral("N") : QStringLiteral("S")));
        labelCom.setStyleSheet(dialog.comReplied ? QStringLiteral("color: green") : QStringLiteral("color: red"));
    }

    const CanDialog &can = dialog.canDialog;
    if (can.isOpen()) {
        labelCan.setText(QStringLiteral("%1, %2")
                             .arg(can.linkText)
                             .arg(can.canDevice->configurationParameter(QCanBusDevice::BitRateKey).toUInt()));
        labelCan.setStyleSheet(dialog.canReplied ? QStringLiteral("color: green") : QStringLiteral("color: red"));
    }

    const QList<QTcpSocket *> &clients = dialog.netServerDialog.clients;
    if (!clients.isEmpty()) {
        const qint8 current = NetServerDialog::currentDevice();
        QString text = tr("当前设备:") + (current == -1 ? QStringLiteral("空") : QString::number(current)) + QStringLiteral(", ");
        for (const QTcpSocket *client : clients) {
            text += QString::number(NetServerDialog::clientPort(client)) + QStringLiteral(", ")
                    + (NetServerDialog::matchesCurrentDevice(client) ? tr("蓝") : tr("红")) + QLatin1Char(' ');
        }
        labelNetServer.setText(text);
    }
}

void MainWindow::showReport(QString msg)
{
    labelReport.setText(msg);
    reportTimer.start(kReportShowMs);
    // Every report reaches the file log; whatever log the user had chosen
    // stays in force afterwards.
    const QtMessageHandler previous = qInstallMessageHandler(logMessageHandler);
    qInfo() << msg;
    qInstallMessageHandler(previous);
}

void MainWindow::logEnable()
{
    qInstallMessageHandler(ui->actionLogEnable->isChecked() ? logMessageHandler : nullptr);
}

void MainWindow::switchLanguage(bool english)
{
    translator.load(kTranslationResource);
    if (english) {
        QApplication::installTranslator(&translator);
        QApplication::removeTranslator(&qtTranslator);
    } else {
        QApplication::removeTranslator(&translator);
        // Installing twice would stack it; remove first.
        QApplication::removeTranslator(&qtTranslator);
        if (!qtTranslator.isEmpty())
            QApplication::installTranslator(&qtTranslator);
    }
    ui->retranslateUi(this);
    for (BaseDialog *form : forms())
        form->retranslate();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    for (BaseDialog *form : forms())
        form->closePlotWindows();
    event->accept();
}
