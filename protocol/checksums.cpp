/*
 * Table-driven CRCs and 8-bit sums. Each 256-entry table is built at compile time by running the
 * bitwise CRC over every byte value. Each CRC loop then handles one byte per table lookup instead
 * of eight shift steps.
 */
#include "checksums.h"

namespace {

constexpr quint16 reverseBits16(quint16 value)
{
    quint16 reversed = 0;
    for (int bit = 0; bit < 16; ++bit) {
        reversed = quint16((reversed << 1) | (value & 1));
        value >>= 1;
    }
    return reversed;
}

// The radar documentation gives the MODBUS polynomial in its normal form;
// the bitwise routine below runs least significant bit first, so it needs the
// reflected form 0xA001.
constexpr quint16 kModbusPolynomial = 0x8005;
constexpr quint16 kModbusReflected = reverseBits16(kModbusPolynomial);
static_assert(kModbusReflected == 0xA001, "reflected MODBUS polynomial");

// Entry n is the reflected CRC of the single byte n: eight right shifts, each XORing 0xA001 when a
// 1 bit falls out.
struct ModbusTable {
    quint16 entries[256];
    constexpr ModbusTable() : entries()
    {
        for (int byte = 0; byte < 256; ++byte) {
            quint16 crc = quint16(byte);
            for (int bit = 0; bit < 8; ++bit)
                crc = (crc & 1) ? quint16((crc >> 1) ^ kModbusReflected) : quint16(crc >> 1);
            entries[byte] = crc;
        }
    }
};
constexpr ModbusTable kModbusTable;

struct CcittTable {
    quint16 entries[256];
    constexpr CcittTable() : entries()
    {
        for (int byte = 0; byte < 256; ++byte) {
            // The non-reflected table puts the byte in the high half and shifts left, XORing
            // 0x1021 whenever the top bit is set.
            quint16 crc = quint16(byte << 8);
            for (int bit = 0; bit < 8; ++bit)
                crc = (crc & 0x8000) ? quint16((crc << 1) ^ 0x1021) : quint16(crc << 1);
            entries[byte] = crc;
        }
    }
};
constexpr CcittTable kCcittTable;

} // namespace

quint16 crc16Ccitt14(const quint8 *data, int count)
{
    quint16 crc = 0x0000;
    for (int i = 0; i < count; ++i)
        crc = quint16((crc << 8) ^ kCcittTable.entries[((crc >> 8) ^ data[i]) & 0xFF]);
    // The mask keeps the low 14 bits, so the check value 0x31C3 becomes 0x31C3.
    return crc & 0x3FFF;
}

quint16 crc16Modbus(const quint8 *data, unsigned int count)
{
    quint16 crc = 0xFFFF;
    for (unsigned int i = 0; i < count; ++i)
        crc = quint16((crc >> 8) ^ kModbusTable.entries[(crc ^ data[i]) & 0xFF]);
    return crc;
}

quint8 sum8(const QByteArray &data)
{
    quint8 sum = 0;
    for (char byte : data)
        sum = quint8(sum + quint8(byte));
    return sum;
}

quint8 sum8Buffer(qint16 count, const quint8 *data)
{
    quint8 sum = 0;
    // qint16 caps count at 32767 bytes; a zero or negative count skips the loop.
    for (qint16 i = 0; i < count; ++i)
        sum = quint8(sum + data[i]);
    return sum;
}
