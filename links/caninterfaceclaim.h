#ifndef CANINTERFACECLAIM_H
#define CANINTERFACECLAIM_H

#include <QString>

#include <memory>

// A CAN interface open in this process, named by plug-in and interface. Two
// devices on one interface would hand the forms every frame twice (the
// "chuangxin" adapter's default wiring, SocketCAN can0, is the interface a
// "socketcan" link on can0 opens), so an interface is opened once: whoever
// holds its claim has it until the claim is destroyed. GUI thread only.
class CanInterfaceClaim
{
public:
    // The claim; null while another claim holds the interface.
    static std::unique_ptr<CanInterfaceClaim> take(const QString &plugin, const QString &interfaceName);

    ~CanInterfaceClaim();
    CanInterfaceClaim(const CanInterfaceClaim &) = delete;
    CanInterfaceClaim &operator=(const CanInterfaceClaim &) = delete;

private:
    explicit CanInterfaceClaim(const QString &key);

    const QString key;
};

#endif // CANINTERFACECLAIM_H
