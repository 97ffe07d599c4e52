#ifndef COMFORM_H
#define COMFORM_H

#include <QSerialPort>
#include <QSettings>
#include <QStringList>
#include <QTimer>

#include "linkpage.h"
#include "pagedialog.h"
#include "radarfamily.h"
#include "radarfinder.h"

namespace Ui {
class ComForm;
}

// Serial link page: lists the machine's ports, opens the chosen one (8 data
// bits, one stop bit, no flow control) and passes every received chunk to its
// device form unchanged. The last successful choice is kept between runs,
// including a path typed by hand. A port that vanishes is closed at once and
// watched for: when the same path comes back it is opened again with the same
// settings, until the user presses the button or the link is closed. A
// pseudo-terminal (/dev/pts/N) is not watched for: its number is recycled.
// 查找雷达 searches the listed ports for a radar at the rates of the page's
// family and selects the port and rate of the first that answers.
class ComForm : public PageDialog, public LinkPage
{
    Q_OBJECT

public:
    explicit ComForm(QWidget *parent = nullptr);
    ~ComForm() override;

    void setBaudList(QStringList rates);
    void setBaudIndex(quint8 index);
    void restoreSettings();
    void closeCom();
    // Reopens the open port at baud without changing the rate chosen on the
    // page (a radar's boot loader talks at its own rate for a while). False,
    // with the port's error reported, when the port does not open.
    bool reopenAtRate(qint32 baud);
    // Reopens the port at the rate chosen on the page.
    void reopenAtChosenRate();
    void retranslateUi();

    bool isLinkOpen() const override;
    void closeLink() override;
    QString statusText() const override;
    QString statusStyle(bool replied) const override;
    bool isWaitingForPort() const { return reconnectTimer.isActive(); }

    // The radar search (查找雷达) tries the family's rates, 115200 first.
    void setSearchFamily(RadarFamily family);
    bool isSearching() const { return finder.isRunning(); }
    // Selects a radar's port and rate that a search found, and says what it found.
    void showFoundRadar(const QString &port, qint32 baud, const QString &summary);

    QSerialPort serialPort;
    Ui::ComForm *ui;
    QSettings settings;

signals:
    void sendData(QByteArray array);
    void reportMessage(QString msg);
    // The open port vanished; nothing arrives over this link any more.
    void linkLost();
    // The search found a radar of another family at a rate of that family's
    // list: that family's form should take it (summary: what was found).
    void radarOfOtherFamilyFound(RadarFamily family, const QString &port, qint32 baud, const QString &summary);

public slots:
    void comWrite(QByteArray data);
    void comError(QSerialPort::SerialPortError error);
    void dataReceived();
    void on_pushButtonComPotConnect_clicked();
    void pushButtonComPortDisconnect_clicked();

private slots:
    void on_pushButtonComPortRefresh_clicked();
    void on_comboBoxComPortNum_updateComDeviceSignal();
    void on_pushButtonFindRadar_clicked();

private:
    void enumeratePorts();
    // Selects path in the port list, listing it first when enumeration did not.
    void showPortPath(const QString &path);
    void fillParityList();
    void showConnectState();
    void reopenVanishedPort();

    QTimer reconnectTimer; // runs while a vanished port is watched for

    // The radar search: every listed port but the one this page has open, all
    // at once; the first radar found ends it and every probed port is closed.
    void setUpSearch();
    QStringList portsToSearch();
    void startSearch();
    void cancelSearch();
    void takeSearchResult(const RadarFinder::Result &result);
    void endSearch();
    void showSearchState();

    RadarFinder finder;
    RadarFamily searchFamily = RadarFamily::Radar24g;
    QSerialPort::Parity searchParity = QSerialPort::NoParity;
    QStringList searchNotes; // ports skipped or failed, for the closing line
    bool searchCancelled = false;
    bool radarFound = false;
};

#endif // COMFORM_H
