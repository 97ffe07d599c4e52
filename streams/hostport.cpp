/*
 * Splits at the last colon, so an IPv6 host keeps its own colons in the name. Then it strips one
 * pair of brackets that surrounds the whole host.
 */
#include "hostport.h"

bool splitHostPort(const QString &value, QString *host, quint16 *port)
{
    const int colon = value.lastIndexOf(QLatin1Char(':'));
    // -1 means there is no colon, and 0 means the host part is empty.
    if (colon <= 0)
        return false;
    QString name = value.left(colon);
    if (name.startsWith(QLatin1Char('[')) && name.endsWith(QLatin1Char(']')))
        name = name.mid(1, name.size() - 2);
    bool ok = false;
    const uint number = value.mid(colon + 1).toUInt(&ok, 10);
    // "[]:80" reaches here with an empty name and is refused.
    if (!ok || number == 0 || number > 65535 || name.isEmpty())
        return false;
    *host = name;
    *port = quint16(number);
    return true;
}
