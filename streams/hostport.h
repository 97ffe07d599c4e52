#ifndef HOSTPORT_H
#define HOSTPORT_H

#include <QString>

// "HOST:PORT" as typed on a command line, split at the last colon; an IPv6 host
// may be written in brackets. False for a missing host or a port outside 1-65535.
bool splitHostPort(const QString &value, QString *host, quint16 *port);

#endif // HOSTPORT_H
