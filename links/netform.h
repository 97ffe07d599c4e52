#ifndef NETFORM_H
#define NETFORM_H

#include <QAbstractSocket>
#include <QDialog>
#include <QTcpSocket>

namespace Ui {
class NetForm;
}

// TCP client link page: one socket to a typed address and port; bytes pass
// through unframed in both directions.
class NetForm : public QDialog
{
    Q_OBJECT

public:
    explicit NetForm(QWidget *parent = nullptr);
    ~NetForm() override;

    void retranslateUi();

    Ui::NetForm *ui;
    QTcpSocket socket;

signals:
    void sendData(QByteArray array);

public slots:
    void tcpWrite(QByteArray data);
    void onConnected();
    void onDisconnected();
    void onReadyRead();
    void onError(QAbstractSocket::SocketError error);

private slots:
    void on_pushButtonNetConnect_clicked();
    void on_pushButtonNetDisconnect_clicked();
};

#endif // NETFORM_H
