#ifndef LINKKIND_H
#define LINKKIND_H

// The links of the connection menu. One numbering for the main window, the
// device forms and their link pages: the three serial variants share the
// serial page and port, the TCP client and server are the network links.
enum class LinkKind { Uart, Rs232, Rs485, TcpClient, Can, TcpServer };

inline bool isSerialLink(LinkKind link)
{
    return link == LinkKind::Uart || link == LinkKind::Rs232 || link == LinkKind::Rs485;
}

inline bool isNetworkLink(LinkKind link)
{
    return link == LinkKind::TcpClient || link == LinkKind::TcpServer;
}

#endif // LINKKIND_H
