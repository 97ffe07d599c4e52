#ifndef CANADAPTERRECORDS_H
#define CANADAPTERRECORDS_H

#include <QMetaType>
#include <QtGlobal>

#include <cstddef>

// The three records the "chuangxin" adapter calls exchange. Their sizes and
// field offsets are fixed by the adapter's interface; the static_asserts below
// keep the compiler from moving a field. Multi-byte fields are little-endian,
// which is the byte order of every machine this tool runs on.

// One CAN frame, received or to send.
struct VCI_CAN_OBJ
{
    quint32 id;
    quint32 timeStamp; // 0.1 ms units, valid when timeFlag is 1
    quint8 timeFlag;
    quint8 unused;     // 0 when sending
    quint8 remoteFlag; // 1 = remote frame
    quint8 extendedFlag; // 1 = 29-bit identifier
    quint8 dataLen;    // 0 to 8
    quint8 data[8];
    quint8 reserved[3]; // 0 when sending
};

// What the adapter tells about itself; the link reads only the four named fields.
struct VCI_BOARD_INFO
{
    quint16 hw_Version;
    quint8 unused1[4];
    quint16 in_Version;
    quint16 irq_Num;
    quint8 can_Num; // number of CAN channels
    quint8 unused2[69];
};

// Set-up of one channel: acceptance filter, bit timing and mode.
struct VCI_INIT_RECORD
{
    quint32 accCode;
    quint32 accMask;
    quint32 reserved; // 0
    quint8 filter;
    quint8 timing0;
    quint8 timing1;
    quint8 mode; // 0 = normal
};

static_assert(sizeof(VCI_CAN_OBJ) == 24, "VCI_CAN_OBJ is 24 bytes");
static_assert(offsetof(VCI_CAN_OBJ, id) == 0, "VCI_CAN_OBJ layout");
static_assert(offsetof(VCI_CAN_OBJ, timeStamp) == 4, "VCI_CAN_OBJ layout");
static_assert(offsetof(VCI_CAN_OBJ, timeFlag) == 8, "VCI_CAN_OBJ layout");
static_assert(offsetof(VCI_CAN_OBJ, unused) == 9, "VCI_CAN_OBJ layout");
static_assert(offsetof(VCI_CAN_OBJ, remoteFlag) == 10, "VCI_CAN_OBJ layout");
static_assert(offsetof(VCI_CAN_OBJ, extendedFlag) == 11, "VCI_CAN_OBJ layout");
static_assert(offsetof(VCI_CAN_OBJ, dataLen) == 12, "VCI_CAN_OBJ layout");
static_assert(offsetof(VCI_CAN_OBJ, data) == 13, "VCI_CAN_OBJ layout");
static_assert(offsetof(VCI_CAN_OBJ, reserved) == 21, "VCI_CAN_OBJ layout");

static_assert(sizeof(VCI_BOARD_INFO) == 80, "VCI_BOARD_INFO is 80 bytes");
static_assert(offsetof(VCI_BOARD_INFO, hw_Version) == 0, "VCI_BOARD_INFO layout");
static_assert(offsetof(VCI_BOARD_INFO, in_Version) == 6, "VCI_BOARD_INFO layout");
static_assert(offsetof(VCI_BOARD_INFO, irq_Num) == 8, "VCI_BOARD_INFO layout");
static_assert(offsetof(VCI_BOARD_INFO, can_Num) == 10, "VCI_BOARD_INFO layout");

static_assert(sizeof(VCI_INIT_RECORD) == 16, "VCI_INIT_RECORD is 16 bytes");
static_assert(offsetof(VCI_INIT_RECORD, accCode) == 0, "VCI_INIT_RECORD layout");
static_assert(offsetof(VCI_INIT_RECORD, accMask) == 4, "VCI_INIT_RECORD layout");
static_assert(offsetof(VCI_INIT_RECORD, reserved) == 8, "VCI_INIT_RECORD layout");
static_assert(offsetof(VCI_INIT_RECORD, filter) == 12, "VCI_INIT_RECORD layout");
static_assert(offsetof(VCI_INIT_RECORD, timing0) == 13, "VCI_INIT_RECORD layout");
static_assert(offsetof(VCI_INIT_RECORD, timing1) == 14, "VCI_INIT_RECORD layout");
static_assert(offsetof(VCI_INIT_RECORD, mode) == 15, "VCI_INIT_RECORD layout");

// Records cross from the poll thread to the GUI thread inside queued signals.
Q_DECLARE_METATYPE(VCI_CAN_OBJ)
Q_DECLARE_METATYPE(VCI_BOARD_INFO)

#endif // CANADAPTERRECORDS_H
