#ifndef LINKTRAFFIC_H
#define LINKTRAFFIC_H

#include <QLoggingCategory>

// Debug lines of every chunk a link page receives ("COM Read:", "收到 %1 字节数据",
// "Data from %1: %2"). Like every "velmoro.*" category it writes debug lines
// only while the file log is on: dozens of radars on the TCP server would
// otherwise have their bytes formatted and written to stderr for nothing.
Q_DECLARE_LOGGING_CATEGORY(lcLinkTraffic)

#endif // LINKTRAFFIC_H
