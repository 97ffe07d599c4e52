#ifndef CONFIGFRAME_H
#define CONFIGFRAME_H

#include <QtGlobal>

// Layout of the configuration frames of the 24G and 77G radars (both directions):
//   0 4B 'K', 1 4C 'L', 2 command, 3..4 total length (LE, header and checksum
//   included), 5..6 00 00, 7 access flag, 8.. payload, last byte sum8 of the rest.
namespace ConfigFrame {

constexpr char Header[] = {'\x4B', '\x4C'};
constexpr int CommandOffset = 2;
constexpr int LengthOffset = 3;
constexpr int AccessOffset = 7;
constexpr int PayloadOffset = 8;
constexpr int MinLength = 9; // a read request: no payload
constexpr int MaxLength = 4096;

constexpr quint8 ReadAccess = 0x00;
constexpr quint8 WriteAccess = 0x01;

// The radar's native height frame starts with "KL" and command 0x0D; the
// configuration side treats it as a fixed 10-byte frame whatever its length field
// says and never tests its checksum.
constexpr quint8 HeightFrameCommand = 0x0D;
constexpr int HeightFrameLength = 10;

// The buffers a form parses in never grow beyond this before a chunk is appended.
constexpr int BufferLimit = 4096;

} // namespace ConfigFrame

#endif // CONFIGFRAME_H
