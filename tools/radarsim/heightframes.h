#ifndef HEIGHTFRAMES_H
#define HEIGHTFRAMES_H

#include "radaroutput.h"

#include <QVector>

// Encoders of the height output protocols, one frame per measured height.
// Values are rounded to the protocol's unit and clamped to its field.
namespace HeightFrames {

// KLV, 10 bytes: 4B 4C 0D 0A, millimetres (24-bit big-endian), validity,
// CRC-16/MODBUS of bytes 0-7 (low byte first).
RadarOutput klv(double metres, quint8 validity);

// NRA24, two 14-byte messages per measurement as the sensor sends them: the
// target status 0x070B (one target) and the target information 0x070C with the
// range in centimetres (big-endian) at 6-7; sum of bytes 4-10 at 11; 55 55.
RadarOutput nra24Status();
RadarOutput nra24Target(double metres);

// TF03, 9 bytes: 59 59, centimetres (little-endian), strength, temperature, sum.
RadarOutput tf03(double metres);

// "48", 3 bytes: 48, low and high seven bits of one 14-bit count of 2.5 cm.
RadarOutput protocol48(double metres);

// 1000M debug frame VER2, 22 bytes: AA 55, decimetres (little-endian), 16 bytes
// not used, crc16Ccitt14 of bytes 0-19 (little-endian).
RadarOutput ver2(double metres);

// CAN_KLV, identifier 0x535: millimetres (24-bit big-endian) at 3-5,
// CRC-16/MODBUS of bytes 0-5 at 6-7 (low byte first).
RadarOutput canKlv(double metres);

// CAN_NRA24, identifier 0x70C + 16 x device number (an extended frame where that
// exceeds 11 bits): centimetres (big-endian) at 2-3.
RadarOutput canNra24(double metres, quint16 deviceNumber);

// The echo waveform: 512 samples, a noise floor with a peak at the target,
// all below 4096 like the samples of a 12-bit converter (the echo viewer's scale).
QVector<quint16> echoSamples(double metres);

} // namespace HeightFrames

#endif // HEIGHTFRAMES_H
