#ifndef RADARPAYLOADS_H
#define RADARPAYLOADS_H

#include "byteorder.h"

#include <QByteArray>
#include <QMetaType>
#include <QString>
#include <QVector>

#include <array>
#include <optional>

// Payloads of the configuration messages that the 24G and 77G radars exchange
// with the tool, on the byte stream (inside a configuration frame; offsets below
// are within the whole frame) and on CAN (offsets within the CAN payload). All
// multi-byte fields are little-endian unless stated. Decoders take a whole frame
// or CAN payload and return nothing when it is too short for its fields; they
// read nothing beyond the end.

// The six tuning values of the radar's detector. The serial command 0x3D carries
// all six in this order; on CAN they travel as two halves (detectGate, breakGate,
// pulseWidth) and (adjust, speedMin, speedMax).
struct ADVANCE_PARAM_t
{
    quint16 detectGate = 0;
    quint16 breakGate = 0;
    quint16 pulseWidth = 0;
    quint16 speedMin = 0;
    quint16 speedMax = 0;
    quint16 adjust = 0;
};
Q_DECLARE_METATYPE(ADVANCE_PARAM_t)

namespace RadarPayloads {

// Serial 0x0B reply (8-9 device type, 10-13 version bytes) and CAN 0x32A
// (0-1 device type, 2-5 version bytes).
struct DeviceInfo
{
    quint16 deviceType = 0;
    std::array<quint8, 4> version{};

    // "1.2.3.4"
    QString versionText() const;
    // The boot loader answers with version byte 1 equal to 10 or 11.
    bool fromBootLoader() const { return version[0] == 10 || version[0] == 11; }

    static std::optional<DeviceInfo> fromSerialReply(const QByteArray &frame);
    static std::optional<DeviceInfo> fromCanReply(const QByteArray &payload);
};

// The radar keeps a device description and a location description, each in a
// 32-byte field of UTF-8 text padded with zero bytes. On CAN both fields travel
// together as one 64-byte text block.
struct BasicInfo
{
    static constexpr int FieldSize = 32;
    static constexpr int BlockSize = 2 * FieldSize;

    quint16 deviceType = 0;
    QString description;
    QString location;

    // Serial 0x01 reply: 8-9 device type, 10-41 description, 42-73 location.
    static std::optional<BasicInfo> fromSerialReply(const QByteArray &frame);

    // The text as a field: UTF-8 cut at 32 bytes (a character may be cut in
    // two) or padded with zero bytes.
    static QByteArray field(const QString &text);
    // Description field followed by location field.
    static QByteArray textBlock(const QString &description, const QString &location);
    // A field read up to its first zero byte.
    static QString fieldText(const QByteArray &bytes, int offset);
};

// The radar's own ports; every setting is the index of its item in the form's
// combo boxes, which is also the radar's code.
struct PortConfig
{
    quint8 uartBaud = 0;
    quint8 uartParity = 0;
    quint8 rs232Baud = 0;
    quint8 rs232Parity = 0;
    quint8 rs485Baud = 0;
    quint8 rs485Parity = 0;
    quint8 canBaud = 0;

    // The 7-byte record of the serial write and of CAN 0x317: UART baud, UART
    // parity, RS485 baud, RS485 parity, RS232 baud, RS232 parity, CAN baud.
    QByteArray record() const;

    // Serial 0x06 reply: the record at 8-14 (RS485 before RS232).
    static std::optional<PortConfig> fromSerialReply(const QByteArray &frame);
    // CAN 0x316: UART, RS232 (before RS485), RS485, CAN at 0-6; status at 7.
    static std::optional<PortConfig> fromCanReply(const QByteArray &payload);

    // The CAN identifier as 4 bytes (serial write 23-26, CAN 0x31B).
    static QByteArray canIdBytes(quint32 canId);
    // Serial 0x06 reply 15-18.
    static std::optional<quint32> canIdFromSerialReply(const QByteArray &frame);
    // CAN 0x31A: identifier at 0-3, status at 5.
    static std::optional<quint32> canIdFromCanReply(const QByteArray &payload);
};

// Detection parameters. Display mode codes: 0, 1 or 4.
// Port-enable flags: bit 0 UART, bit 1 RS485, bit 2 RS232.
struct DetectionParams
{
    quint16 deviceNumber = 0;
    quint16 detectPeriod = 0;
    quint8 displayMode = 0;
    quint8 canProtocol = 0;
    quint8 comProtocol = 0;
    quint8 portEnables = 0;

    // The 18-byte record of the serial write; reserved bytes are 0.
    QByteArray record() const;
    // CAN 0x30B: device number (low byte), CAN protocol, COM protocol, period,
    // display mode, port enables.
    QByteArray canPayload() const;

    // Serial 0x3C reply: the record at 8-25.
    static std::optional<DetectionParams> fromSerialReply(const QByteArray &frame);
    // CAN 0x30A: the layout of canPayload() plus a status at 7.
    static std::optional<DetectionParams> fromCanReply(const QByteArray &payload);
};

namespace AdvanceParams {
// The six values in field order (serial write after the write guard).
QByteArray payload(const ADVANCE_PARAM_t &param);
// CAN 0x30F / 0x30E: detectGate, breakGate, pulseWidth.
QByteArray canFirstHalf(const ADVANCE_PARAM_t &param);
// CAN 0x313 / 0x312: adjust, speedMin, speedMax.
QByteArray canSecondHalf(const ADVANCE_PARAM_t &param);

// Serial 0x3D reply: the six values at 8-19.
std::optional<ADVANCE_PARAM_t> fromSerialReply(const QByteArray &frame);
// Fields of the other half stay 0.
std::optional<ADVANCE_PARAM_t> fromCanFirstHalf(const QByteArray &payload);
std::optional<ADVANCE_PARAM_t> fromCanSecondHalf(const QByteArray &payload);
} // namespace AdvanceParams

// Serial 0x0C reply: exactly 1033 bytes, 512 samples at 8..1031, checksum last.
namespace EchoData {
constexpr int SampleCount = 512;
constexpr int FrameLength = 8 + 2 * SampleCount + 1;
std::optional<QVector<quint16>> samplesFromReply(const QByteArray &frame);
} // namespace EchoData

// Height frames a radar sends on CAN. Heights are rounded to single precision.
namespace CanHeight {
constexpr quint32 KlvIdentifier = 0x535;
// 0x70C + 16 x device number, within 16 bits.
quint32 nra24Identifier(quint16 deviceNumber);
// Bytes 2-3: range in cm, big-endian.
std::optional<double> nra24Height(const QByteArray &payload);

// Bytes 3-5: height in mm, big-endian 24-bit; bytes 6-7: CRC-16/MODBUS of bytes
// 0-5, little-endian.
struct KlvFrame
{
    quint32 heightCode = 0;
    quint16 receivedCheck = 0;
    quint16 computedCheck = 0;
    bool checkMatches() const { return receivedCheck == computedCheck; }
    // The height, or 0 when the check value does not match.
    double height() const;
};
std::optional<KlvFrame> klvFrame(const QByteArray &payload);
} // namespace CanHeight

} // namespace RadarPayloads

Q_DECLARE_METATYPE(RadarPayloads::DeviceInfo)
Q_DECLARE_METATYPE(RadarPayloads::BasicInfo)
Q_DECLARE_METATYPE(RadarPayloads::PortConfig)
Q_DECLARE_METATYPE(RadarPayloads::DetectionParams)

#endif // RADARPAYLOADS_H
