#ifndef QVPAYLOADS_H
#define QVPAYLOADS_H

#include <QByteArray>
#include <QString>

#include <array>
#include <optional>

// Payloads of the 1000M radar's settings commands. Decoders take a whole reply
// frame (header to checksum; offsets below are within it) and return nothing
// when it is too short for its fields. Texts that the form translates are left
// to it: the decoders hand out codes and indexes.
namespace QvPayloads {

// Reply 0x70: 5 model code; 6..8 version major, minor, patch; 9 output type;
// 10 not used; 11 antenna scan; 12 output period code.
struct RadarInfo
{
    quint8 modelCode = 0;
    std::array<quint8, 3> version{};
    quint8 outputType = 0;
    bool antennaScanOn = false;
    quint8 periodCode = 0;

    static std::optional<RadarInfo> fromReply(const QByteArray &frame);

    // "2 - HX200", "3 - HX300", "5 - HX500"; nothing for other codes, which
    // leave the model shown unchanged.
    std::optional<QString> modelText() const;
    // "1.4.2"
    QString versionText() const;
    // The output type (0 none, 1 target, 2 plot, 3 simulate) as the index of its
    // text; nothing for other values, which leave the type shown unchanged.
    std::optional<int> outputTypeIndex() const;
    // The period shows half the code, "10ms" for code 20; code 0 gives "0ms".
    QString periodText() const;
    // The rate is 1000 / code in 'g' format with six digits, "50Hz" for code 20,
    // "333.333Hz" for code 3; code 0 gives "infHz".
    QString outputRateText() const;
};

// Reply 0x20 to a read: 5..8 four further detection bytes (kept and written
// back unchanged), 9 protocol number, 10 detection period. The radar answers a
// write with an 8-byte frame instead (DetectionWriteResult).
struct DetectionSettings
{
    std::array<quint8, 4> reserved{}; // zero until a read reply has arrived
    quint8 protocolNumber = 0;
    quint8 detectPeriod = 0;

    // Nothing for an 8-byte frame (a write result) or one too short for byte 10.
    static std::optional<DetectionSettings> fromReadReply(const QByteArray &frame);
    // Write 0x20, 6 bytes: the reserved bytes, protocol number, detection period.
    QByteArray writePayload() const;
};

// Reply 0x20 of exactly 8 bytes: the answer to a write, bytes 4..5 a status
// (LE), 0 meaning done.
struct DetectionWriteResult
{
    static constexpr int Length = 8;
    quint16 status = 0;

    static std::optional<DetectionWriteResult> fromReply(const QByteArray &frame);
    bool succeeded() const { return status == 0; }
    // What the form puts in place of %1: "20" (the command in upper-case
    // hexadecimal) in "完成(%1)!" on success, the status in decimal in
    // "错误(%1)!" otherwise.
    QString reportArgument() const;
};

// Reply 0x24 to a read or a write: 5 baud-rate index, 6 device number.
struct PortSettings
{
    quint8 baudIndex = 0;
    quint8 deviceNumber = 0;

    static std::optional<PortSettings> fromReply(const QByteArray &frame);
    // Write 0x24, 2 bytes: baud-rate index, device number.
    QByteArray writePayload() const;
};

} // namespace QvPayloads

#endif // QVPAYLOADS_H
