#ifndef CHECKSUMS_H
#define CHECKSUMS_H

#include <QByteArray>
#include <QtGlobal>

// Checksums shared by every frame format the radars speak. Each one is a plain
// function over bytes; tests pin them to the published check values.

// CRC-16/XMODEM kept to 14 bits: width 16, polynomial 0x1021, initial value
// 0x0000, no reflection, no final XOR, result masked with 0x3FFF.
// Check value of "123456789" before the mask: 0x31C3. Used by the 1000M debug frame.
quint16 crc16Ccitt14(const quint8 *data, int count);

// CRC-16/MODBUS: width 16, polynomial 0x8005 reflected (0xA001), initial value
// 0xFFFF, input and output reflected, no final XOR. Check value of "123456789": 0x4B37.
quint16 crc16Modbus(const quint8 *data, unsigned int count);

// Sum of all bytes modulo 256; an empty array gives 0.
quint8 sum8(const QByteArray &data);

// Sum of the first count bytes modulo 256; a count of 0 or less gives 0.
quint8 sum8Buffer(qint16 count, const quint8 *data);

#endif // CHECKSUMS_H
