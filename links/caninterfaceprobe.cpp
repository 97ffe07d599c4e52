/*
 * Answers the CAN links' interface questions from Linux: the index through if_nametoindex, and the
 * bit rate through one RTM_GETLINK request on a netlink route socket. bitRate sends the request
 * for the interface's index, reads one answer and hands it to bitRateFromLinkMessage. That
 * function walks the nested attributes down to the CAN bit timing. Every failure on the way gives
 * no rate rather than an error.
 */
#include "caninterfaceprobe.h"

#include <cstring>

#include <linux/can/netlink.h>
#include <linux/if_link.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

const QString CanInterfaceProbe::SocketCanPlugin = QStringLiteral("socketcan");

namespace {

// How long the kernel may take to answer a link request; it answers at once,
// the limit only keeps a broken system from freezing the caller.
constexpr int kAnswerTimeoutMs = 500;

// Netlink attributes: a 4-byte header (length, type) and a payload, each
// attribute padded to 4 bytes. Returns the payload of the attribute of the
// given type within data, or none.
std::optional<QByteArray> attribute(const QByteArray &data, unsigned short type)
{
    // Walks the attribute headers in order; a length shorter than a header, or one running past
    // the data, ends the walk with none.
    int at = 0;
    while (at + int(sizeof(rtattr)) <= data.size()) {
        rtattr header;
        std::memcpy(&header, data.constData() + at, sizeof header);
        if (header.rta_len < sizeof(rtattr) || at + int(header.rta_len) > data.size())
            return std::nullopt;
        // The nested flag may be set on container attributes.
        if ((header.rta_type & NLA_TYPE_MASK) == type)
            return data.mid(at + int(RTA_LENGTH(0)), int(header.rta_len - RTA_LENGTH(0)));
        // Steps by the padded length, so an attribute of length 6 takes 8 bytes.
        at += int(RTA_ALIGN(header.rta_len));
    }
    return std::nullopt;
}

// Closes the descriptor however the request ends.
struct SocketGuard
{
    int fd;
    ~SocketGuard()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

unsigned CanInterfaceProbe::interfaceIndex(const QString &name) const
{
    return ::if_nametoindex(name.toLocal8Bit().constData());
}

std::optional<quint32> CanInterfaceProbe::bitRate(const QString &name) const
{
    const unsigned index = interfaceIndex(name);
    // 0 means there is no such interface, so no request is sent.
    if (index == 0)
        return std::nullopt;
    const SocketGuard socket { ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE) };
    if (socket.fd < 0)
        return std::nullopt;
    // Without this receive timeout, a system that never answers would block recv, and with it the
    // caller, indefinitely.
    timeval timeout { 0, kAnswerTimeoutMs * 1000 };
    ::setsockopt(socket.fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);

    struct
    {
        nlmsghdr header;
        ifinfomsg link;
    } request {};
    request.header.nlmsg_len = sizeof request;
    request.header.nlmsg_type = RTM_GETLINK;
    request.header.nlmsg_flags = NLM_F_REQUEST;
    request.header.nlmsg_seq = 1;
    request.link.ifi_family = AF_UNSPEC;
    request.link.ifi_index = int(index);
    // The request must go out whole; a short send gives no rate.
    if (::send(socket.fd, &request, sizeof request, 0) != ssize_t(sizeof request))
        return std::nullopt;
    // A 32 KiB buffer for the single answer; recv returns at most that much.
    QByteArray answer(32768, '\0');
    const ssize_t received = ::recv(socket.fd, answer.data(), size_t(answer.size()), 0);
    if (received <= 0)
        return std::nullopt;
    answer.truncate(int(received));
    return bitRateFromLinkMessage(answer);
}

std::optional<quint32> CanInterfaceProbe::bitRateFromLinkMessage(const QByteArray &message)
{
    nlmsghdr header;
    if (message.size() < int(sizeof header))
        return std::nullopt;
    std::memcpy(&header, message.constData(), sizeof header);
    // The attributes begin after the netlink header and the ifinfomsg, aligned to 4 bytes;
    // nlmsg_len must cover both and fit within what was received.
    const int headerAndLink = int(NLMSG_LENGTH(sizeof(ifinfomsg)));
    if (header.nlmsg_type != RTM_NEWLINK || int(header.nlmsg_len) > message.size()
        || int(header.nlmsg_len) < headerAndLink)
        return std::nullopt;
    const QByteArray attributes = message.mid(int(NLMSG_ALIGN(headerAndLink)),
                                              int(header.nlmsg_len) - int(NLMSG_ALIGN(headerAndLink)));
    const std::optional<QByteArray> linkInfo = attribute(attributes, IFLA_LINKINFO);
    const std::optional<QByteArray> data = linkInfo ? attribute(*linkInfo, IFLA_INFO_DATA) : std::nullopt;
    const std::optional<QByteArray> timing = data ? attribute(*data, IFLA_CAN_BITTIMING) : std::nullopt;
    if (!timing || timing->size() < int(sizeof(quint32)))
        return std::nullopt;
    quint32 rate = 0;
    std::memcpy(&rate, timing->constData(), sizeof rate);
    // A rate of 0 is treated as unset, the same as no attribute.
    if (rate == 0)
        return std::nullopt;
    return rate;
}

const CanInterfaceProbe &CanInterfaceProbe::system()
{
    // One shared instance, built on first use.
    static const CanInterfaceProbe probe;
    return probe;
}
