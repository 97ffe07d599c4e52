/*
 * Decodes 1000M settings replies at fixed offsets within the whole frame and encodes the matching
 * write payloads. Each decoder first checks that its last field lies before the checksum and
 * returns nothing when it does not. RadarInfo then turns its raw codes into display texts.
 */
#include "qvpayloads.h"

#include "byteorder.h"
#include "qvframe.h"

#include <limits>

namespace {

quint8 u8(const QByteArray &bytes, int offset)
{
    return quint8(bytes.at(offset));
}

// The last byte of a frame is its checksum: a field at offset needs offset + 2 bytes.
bool holdsByte(const QByteArray &frame, int offset)
{
    // A field at offset 12 is the 13th byte and the checksum follows it, so the frame needs 14
    // bytes.
    return frame.size() >= offset + 2;
}

} // namespace

namespace QvPayloads {

std::optional<RadarInfo> RadarInfo::fromReply(const QByteArray &frame)
{
    if (!holdsByte(frame, 12))
        return std::nullopt;
    RadarInfo info;
    info.modelCode = u8(frame, 5);
    // Bytes 6, 7 and 8 become major, minor and patch.
    for (int k = 0; k < 3; ++k)
        info.version[size_t(k)] = u8(frame, 6 + k);
    info.outputType = u8(frame, 9);
    // Byte 10 is skipped, and any nonzero scan byte counts as on.
    info.antennaScanOn = u8(frame, 11) != 0;
    info.periodCode = u8(frame, 12);
    return info;
}

std::optional<QString> RadarInfo::modelText() const
{
    switch (modelCode) {
    case 2:
        return QStringLiteral("2 - HX200");
    case 3:
        return QStringLiteral("3 - HX300");
    case 5:
        return QStringLiteral("5 - HX500");
    default:
        return std::nullopt;
    }
}

QString RadarInfo::versionText() const
{
    return QStringLiteral("%1.%2.%3").arg(version[0]).arg(version[1]).arg(version[2]);
}

std::optional<int> RadarInfo::outputTypeIndex() const
{
    // outputType is unsigned, so only the upper bound needs checking.
    if (outputType > 3)
        return std::nullopt;
    return outputType;
}

QString RadarInfo::periodText() const
{
    // The shift truncates, so code 21 shows "10ms", the same as code 20.
    return QString::number(periodCode >> 1) + QStringLiteral("ms");
}

QString RadarInfo::outputRateText() const
{
    // Code 0 avoids dividing by zero: infinity formats as "inf".
    const double rate = periodCode == 0 ? std::numeric_limits<double>::infinity() : 1000.0 / periodCode;
    return QString::number(rate, 'g', 6) + QStringLiteral("Hz");
}

std::optional<DetectionSettings> DetectionSettings::fromReadReply(const QByteArray &frame)
{
    // An 8-byte frame is always treated as a write result and never decoded as a read reply.
    if (frame.size() == DetectionWriteResult::Length || !holdsByte(frame, 10))
        return std::nullopt;
    DetectionSettings settings;
    for (int k = 0; k < 4; ++k)
        settings.reserved[size_t(k)] = u8(frame, 5 + k);
    settings.protocolNumber = u8(frame, 9);
    settings.detectPeriod = u8(frame, 10);
    return settings;
}

QByteArray DetectionSettings::writePayload() const
{
    // The four reserved bytes go out exactly as read, so a write returns them unchanged.
    QByteArray payload(reinterpret_cast<const char *>(reserved.data()), int(reserved.size()));
    payload.append(char(protocolNumber));
    payload.append(char(detectPeriod));
    return payload;
}

std::optional<DetectionWriteResult> DetectionWriteResult::fromReply(const QByteArray &frame)
{
    if (frame.size() != Length)
        return std::nullopt;
    DetectionWriteResult result;
    // The status sits at 4..5, which the exact 8-byte length guarantees are present.
    result.status = le16(frame, 4);
    return result;
}

QString DetectionWriteResult::reportArgument() const
{
    if (succeeded())
        return QString::number(QvCommand::DetectionSettings, 16).toUpper();
    return QString::number(status);
}

std::optional<PortSettings> PortSettings::fromReply(const QByteArray &frame)
{
    if (!holdsByte(frame, 6))
        return std::nullopt;
    // Aggregate order: baud index from byte 5, then device number from byte 6.
    return PortSettings{u8(frame, 5), u8(frame, 6)};
}

QByteArray PortSettings::writePayload() const
{
    QByteArray payload;
    payload.append(char(baudIndex));
    payload.append(char(deviceNumber));
    return payload;
}

} // namespace QvPayloads
