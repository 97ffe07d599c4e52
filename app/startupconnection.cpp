/*
 * Applies parsed command-line options to the main window in three steps. First it picks the
 * family's form by model name. Then it selects the requested values in that form's combo boxes.
 * Last it checks the model and link menu entries and clicks the link page's connect button. Each
 * step returns an error text that is empty on success, and applyStartupOptions stops at the first
 * non-empty one, so a refused value leaves the menus unchecked and no link opened.
 */
#include "startupconnection.h"

#include "mainwindow.h"
#include "startupoptions.h"
#include "ui_candialog.h"
#include "ui_comform.h"
#include "ui_mainwindow.h"
#include "ui_netform.h"
#include "ui_netserverdialog.h"

#include <QPushButton>

namespace {

// Used to list the offered choices in a refusal message.
QStringList itemTexts(const QComboBox *box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

// The form behind a model entry, as the model menu's slots choose it.
BaseDialog *formForModel(MainWindow &window, const QString &model)
{
    // Names reaching here are canonical menu names, so "800M 77G" gives the 77G form, "300M 24G"
    // the 24G form and "1000M" the remaining one.
    if (model.endsWith(QLatin1String("77G")))
        return &window.model77gForm;
    if (model.endsWith(QLatin1String("24G")))
        return &window.model2Form;
    return &window.model1Form;
}

// The TCP client needs no selection here, because openLink types its host and port into fields.
QString chooseOfferedValues(BaseDialog &form, const StartupOptions &options)
{
    switch (options.link) {
    case StartupOptions::Link::Serial: {
        QComboBox *bauds = form.comForm.ui->comboBoxComPortBaud;
        // A baud of 0 means --baud was not given, since parse stores only positive rates; the
        // combo keeps its current rate.
        if (options.baud == 0)
            return {};
        // The match is by exact text, so 115200 must appear as "115200" in the list.
        const int index = bauds->findText(QString::number(options.baud));
        if (index < 0) {
            return QStringLiteral("Baud rate %1 is not offered for %2; choose one of: %3.")
                .arg(QString::number(options.baud), options.model, itemTexts(bauds).join(QStringLiteral(", ")));
        }
        bauds->setCurrentIndex(index);
        return {};
    }
    case StartupOptions::Link::TcpServer: {
        QComboBox *addresses = form.netServerDialog.ui->comboBoxIpAddr;
        const int index = addresses->findText(options.host);
        if (index < 0) {
            return QStringLiteral("%1 is not an IPv4 address of this machine; choose one of: %2.")
                .arg(options.host, itemTexts(addresses).join(QStringLiteral(", ")));
        }
        addresses->setCurrentIndex(index);
        return {};
    }
    case StartupOptions::Link::Can: {
        QComboBox *plugins = form.canDialog.ui->comboBoxCanType;
        const int plugin = plugins->findText(options.canPlugin);
        if (plugin < 0) {
            return QStringLiteral("CAN plug-in \"%1\" is not offered; choose one of: %2.")
                .arg(options.canPlugin, itemTexts(plugins).join(QStringLiteral(", ")));
        }
        plugins->setCurrentIndex(plugin); // lists the plug-in's interfaces
        // This is looked up only after the plug-in is selected, because that selection refills
        // this list. The item data is tried first, then the shown text.
        QComboBox *interfaces = form.canDialog.ui->comboBoxCanDeviceName;
        int interface = interfaces->findData(options.canInterface);
        if (interface < 0)
            interface = interfaces->findText(options.canInterface);
        if (interface < 0) {
            return QStringLiteral("CAN interface \"%1\" is not offered by %2; found: %3.")
                .arg(options.canInterface, options.canPlugin, itemTexts(interfaces).join(QStringLiteral(", ")));
        }
        interfaces->setCurrentIndex(interface);
        return {};
    }
    case StartupOptions::Link::TcpClient:
    case StartupOptions::Link::None:
        return {};
    }
    return {};
}

// Each case checks the link's menu entry, fills the page and clicks its connect button. It then
// reports failure where the open state can be read right after the click. The TCP client case
// always returns empty, since its click only starts connecting.
QString openLink(MainWindow &window, BaseDialog &form, const StartupOptions &options)
{
    switch (options.link) {
    case StartupOptions::Link::None:
        return {};
    case StartupOptions::Link::Serial:
        window.ui->actionUART->setChecked(true);
        form.comForm.ui->comboBoxComPortNum->setCurrentText(options.serialPath);
        form.comForm.ui->pushButtonComPotConnect->click();
        // The port's state is read right after the click, so a port that failed to open is
        // reported with the port's own error text.
        if (!form.comForm.serialPort.isOpen())
            return QStringLiteral("Cannot open %1: %2").arg(options.serialPath, form.comForm.serialPort.errorString());
        return {};
    case StartupOptions::Link::TcpClient:
        window.ui->actionNet->setChecked(true);
        form.netForm.ui->lineEditIP->setText(options.host);
        form.netForm.ui->spinBoxNetPortNum->setValue(options.port);
        form.netForm.ui->pushButtonNetConnect->click();
        return {};
    case StartupOptions::Link::TcpServer:
        window.ui->actionNetServer->setChecked(true);
        form.netServerDialog.ui->spinBoxPort->setValue(options.port);
        form.netServerDialog.ui->pushButtonOpen->click();
        if (!form.netServerDialog.isLinkOpen()) {
            return QStringLiteral("Cannot listen on %1:%2: %3")
                .arg(options.host, QString::number(options.port), form.netServerDialog.server->errorString());
        }
        return {};
    case StartupOptions::Link::Can:
        window.ui->actionCAN->setChecked(true);
        form.canDialog.ui->pushButtonConnect->click();
        // Some plug-ins (the virtual bus) finish connecting later.
        if (!form.canDialog.canDevice || form.canDialog.canDevice->state() == QCanBusDevice::UnconnectedState)
            return QStringLiteral("Cannot open the CAN interface %1:%2.").arg(options.canPlugin, options.canInterface);
        return {};
    }
    return {};
}

} // namespace

// An empty model means --model was absent. parse refuses link and plot options without it, so
// nothing is done then.
QString applyStartupOptions(MainWindow &window, const StartupOptions &options)
{
    if (options.model.isEmpty())
        return {};
    BaseDialog &form = *formForModel(window, options.model);
    const QString refused = chooseOfferedValues(form, options);
    if (!refused.isEmpty())
        return refused;

    // Checking the entry fires its toggled slot, which brings the family's form on screen. Only an
    // entry whose text equals the canonical name is checked.
    for (QAction *action : window.modelGroup->actions()) {
        if (action->text() == options.model)
            action->setChecked(true);
    }
    const QString failed = openLink(window, form, options);
    if (!failed.isEmpty())
        return failed;
    // The plot button is found by object name; if the form has none, nothing happens and the
    // result stays empty.
    if (options.showPlot) {
        if (auto *plotButton = form.findChild<QPushButton *>(QStringLiteral("pushButtonHeightPaint")))
            plotButton->click();
    }
    return {};
}
