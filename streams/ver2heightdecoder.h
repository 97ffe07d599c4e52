#ifndef VER2HEIGHTDECODER_H
#define VER2HEIGHTDECODER_H

#include "heightdecoders.h"

#include <QByteArray>

// Debug output frame ("VER2") of the 1000M radar, 22 bytes:
//   0..1 AA 55, 2..3 height in units of 0.1 m (LE), 4..19 not read,
//   20..21 crc16Ccitt14 of bytes 0..19 (LE).
// Takes at most one frame out of the buffer, like the decoders of
// heightdecoders.h: the bytes before it stay, a frame cut off at the end waits
// ("Receive Data Not Complete."). A frame whose check value does not match gives
// no height; *record gets tag "VER2", checksum = received value, checksumActual =
// computed CRC. The check value is 14 bits wide, so a received value of 0x4000 or
// more never matches.
int decodeVer2Height(QByteArray &buffer, double *height, ChecksumRecord *record);

#endif // VER2HEIGHTDECODER_H
