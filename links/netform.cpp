#include "netform.h"
#include "ui_netform.h"

#include <QDebug>
#include <QHostAddress>

NetForm::NetForm(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::NetForm)
{
    ui->setupUi(this);
    connect(&socket, &QTcpSocket::connected, this, &NetForm::onConnected);
    connect(&socket, &QTcpSocket::disconnected, this, &NetForm::onDisconnected);
    connect(&socket, &QTcpSocket::readyRead, this, &NetForm::onReadyRead);
    connect(&socket, &QTcpSocket::errorOccurred, this, &NetForm::onError);
}

NetForm::~NetForm()
{
    delete ui;
}

void NetForm::retranslateUi()
{
    ui->retranslateUi(this);
}

void NetForm::tcpWrite(QByteArray data)
{
    if (socket.state() != QAbstractSocket::ConnectedState)
        return;
    const qint64 written = socket.write(data);
    if (written == -1)
        qDebug() << "发送失败: " + socket.errorString();
    else
        qDebug() << "已发送" << written << "字节";
}

void NetForm::onConnected()
{
    qDebug() << "已连接到服务器:" << socket.peerAddress().toString() << ":" << socket.peerPort();
}

void NetForm::onDisconnected()
{
    qDebug() << "与服务器断开连接";
}

void NetForm::onReadyRead()
{
    const QByteArray data = socket.readAll();
    if (data.isEmpty())
        return;
    qDebug() << "收到" << data.size() << "字节数据";
    emit sendData(data);
}

void NetForm::onError(QAbstractSocket::SocketError error)
{
    qDebug() << QStringLiteral("Socket错误 (%1): %2").arg(QString::number(int(error)), socket.errorString());
}

void NetForm::on_pushButtonNetConnect_clicked()
{
    // A second press while connecting or connected starts over instead of
    // leaving the socket in a state it refuses to connect from.
    if (socket.state() != QAbstractSocket::UnconnectedState)
        socket.abort();
    socket.connectToHost(ui->lineEditIP->text(), quint16(ui->spinBoxNetPortNum->value()),
                         QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);
}

void NetForm::on_pushButtonNetDisconnect_clicked()
{
    // A socket still looking up or connecting would only note the wish and go on
    // connecting (to an unreachable host for minutes); give up the attempt now.
    if (socket.state() == QAbstractSocket::HostLookupState
        || socket.state() == QAbstractSocket::ConnectingState)
        socket.abort();
    else
        socket.disconnectFromHost();
}
