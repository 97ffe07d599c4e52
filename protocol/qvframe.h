#ifndef QVFRAME_H
#define QVFRAME_H

#include <QtGlobal>

// Layout of the frames of the 1000M radars (both directions; the 77G radars
// speak it for their firmware update):
//   0 51 'Q', 1 56 'V', 2 command, 3 total length (header and checksum
//   included, 6 to 255), 4 access flag, 5.. payload, last byte sum8 of the rest.
namespace QvFrame {

constexpr char Header[] = {'\x51', '\x56'};
constexpr int CommandOffset = 2;
constexpr int LengthOffset = 3;
constexpr int AccessOffset = 4;
constexpr int PayloadOffset = 5;
constexpr int MinLength = 6; // a read request: no payload
constexpr int MaxLength = 255;
constexpr int MaxPayload = MaxLength - MinLength;

constexpr quint8 ReadAccess = 0x01;
constexpr quint8 WriteAccess = 0x00;

// The receive buffer never grows beyond this before a chunk is appended.
constexpr int BufferLimit = 4096;

} // namespace QvFrame

// Command codes of the 1000M frames.
namespace QvCommand {
constexpr quint8 RadarInfo = 0x70;
constexpr quint8 DetectionSettings = 0x20;
constexpr quint8 PortSettings = 0x24;
constexpr quint8 EnterUpdate = 0x1B;
constexpr quint8 UpdateReady = 0x1C;
constexpr quint8 ProgramBlock = 0x1D;
constexpr quint8 UpdateFinish = 0x1E;
constexpr quint8 LeaveUpdate = 0x1F;
} // namespace QvCommand

#endif // QVFRAME_H
