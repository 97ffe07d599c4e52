#ifndef CANDIALOG_H
#define CANDIALOG_H

#include "canadapterrecords.h"
#include "canbusrate.h"
#include "caninterfaceclaim.h"
#include "canlinkwatch.h"
#include "canthread.h"

#include <QCanBusDevice>
#include <QCanBusFrame>
#include <QPointer>
#include <QVector>

#include <memory>

#include "linkpage.h"
#include "pagedialog.h"

namespace Ui {
class CanDialog;
}

// CAN link page. It hands every received frame to its device form unchanged
// and sends every frame the form emits; building the radar's frames is the
// form's business. Two back ends: a Qt CAN bus plug-in ("peakcan" and the
// others Qt ships), and the "chuangxin" adapter, read by a polling thread.
// An interface is opened once in the process, whichever back end asks; a link
// whose interface goes away is closed and reported, as a lost serial port is;
// a bit rate the plug-in could not apply is reported with the rate the bus
// keeps, when the system tells it.
class CanDialog : public PageDialog, public LinkPage
{
    Q_OBJECT

public:
    explicit CanDialog(QWidget *parent = nullptr);
    // Stops and joins the poll thread first.
    ~CanDialog() override;

    // Closes whichever back end is open.
    void closeCan();
    void retranslateUi();
    // The plug-in back end's link is open; the "chuangxin" link is open while
    // canThread->isPolling().
    bool isOpen() const;

    // The board record's version text: "V", bits 8 to 11 as one hexadecimal
    // digit, ".", bits 0 to 7 as two, and a blank (0x0210 gives "V2.10 ").
    static QString versionText(quint16 version);

    bool isLinkOpen() const override;
    void closeLink() override;
    QString statusText() const override;
    QString statusStyle(bool replied) const override;

    Ui::CanDialog *ui;
    QPointer<QCanBusDevice> canDevice; // the plug-in device, null until the first connect
    QString linkText;                  // what the status bar shows for an open link
    const std::unique_ptr<CANThread> canThread;

signals:
    void sendFrame(QCanBusFrame frame);
    void reportMessage(QString msg);
    // The open link went away; nothing arrives over it any more.
    void linkLost();

public slots:
    void writeFrame(QCanBusFrame frame);
    void dataReceived();
    void onErrorOccurred(QCanBusDevice::CanBusError error);

private slots:
    void on_pushButtonConnect_clicked();
    void on_comboBoxCanType_currentTextChanged(QString arg1);
    void on_pushButtonRefresh_clicked();
    // Frames from either adapter channel reach the form alike.
    void onGetProtocolData(QVector<VCI_CAN_OBJ> records);
    void onBoardInfo(VCI_BOARD_INFO vbi);

private:
    bool isAdapterType() const;
    void connectPlugin();
    void disconnectPlugin();
    void openAdapter();
    void closeAdapter();
    void onPluginLinkLost();
    void onAdapterBusLost();
    void reportLinkLost();
    // Tells the user when the bus does not run at the chosen rate.
    void reportBusRate(const CanBusRate &rate);
    void writeAdapterFrame(const QCanBusFrame &frame);
    void logWrite(bool written, const QCanBusFrame &frame);
    // The connect button tells the state of the chosen back end's link.
    void showConnectState();
    void listPluginDevices();
    void discardDevice();

    CanLinkWatch pluginWatch;
    std::unique_ptr<CanInterfaceClaim> pluginClaim;
    std::optional<quint32> pluginBusRate; // the rate the plug-in link's bus runs at, when known
};

#endif // CANDIALOG_H
