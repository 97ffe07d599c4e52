#ifndef NETFORM_H
#define NETFORM_H

#include <QAbstractSocket>
#include <QTcpSocket>
#include <QTimer>

#include "linkpage.h"
#include "pagedialog.h"

namespace Ui {
class NetForm;
}

// TCP client link page: one socket to a typed address and port; bytes pass
// through unframed in both directions. Socket errors are reported with the
// socket's own text. A connection that cannot be made (the radar not up yet)
// or is lost is tried again after 1, 2, 4 … up to 30 s, until the user presses
// Disconnect or Connect, or the link is closed; meanwhile the status line
// names the last error.
class NetForm : public PageDialog, public LinkPage
{
    Q_OBJECT

public:
    static constexpr int kFirstRetryMs = 1000;
    static constexpr int kLongestRetryMs = 30000;

    explicit NetForm(QWidget *parent = nullptr);
    ~NetForm() override;

    void retranslateUi();

    bool isLinkOpen() const override;
    void closeLink() override;
    QString statusText() const override;
    QString statusStyle(bool replied) const override;

    Ui::NetForm *ui;
    QTcpSocket socket;
    QTimer retryTimer; // single shot, armed while a lost connection waits for its next try

signals:
    void sendData(QByteArray array);
    void reportMessage(QString msg);
    // The connection ended without the user asking for it.
    void linkLost();

public slots:
    void tcpWrite(QByteArray data);
    void onConnected();
    void onDisconnected();
    void onReadyRead();
    void onError(QAbstractSocket::SocketError error);

private slots:
    void on_pushButtonNetConnect_clicked();
    void on_pushButtonNetDisconnect_clicked();

private:
    void connectToPeer();
    void retryConnection();
    // Arms the next try of a lost connection and doubles the wait after it.
    void scheduleRetry();
    // Ends any connection or attempt the user no longer wants.
    void giveUp();

    QString peerHost;
    quint16 peerPortNumber = 0;
    bool keepConnected = false; // from Connect until the user says otherwise
    QString lastError;          // why the last try failed or the connection ended
    int nextRetryMs = kFirstRetryMs;
};

#endif // NETFORM_H
