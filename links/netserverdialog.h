#ifndef NETSERVERDIALOG_H
#define NETSERVERDIALOG_H

#include <QList>
#include <QTcpServer>
#include <QTcpSocket>

#include "batchedsocketreader.h"
#include "linkpage.h"
#include "pagedialog.h"
#include "serverroster.h"

class ServerRosterModel;

namespace Ui {
class NetServerDialog;
}

// TCP server link page: radars connect to the tool. Each client is named by
// the last decimal digit of its remote port (its device digit); the chosen
// digit is the current device, shared by every server page. Bytes of the
// current device take the ordinary receive path, bytes of every other client
// the second channel. A client whose digit is already taken by a connected
// client is refused at once, so two radars never share one name. Under load
// the clients are read together on a 20 ms tick (BatchedSocketReader), not at
// every segment each of them sends. The page keeps the roster of its radars
// and shows it as a table.
class NetServerDialog : public PageDialog, public LinkPage
{
    Q_OBJECT

public:
    explicit NetServerDialog(QWidget *parent = nullptr);
    ~NetServerDialog() override;

    void retranslateUi();

    bool isLinkOpen() const override;
    // Stops listening and drops every client.
    void closeLink() override;
    // The current device and every client's port, marked blue when it is the
    // current device and red otherwise; empty without clients.
    QString statusText() const override;
    QString statusStyle(bool replied) const override;

    // -1 while no device has been chosen; matches no client then.
    static qint8 currentDevice();
    static bool matchesCurrentDevice(const QTcpSocket *client);
    // The client's remote port as it was when the client connected.
    static quint16 clientPort(const QTcpSocket *client);

    Ui::NetServerDialog *ui;
    QTcpServer *server;
    QList<QTcpSocket *> clients; // in order of connection
    // The radars of this page; the device form adds what it decodes.
    ServerRoster roster;

signals:
    void sendData(QByteArray array);
    void sendData1(QByteArray array);
    void sendData2(QByteArray array);
    // The bytes of one sendData2 emission with the device digit of the client
    // that sent them, emitted right after it: a form keeps one receive buffer
    // per client with it, so that chunks of two radars never meet in one.
    void sendData2FromDevice(QByteArray array, int device);
    // A client left or was dropped: whatever was kept for its digit can go.
    void deviceDeparted(int device);
    // The current device, shared by every page, changed (on any page).
    void currentDeviceChanged(int device);
    void reportMessage(QString msg);

public slots:
    void tcpWrite(QByteArray data);

private slots:
    void on_pushButtonOpen_clicked();
    void on_pushButtonClose_clicked();
    void on_pushButtonOK_clicked();
    void onNewConnection();
    void onReadyRead();
    void onClientDisconnected();

private:
    static QString clientName(const QTcpSocket *client);
    static int deviceOf(const QTcpSocket *client);
    bool deviceTaken(int device) const;
    // Forgets a departed client: log line, its list entry, the socket itself.
    // byItself: the radar went, rather than the user closing the server.
    void removeClient(QTcpSocket *client, bool byItself);
    void currentDeviceSwitched(int device);
    // The device list shows the current device where it is listed, else nothing.
    void showCurrentDeviceInList();
    // Bytes read from a client, to the channel of its device.
    void forwardClientData(QTcpSocket *client, const QByteArray &data);

    BatchedSocketReader clientReader;
    ServerRosterModel *rosterModel;
};

#endif // NETSERVERDIALOG_H
