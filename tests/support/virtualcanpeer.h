#ifndef VIRTUALCANPEER_H
#define VIRTUALCANPEER_H

#include <QCanBus>
#include <QCanBusDevice>
#include <QCanBusFrame>
#include <QElapsedTimer>
#include <QTest>

#include <memory>

// A second device on Qt's virtual CAN bus, for tests that watch what a link
// sends and talk back to it. The bus is one TCP port for the whole machine,
// so other programs' frames may pass by: tests look for their own identifiers.
// The bus forwards a device's frames only once it has taken in that device's
// and the receiver's registration, which may come after both report being
// connected: firstThrough() repeats a frame until it is through.
namespace VirtualCanPeer {

// A device on the interface ("can0" or "can1"), connected; null when that failed.
inline std::unique_ptr<QCanBusDevice> connect(const QString &interfaceName)
{
    std::unique_ptr<QCanBusDevice> peer(QCanBus::instance()->createDevice(QStringLiteral("virtualcan"), interfaceName));
    if (!peer || !peer->connectDevice())
        return nullptr;
    if (!QTest::qWaitFor([&] { return peer->state() == QCanBusDevice::ConnectedState; }))
        return nullptr;
    return peer;
}

// The next frame with the identifier, skipping others, calling whileWaiting
// before each look; an invalid frame when none came in time.
template <class Action>
QCanBusFrame frameWithIdWhile(QCanBusDevice &peer, quint32 frameId, int timeoutMs, Action whileWaiting)
{
    QCanBusFrame found(QCanBusFrame::InvalidFrame);
    const bool foundInTime = QTest::qWaitFor(
        [&] {
            whileWaiting();
            while (peer.framesAvailable() > 0) {
                const QCanBusFrame frame = peer.readFrame();
                if (frame.frameId() == frameId) {
                    found = frame;
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
    return foundInTime ? found : QCanBusFrame(QCanBusFrame::InvalidFrame);
}

inline QCanBusFrame frameWithId(QCanBusDevice &peer, quint32 frameId, int timeoutMs = 5000)
{
    return frameWithIdWhile(peer, frameId, timeoutMs, [] {});
}

// Calls send every 200 ms until the peer gets a frame with the identifier, and
// returns that frame; an invalid frame when none came in time. A late copy may
// follow.
template <class Send>
QCanBusFrame firstThrough(QCanBusDevice &peer, quint32 frameId, Send send, int timeoutMs = 10000)
{
    constexpr qint64 resendMs = 200;
    QElapsedTimer sinceSent;
    return frameWithIdWhile(peer, frameId, timeoutMs, [&] {
        if (!sinceSent.isValid() || sinceSent.hasExpired(resendMs)) {
            send();
            sinceSent.start();
        }
    });
}

} // namespace VirtualCanPeer

#endif // VIRTUALCANPEER_H
