#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "appsettings.h"
#include "logmessagehandler.h"
#include "windowrules.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDebug>
#include <QLibraryInfo>
#include <QMessageBox>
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

// When this file was compiled, as the title and the about box show it.
QString buildTime()
{
    return buildStamp(QStringLiteral(__DATE__), QStringLiteral(__TIME__));
}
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
    // The menu marks the language in use; the interface starts in Chinese.
    ui->actionCN->setChecked(true);

    // Inserting before the current page keeps the empty page on screen until
    // the user picks a device family.
    ui->stackedWidget->insertWidget(0, &model1Form);
    ui->stackedWidget->insertWidget(1, &model77gForm);
    ui->stackedWidget->insertWidget(2, &model2Form);
    for (QLabel *label : { &labelTime, &labelOnline, &labelDevice, &labelReport })
        ui->statusbar->addWidget(label);
    for (QLabel *label : { &labelCom, &labelNet, &labelCan, &labelNetServer })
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
        connect(&form->comForm, &ComForm::radarOfOtherFamilyFound, this, &MainWindow::takeFoundRadar);
        connect(&form->netForm, &NetForm::reportMessage, this, &MainWindow::showReport);
        connect(&form->canDialog, &CanDialog::reportMessage, this, &MainWindow::showReport);
        connect(&form->netServerDialog, &NetServerDialog::reportMessage, this, &MainWindow::showReport);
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
        QSettings(AppSettings::organisation(), AppSettings::application()).setValue(kSettingLastModel, action->objectName());
    });
    connect(linkGroup, &QActionGroup::triggered, this, [](QAction *action) {
        QSettings(AppSettings::organisation(), AppSettings::application()).setValue(kSettingLastLink, action->objectName());
    });
    restoreLastChoices();

    setWindowTitle(QStringLiteral("Velmoro ") + buildTime());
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
    // The family left behind keeps its links, but its plot windows would go on
    // drawing a radar the window no longer shows.
    if (auto *previous = qobject_cast<BaseDialog *>(ui->stackedWidget->currentWidget()))
        previous->closePlotWindows();
    QWidget *page = ui->stackedWidget->widget(index);
    const bool firstTime = !page->property("shownBefore").toBool();
    ui->stackedWidget->setCurrentIndex(index);
    if (!firstTime)
        return;
    page->setProperty("shownBefore", true);
    ui->scrollArea->verticalScrollBar()->setValue(0);
    QTimer::singleShot(0, this, [this] { ui->scrollArea->verticalScrollBar()->setValue(0); });
}

void MainWindow::takeFoundRadar(RadarFamily family, const QString &port, qint32 baud, const QString &summary)
{
    // The family's first menu entry stands for it: the radar's answer does
    // not tell the entries of one family apart.
    BaseDialog *form = &model2Form;
    QAction *entry = ui->action500M_24G;
    if (family == RadarFamily::Radar77g) {
        form = &model77gForm;
        entry = ui->action1000M_77G;
    } else if (family == RadarFamily::Radar1000m) {
        form = &model1Form;
        entry = ui->action1000M;
    }
    if (ui->stackedWidget->currentWidget() != form)
        entry->trigger();
    form->comForm.showFoundRadar(port, baud, summary);
}

// Model and link as the user last chose them from the menus; an entry that no
// longer exists is skipped.
void MainWindow::restoreLastChoices()
{
    const QSettings settings(AppSettings::organisation(), AppSettings::application());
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
    toLink(LinkKind::Uart);
}

void MainWindow::toComFormRS232()
{
    toLink(LinkKind::Rs232);
}

void MainWindow::toComFormRS485()
{
    toLink(LinkKind::Rs485);
}

void MainWindow::toNetForm()
{
    toLink(LinkKind::TcpClient);
}

void MainWindow::toCanForm()
{
    toLink(LinkKind::Can);
}

void MainWindow::toNetFormServer()
{
    toLink(LinkKind::TcpServer);
}

// The serial variants share one page and one port, and the TCP client and
// server do not close each other: switching among either only tells the
// forms which link applies.
void MainWindow::toLink(LinkKind link)
{
    for (BaseDialog *form : forms())
        form->useLink(link);
    if (!isSerialLink(link)) {
        for (BaseDialog *form : forms())
            form->comForm.closeLink();
    }
    if (link != LinkKind::Can) {
        for (BaseDialog *form : forms())
            form->canDialog.closeLink();
    }
    if (!isNetworkLink(link)) {
        for (BaseDialog *form : forms()) {
            form->netForm.closeLink();
            form->netServerDialog.closeLink();
        }
    }
}

void MainWindow::refreshStatusBar()
{
    labelTime.setText(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    BaseDialog *shown = nullptr;
    if (ui->action1000M->isChecked())
        shown = &model1Form;
    if (ui->action1000M_77G->isChecked() || ui->action800M_77G->isChecked())
        shown = &model77gForm;
    for (QAction *action : { ui->action500M_24G, ui->action300M_24G, ui->action200M_24G, ui->action100M_24G }) {
        if (action->isChecked())
            shown = &model2Form;
    }
    if (shown) {
        drawStatusBar(*shown);
        return;
    }
    for (QLabel *label : { &labelOnline, &labelDevice, &labelCom, &labelNet, &labelCan, &labelNetServer })
        showStatus(*label, QString(), QString());
}

// The bar is redrawn every second; a label is only touched where it changes,
// as each new text or style sheet lays out and repolishes the bar again.
void MainWindow::showStatus(QLabel &label, const QString &text, const QString &style)
{
    if (label.text() != text)
        label.setText(text);
    if (label.styleSheet() != style)
        label.setStyleSheet(style);
}

void MainWindow::drawStatusBar(BaseDialog &dialog)
{
    if (dialog.controller->online) {
        showStatus(labelOnline, tr("联机"), QString());
    } else {
        showStatus(labelOnline, tr("超时"), QStringLiteral("color: red;"));
        dialog.controller->deviceText.clear();
    }
    showStatus(labelDevice, dialog.controller->deviceText, QString());

    // Replies over the serial page and the TCP client both count as serial replies.
    const struct {
        const LinkPage &page;
        QLabel &label;
        bool replied;
    } links[] = {
        { dialog.comForm, labelCom, dialog.controller->comReplied },
        { dialog.netForm, labelNet, dialog.controller->comReplied },
        { dialog.canDialog, labelCan, dialog.controller->canReplied },
        { dialog.netServerDialog, labelNetServer, dialog.controller->comReplied },
    };
    for (const auto &link : links) {
        const QString text = link.page.statusText();
        showStatus(link.label, text, text.isEmpty() ? QString() : link.page.statusStyle(link.replied));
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
    setFileLogEnabled(ui->actionLogEnable->isChecked());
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

void MainWindow::on_actionAbout_triggered()
{
    const QString text = tr("Velmoro %1\n构建时间: %2\nQt %3")
                             .arg(QStringLiteral(VELMORO_VERSION), buildTime(), QString::fromLatin1(qVersion()));
    auto *box = new QMessageBox(QMessageBox::Information, tr("关于 Velmoro"), text, QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    for (BaseDialog *form : forms())
        form->closePlotWindows();
    event->accept();
}
