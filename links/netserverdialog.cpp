/*
 * Runs a TCP server whose clients are radars, each known by a device number: the last digit of the
 * remote port it came from. Duplicates are refused, so there is at most one client per digit and
 * at most ten at once. One current device is shared by every page through a file-level value and a
 * registry of live pages, and choosing it on one page updates them all. Received data comes
 * through a batched reader and goes out on sendData for the current device, otherwise on the
 * sendData2 signals. removeClient keeps the client list, device list, reader and roster in step.
 */
#include "netserverdialog.h"
#include "ui_netserverdialog.h"

#include "linktraffic.h"
#include "serverrostermodel.h"

#include <QDebug>
#include <QHeaderView>
#include <QHostAddress>
#include <QNetworkInterface>

#include <algorithm>

namespace {
// -1 means no device is chosen; matchesCurrentDevice then matches no client.
qint8 sharedCurrentDevice = -1;

// Every page, so that a device chosen on one reaches the others.
QList<NetServerDialog *> &allPages()
{
    // Pages add themselves in the constructor and remove themselves in the destructor, so the list
    // holds only live pages.
    static QList<NetServerDialog *> pages;
    return pages;
}

// A socket forgets its peer once it is disconnected; the port it had on
// arrival is what identifies it to the user until it is gone.
const char kRemotePortProperty[] = "velmoroRemotePort";
}

quint16 NetServerDialog::clientPort(const QTcpSocket *client)
{
    // The property is set in onNewConnection before anything reads it; on a socket without it,
    // toUInt yields 0.
    return quint16(client->property(kRemotePortProperty).toUInt());
}

NetServerDialog::NetServerDialog(QWidget *parent)
    : PageDialog(parent)
    , ui(new Ui::NetServerDialog)
    , server(new QTcpServer(this))
    , rosterModel(new ServerRosterModel(roster, this))
{
    ui->setupUi(this);
    ui->tableViewClients->setModel(rosterModel);
    ui->tableViewClients->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // A page made later starts from the device already chosen on the others.
    roster.setCurrentDevice(sharedCurrentDevice);
    allPages().append(this);
    connect(server, &QTcpServer::newConnection, this, &NetServerDialog::onNewConnection);
    // Client data reaches this page only through clientReader's received signal; readyRead merely
    // tells the reader data is waiting.
    connect(&clientReader, &BatchedSocketReader::received, this, &NetServerDialog::forwardClientData);

    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &interface : interfaces) {
        const auto entries = interface.addressEntries();
        for (const QNetworkAddressEntry &entry : entries) {
            qDebug() << "Addr Entry:" << entry.ip();
            // Every address is logged, but only IPv4 ones are offered for listening.
            if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol)
                ui->comboBoxIpAddr->addItem(entry.ip().toString());
        }
    }
}

NetServerDialog::~NetServerDialog()
{
    // Leaves the registry first, so a device switch on another page no longer reaches this one.
    allPages().removeAll(this);
    // The sockets die with the server after this page's own part is gone; their
    // last disconnected signals must not reach it.
    for (QTcpSocket *client : qAsConst(clients))
        client->disconnect(this);
    // ~QDialog hides the table, which asks its model for rows: the roster
    // behind the model is gone by then.
    ui->tableViewClients->setModel(nullptr);
    delete ui;
}

void NetServerDialog::retranslateUi()
{
    ui->retranslateUi(this);
    rosterModel->retranslate();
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
    // Example: a client from remote port 50023 is device 3; the result is always 0 to 9.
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
        // Because onNewConnection refuses a second client with the same digit, at most one client
        // can match anyway.
        return; // only the first matching client is considered
    }
}

void NetServerDialog::on_pushButtonOpen_clicked()
{
    // Each opening starts the device list and the roster afresh.
    ui->comboBoxCurrentDevice->clear();
    roster.clear();
    const quint16 port = quint16(ui->spinBoxPort->value());
    if (server->listen(QHostAddress(ui->comboBoxIpAddr->currentText()), port)) {
        qDebug() << QStringLiteral("Server started listening on port %1").arg(port);
        ui->pushButtonClose->setEnabled(true);
        ui->pushButtonOpen->setEnabled(false);
    } else {
        qDebug() << "Failed to start server: " + server->errorString();
        emit reportMessage(tr("服务器打开失败: %1").arg(server->errorString()));
    }
}

bool NetServerDialog::isLinkOpen() const
{
    // The link counts as open while listening, with or without clients.
    return server->isListening();
}

QString NetServerDialog::statusText() const
{
    // Nothing is shown while no client is connected, even when listening.
    if (clients.isEmpty())
        return QString();
    // Example: with device 3 current and clients from ports 50023 and 50011, the text gives 3 as
    // current, then tags 50023 as current (蓝) and 50011 as other (红).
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
    // Signals are cut before disconnectFromHost so onClientDisconnected cannot remove the same
    // client again. removeClient drops the first entry, so the loop ends, and passing false keeps
    // the per-device disconnect message from showing.
    while (!clients.isEmpty()) {
        QTcpSocket *client = clients.first();
        // The socket reports itself gone at once unless it has unsent bytes;
        // either way it leaves because the user closed the server.
        client->disconnect(this);
        client->disconnectFromHost();
        removeClient(client, false);
    }
    ui->pushButtonClose->setEnabled(false);
    ui->pushButtonOpen->setEnabled(true);
}

void NetServerDialog::on_pushButtonOK_clicked()
{
    const qint8 chosen = qint8(quint8(ui->comboBoxCurrentDevice->currentText().toUInt()));
    // Choosing the device already current changes nothing and signals no page.
    if (chosen == sharedCurrentDevice)
        return;
    sharedCurrentDevice = chosen;
    // Every page, this one included, updates its roster and list and emits currentDeviceChanged.
    for (NetServerDialog *page : qAsConst(allPages()))
        page->currentDeviceSwitched(chosen);
}

void NetServerDialog::currentDeviceSwitched(int device)
{
    roster.setCurrentDevice(device);
    showCurrentDeviceInList();
    emit currentDeviceChanged(device);
}

void NetServerDialog::showCurrentDeviceInList()
{
    QComboBox *list = ui->comboBoxCurrentDevice;
    // findText gives -1 when this page has no client with that digit, which also clears the
    // selection.
    list->setCurrentIndex(sharedCurrentDevice < 0 ? -1 : list->findText(QString::number(sharedCurrentDevice)));
}

void NetServerDialog::onNewConnection()
{
    // One newConnection signal can stand for several waiting sockets, so all pending ones are
    // taken here.
    while (server->hasPendingConnections()) {
        QTcpSocket *client = server->nextPendingConnection();
        // Stored first, because deviceOf and clientName read this property.
        client->setProperty(kRemotePortProperty, client->peerPort());
        const int device = deviceOf(client);
        if (deviceTaken(device)) {
            // Two radars under one digit would be read as one device with
            // alternating heights.
            qDebug() << "Client refused, device number taken: " + clientName(client);
            emit reportMessage(tr("设备号重复!") + QLatin1Char(' ') + clientName(client));
            // The refused socket is never listed or connected to this page; deleteLater frees it
            // once control returns to the event loop.
            client->abort();
            client->deleteLater();
            continue;
        }
        clients.append(client);
        qDebug() << "Client connected: " + clientName(client);
        ui->comboBoxCurrentDevice->addItem(QString::number(device));
        showCurrentDeviceInList();
        roster.arrive(device, clientName(client));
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
    // Bytes are counted for every device, current or not.
    roster.noteBytes(deviceOf(client));
    if (matchesCurrentDevice(client)) {
        emit sendData(data);
    } else {
        emit sendData2(data);
        // Other devices' data is emitted twice: once plain and once with the device number.
        emit sendData2FromDevice(data, deviceOf(client));
    }
}

void NetServerDialog::onClientDisconnected()
{
    // sender() is the socket whose disconnected signal ran; a sender of another type is ignored.
    if (auto *client = qobject_cast<QTcpSocket *>(sender()))
        removeClient(client, true);
}

void NetServerDialog::removeClient(QTcpSocket *client, bool byItself)
{
    qDebug() << "Client disconnected: " + clientName(client);
    const int device = deviceOf(client);
    // Read before the client leaves the list, while it can still match the current device.
    const bool wasCurrent = matchesCurrentDevice(client);
    const int item = ui->comboBoxCurrentDevice->findText(QString::number(device));
    if (item >= 0)
        ui->comboBoxCurrentDevice->removeItem(item);
    // Removing an item can move the selection, so the current device is selected again.
    showCurrentDeviceInList();
    // Once the client leaves the list, deviceTaken no longer counts its digit and a new client may
    // take it.
    clients.removeAll(client);
    clientReader.remove(client);
    // Nothing a leaving socket still signals concerns this page.
    client->disconnect(this);
    // deleteLater, since removeClient can run inside the socket's own disconnected signal.
    client->deleteLater();
    roster.leave(device);
    // Only the current device leaving by itself is reported; a close the user made stays silent.
    if (wasCurrent && byItself)
        emit reportMessage(tr("设备%1已断开!").arg(device));
    // Emitted on every removal, whether the client left or the user closed the server.
    emit deviceDeparted(device);
}
