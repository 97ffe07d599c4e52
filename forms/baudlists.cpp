#include "baudlists.h"

QStringList baudList24G()
{
    return { QStringLiteral("921600"), QStringLiteral("460800"), QStringLiteral("230400"),
             QStringLiteral("115200"), QStringLiteral("57600"), QStringLiteral("38400"),
             QStringLiteral("19200"), QStringLiteral("9600"), QStringLiteral("4800"),
             QStringLiteral("2400"), QStringLiteral("1200") };
}

QStringList baudList1000M()
{
    return { QStringLiteral("3000000"), QStringLiteral("921600"), QStringLiteral("750000"),
             QStringLiteral("460800"), QStringLiteral("230400"), QStringLiteral("115200"),
             QStringLiteral("57600"), QStringLiteral("56000"), QStringLiteral("38400"),
             QStringLiteral("19200"), QStringLiteral("9600") };
}
