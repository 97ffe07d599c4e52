/*
 * Keeps one TCP client connection to a typed host and port, forwarding received bytes on sendData
 * and writing only while connected. Pressing Connect stores the peer, sets keepConnected and
 * starts the first try. While keepConnected holds, onError and onDisconnected arm the single-shot
 * retry timer through scheduleRetry; the wait doubles up to the cap and goes back to the first
 * value on success. giveUp clears keepConnected before it touches the socket, so the signals that
 * follow start no retry.
 */
#include "netform.h"
#include "ui_netform.h"

#include "linktraffic.h"

#include <QDebug>
#include <QHostAddress>

NetForm::NetForm(QWidget *parent)
    : PageDialog(parent)
    , ui(new Ui::NetForm)
{
    ui->setupUi(this);
    connect(&socket, &QTcpSocket::connected, this, &NetForm::onConnected);
    connect(&socket, &QTcpSocket::disconnected, this, &NetForm::onDisconnected);
    connect(&socket, &QTcpSocket::readyRead, this, &NetForm::onReadyRead);
    connect(&socket, &QTcpSocket::errorOccurred, this, &NetForm::onError);
    // Each try is armed once by scheduleRetry; the timer never fires again by itself, so a
    // connection that came up is not prodded.
    retryTimer.setSingleShot(true);
    connect(&retryTimer, &QTimer::timeout, this, &NetForm::retryConnection);
}

NetForm::~NetForm()
{
    // The socket closes itself after this page's other members are gone.
    socket.disconnect(this);
    delete ui;
}

void NetForm::retranslateUi()
{
    ui->retranslateUi(this);
}

bool NetForm::isLinkOpen() const
{
    return socket.state() == QAbstractSocket::ConnectedState;
}

void NetForm::closeLink()
{
    giveUp();
}

QString NetForm::statusText() const
{
    if (isLinkOpen())
        return QStringLiteral("%1:%2").arg(peerHost).arg(peerPortNumber);
    // Empty only when no try is armed and no wanted connection is under way: after giveUp both are
    // false; right after Connect, keepConnected is true and the socket is connecting, so the
    // waiting line shows.
    if (!retryTimer.isActive() && !(keepConnected && socket.state() != QAbstractSocket::UnconnectedState))
        return QString();
    const QString waiting = tr("等待设备…") + QStringLiteral(" %1:%2").arg(peerHost).arg(peerPortNumber);
    return lastError.isEmpty() ? waiting : waiting + QStringLiteral(" (%1)").arg(lastError);
}

QString NetForm::statusStyle(bool replied) const
{
    return replyStyle(replied && isLinkOpen());
}

void NetForm::tcpWrite(QByteArray data)
{
    // Writes made while not connected are dropped, not queued for the next connection.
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
    // Resets the backoff so that a later loss waits the first second again rather than the last
    // doubled value.
    nextRetryMs = kFirstRetryMs;
    lastError.clear();
}

void NetForm::onDisconnected()
{
    qDebug() << "与服务器断开连接";
    // keepConnected is false when the user asked for the disconnect, so a close from giveUp raises
    // neither linkLost nor a retry.
    if (keepConnected) {
        emit linkLost();
        scheduleRetry();
    }
}

void NetForm::onReadyRead()
{
    const QByteArray data = socket.readAll();
    // Empty reads are not forwarded, so listeners never see a zero-length chunk.
    if (data.isEmpty())
        return;
    qCDebug(lcLinkTraffic) << "收到" << data.size() << "字节数据";
    emit sendData(data);
}

void NetForm::onError(QAbstractSocket::SocketError error)
{
    const QString reason = socket.errorString();
    qDebug() << QStringLiteral("Socket错误 (%1): %2").arg(QString::number(int(error)), reason);
    emit reportMessage(reason);
    lastError = reason;
    // A failed try ends here, without a disconnected signal.
    if (keepConnected && socket.state() == QAbstractSocket::UnconnectedState)
        scheduleRetry();
}

void NetForm::on_pushButtonNetConnect_clicked()
{
    // A second press while connecting or connected starts over instead of
    // leaving the socket in a state it refuses to connect from.
    giveUp();
    // giveUp's disconnectFromHost can leave a socket closing while unsent bytes drain; abort
    // forces it back to unconnected so connectToHost is accepted.
    if (socket.state() != QAbstractSocket::UnconnectedState)
        socket.abort();
    peerHost = ui->lineEditIP->text();
    peerPortNumber = quint16(ui->spinBoxNetPortNum->value());
    // Set only after giveUp, which cleared it, so the disconnect of the previous connection
    // started no retry.
    keepConnected = true;
    connectToPeer();
}

void NetForm::on_pushButtonNetDisconnect_clicked()
{
    giveUp();
}

void NetForm::giveUp()
{
    // Cleared before the socket calls below, because abort or disconnectFromHost can signal
    // disconnected at once, and onDisconnected must then stay quiet.
    keepConnected = false;
    retryTimer.stop();
    nextRetryMs = kFirstRetryMs;
    lastError.clear();
    // A socket still looking up or connecting would only note the wish and go on
    // connecting (to an unreachable host for minutes); give up the attempt now.
    if (socket.state() == QAbstractSocket::HostLookupState
        || socket.state() == QAbstractSocket::ConnectingState)
        socket.abort();
    else
        socket.disconnectFromHost();
}

void NetForm::connectToPeer()
{
    socket.connectToHost(peerHost, peerPortNumber, QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);
}

void NetForm::retryConnection()
{
    retryTimer.stop();
    // A retry that fires after the user gave up, or while the socket is already busy, does
    // nothing.
    if (keepConnected && socket.state() == QAbstractSocket::UnconnectedState)
        connectToPeer();
}

void NetForm::scheduleRetry()
{
    // A try already armed is kept together with its wait, so a second call for the same loss
    // neither restarts the timer nor doubles the wait twice.
    if (retryTimer.isActive())
        return;
    retryTimer.start(nextRetryMs);
    // Worked sequence: waits of 1000, 2000, 4000, 8000 and 16000 ms; the next doubling gives
    // 32000, which is cut to 30000 and stays there.
    nextRetryMs = qMin(nextRetryMs * 2, kLongestRetryMs);
}
