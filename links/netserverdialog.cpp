#include "netserverdialog.h"
#include "ui_netserverdialog.h"

#include "linktraffic.h"

#include <QDebug>
#include <QHostAddress>
#include <QNetworkInterface>

#include <algorithm>

namespace {
qint8 sharedCurrentDevice = -1;

// A socket forgets its peer once it is disconnected; the port it had on
// arrival is what identifies it to the user until it is gone.
const char kRemotePortProperty[] = "velmoroRemotePort";
}

quint16 NetServerDialog::clientPort(const QTcpSocket *client)
{
    return quint16(client->property(kRemotePortProperty).toUInt());
}

NetServerDialog::NetServerDialog(QWidget *parent)
    : PageDialog(parent)
    , ui(new Ui::NetServerDialog)
    , server(new QTcpServer(this))
{
    ui->setupUi(this);
    connect(server, &QTcpServer::newConnection, this, &NetServerDialog::onNewConnection);
    connect(&clientReader, &BatchedSocketReader::received, this, &NetServerDialog::forwardClientData);

    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &interface : interfaces) {
        const auto entries = interface.addressEntries();
        for (const QNetworkAddressEntry &entry : entries) {
            qDebug() << "Addr Entry:" << entry.ip();
            if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol)
                ui->comboBoxIpAddr->addItem(entry.ip().toString());
        }
    }
}

NetServerDialog::~NetServerDialog()
{
    // The sockets die with the server after this page's own part is gone; their
    // last disconnected signals must not reach it.
    for (QTcpSocket *client : qAsConst(clients))
        client->disconnect(this);
    delete ui;
}

void NetServerDialog::retranslateUi()
{
    ui->retranslateUi(this);
}

qint8 NetServerDialog::currentDevice()
{
    return sharedCurrentDevice;
}

bool NetServerDialog::matchesCurrentDevice(const QTcpSocket *client)
{
    return sharedCurrentDevice >= 0 && deviceOf(client) == sharedCurrentDevice;
}

int NetServerDialog::deviceOf(const QTcpSocket *client)
{
    return clientPort(client) % 10;
}

bool NetServerDialog::deviceTaken(int device) const
{
    return std::any_of(clients.cbegin(), clients.cend(),
                       [device](const QTcpSocket *client) { return deviceOf(client) == device; });
}

QString NetServerDialog::clientName(const QTcpSocket *client)
{
    return QStringLiteral("%1:%2").arg(client->peerAddress().toString()).arg(clientPort(client));
}

void NetServerDialog::tcpWrite(QByteArray data)
{
    for (QTcpSocket *client : qAsConst(clients)) {
        if (!matchesCurrentDevice(client))
            continue;
        if (client->state() == QAbstractSocket::ConnectedState) {
            const qint64 written = client->write(data);
            if (written == -1)
                qDebug() << "发送失败: " + client->errorString();
            else
                qDebug() << "已发送" << written << "字节";
        }
        return; // only the first matching client is considered
    }
}

void NetServerDialog::on_pushButtonOpen_clicked()
{
    ui->comboBoxCurrentDevice->clear();
    const quint16 port = quint16(ui->spinBoxPort->value());
    if (server->listen(QHostAddress(ui->comboBoxIpAddr->currentText()), port)) {
        qDebug() << QStringLiteral("Server started listening on port %1").arg(port);
        ui->pushButtonClose->setEnabled(true);
        ui->pushButtonOpen->setEnabled(false);
    } else {
        qDebug() << "Failed to start server: " + server->errorString();
    }
}

bool NetServerDialog::isLinkOpen() const
{
    return server->isListening();
}

QString NetServerDialog::statusText() const
{
    if (clients.isEmpty())
        return QString();
    QString text = tr("当前设备:") + (sharedCurrentDevice == -1 ? QStringLiteral("空") : QString::number(sharedCurrentDevice))
        + QStringLiteral(", ");
    for (const QTcpSocket *client : clients) {
        text += QString::number(clientPort(client)) + QStringLiteral(", ")
            + (matchesCurrentDevice(client) ? tr("蓝") : tr("红")) + QLatin1Char(' ');
    }
    return text;
}

QString NetServerDialog::statusStyle(bool replied) const
{
    Q_UNUSED(replied)
    return QString(); // the colour names in the text tell current from other
}

void NetServerDialog::on_pushButtonClose_clicked()
{
    closeLink();
}

void NetServerDialog::closeLink()
{
    if (server->isListening()) {
        server->close();
        qDebug() << "Server stopped listening.";
    }
    while (!clients.isEmpty()) {
        QTcpSocket *client = clients.first();
        client->disconnectFromHost();
        // Usually the socket has reported itself gone by now; one with unsent
        // bytes is still closing and leaves all the same.
        if (!clients.isEmpty() && clients.first() == client)
            removeClient(client);
    }
    ui->pushButtonClose->setEnabled(false);
    ui->pushButtonOpen->setEnabled(true);
}

void NetServerDialog::on_pushButtonOK_clicked()
{
    sharedCurrentDevice = qint8(quint8(ui->comboBoxCurrentDevice->currentText().toUInt()));
}

void NetServerDialog::onNewConnection()
{
    while (server->hasPendingConnections()) {
        QTcpSocket *client = server->nextPendingConnection();
        client->setProperty(kRemotePortProperty, client->peerPort());
        const int device = deviceOf(client);
        if (deviceTaken(device)) {
            // Two radars under one digit would be read as one device with
            // alternating heights.
            qDebug() << "Client refused, device number taken: " + clientName(client);
            client->abort();
            client->deleteLater();
            emit reportMessage(tr("设备号重复!"));
            continue;
        }
        clients.append(client);
        qDebug() << "Client connected: " + clientName(client);
        ui->comboBoxCurrentDevice->addItem(QString::number(device));
        connect(client, &QTcpSocket::readyRead, this, &NetServerDialog::onReadyRead);
        connect(client, &QTcpSocket::disconnected, this, &NetServerDialog::onClientDisconnected);
        clientReader.add(client);
    }
}

void NetServerDialog::onReadyRead()
{
    clientReader.dataWaiting();
}

void NetServerDialog::forwardClientData(QTcpSocket *client, const QByteArray &data)
{
    qCDebug(lcLinkTraffic) << QStringLiteral("Data from %1: %2").arg(clientName(client), QString::fromLatin1(data.toHex(' ')));
    if (matchesCurrentDevice(client)) {
        emit sendData(data);
    } else {
        emit sendData2(data);
        emit sendData2FromDevice(data, deviceOf(client));
    }
}

void NetServerDialog::onClientDisconnected()
{
    if (auto *client = qobject_cast<QTcpSocket *>(sender()))
        removeClient(client);
}

void NetServerDialog::removeClient(QTcpSocket *client)
{
    qDebug() << "Client disconnected: " + clientName(client);
    const int device = deviceOf(client);
    const int item = ui->comboBoxCurrentDevice->findText(QString::number(device));
    if (item >= 0)
        ui->comboBoxCurrentDevice->removeItem(item);
    clients.removeAll(client);
    clientReader.remove(client);
    // Nothing a leaving socket still signals concerns this page.
    client->disconnect(this);
    client->deleteLater();
    emit deviceDeparted(device);
}
