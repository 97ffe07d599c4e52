/*
 * Builds random radar byte streams for decoder tests, and records where each frame landed. The
 * streams hold configuration frames and height frames of one protocol, each with a valid checksum,
 * with single garbage bytes between their bytes. generate draws every choice from the one seeded
 * rng, so a seed reproduces the same stream. heightFrame and configFrame redraw a whole frame
 * until no byte past its own start bytes is a start byte. anyBytesHeightFrame skips that check and
 * reads the height back from whatever bytes it drew.
 */
#include "radarstreamgenerator.h"

#include "checksums.h"

namespace {

bool isStartByte(quint8 byte)
{
    return byte == 0x4B || byte == 0x4C || byte == 0x48 || byte == 0x59 || byte == 0xAA;
}

// True when no byte from index `from` on is a start byte. Callers pass the number of leading bytes
// the frame format itself fixes.
bool allContent(const QByteArray &bytes, int from)
{
    for (int i = from; i < bytes.size(); ++i) {
        if (isStartByte(quint8(bytes.at(i))))
            return false;
    }
    return true;
}

} // namespace

// Rejection sampling: only 5 of 256 values are refused, so the loop nearly always ends on the
// first draw.
quint8 RadarStreamGenerator::contentByte()
{
    for (;;) {
        const auto byte = quint8(rng.bounded(256));
        if (!isStartByte(byte))
            return byte;
    }
}

// The frame is 8 header bytes, then content bytes up to length - 1, then an 8-bit sum, so it is
// exactly length bytes (17 to 64). Neither the command list nor these lengths contain a start
// byte, so only the checksum can fail allContent. When it does, the whole frame is drawn again.
QByteArray RadarStreamGenerator::configFrame()
{
    static const quint8 commands[] = {0x01, 0x06, 0x0B, 0x0C, 0x15, 0x3C, 0x3D};
    for (;;) {
        const int length = 17 + int(rng.bounded(48));
        QByteArray frame = QByteArray::fromHex("4b4c");
        frame.append(char(commands[rng.bounded(int(sizeof commands))]));
        frame.append(char(length));
        frame.append('\0');
        frame.append(QByteArray::fromHex("0000 00"));
        while (frame.size() < length - 1)
            frame.append(char(contentByte()));
        frame.append(char(sum8(frame)));
        if (allContent(frame, 2))
            return frame;
    }
}

QByteArray RadarStreamGenerator::heightFrame(HeightProtocol protocol, double *height)
{
    for (;;) {
        QByteArray frame;
        switch (protocol) {
        case HeightProtocol::Klv: {
            // A 24-bit code is stored big-endian after a random byte at index 3, followed by one
            // more random byte. A Modbus CRC over the first 8 bytes comes last, low byte first.
            // The height is divided in float before widening: code 1500 gives 1.5 m.
            const quint32 code = rng.bounded(1u << 24);
            frame = QByteArray::fromHex("4b4c0d");
            frame.append(char(0x10 + rng.bounded(0xF0))); // unused; >= 0x10, see the header
            frame.append(char(code >> 16));
            frame.append(char(code >> 8));
            frame.append(char(code));
            frame.append(char(rng.bounded(256)));
            const quint16 crc = crc16Modbus(reinterpret_cast<const quint8 *>(frame.constData()), 8);
            frame.append(char(crc & 0xFF));
            frame.append(char(crc >> 8));
            *height = double(float(code) / 1000.0f);
            if (allContent(frame, 3))
                return frame;
            break;
        }
        case HeightProtocol::Nra24: {
            // The code sits big-endian at indices 6 and 7. The sum covers the seven bytes from
            // index 4, and 55 55 closes the frame. The height is code / 100 m.
            const quint16 code = quint16(rng.bounded(65536));
            frame = QByteArray::fromHex("aaaa0c07");
            frame.append(char(rng.bounded(256)));
            frame.append(char(rng.bounded(256)));
            frame.append(char(code >> 8));
            frame.append(char(code));
            for (int i = 0; i < 3; ++i)
                frame.append(char(rng.bounded(256)));
            frame.append(char(sum8(frame.mid(4, 7))));
            frame.append(QByteArray::fromHex("5555"));
            *height = double(float(code) / 100.0f);
            if (allContent(frame, 2))
                return frame;
            break;
        }
        case HeightProtocol::Tf03: {
            // Unlike NRA24 the code is little-endian, and the sum covers all eight preceding
            // bytes.
            const quint16 code = quint16(rng.bounded(65536));
            frame = QByteArray::fromHex("5959");
            frame.append(char(code));
            frame.append(char(code >> 8));
            for (int i = 0; i < 4; ++i)
                frame.append(char(rng.bounded(256)));
            frame.append(char(sum8(frame)));
            *height = double(float(code) / 100.0f);
            if (allContent(frame, 2))
                return frame;
            break;
        }
        case HeightProtocol::Height48: {
            // Steps go out as two 7-bit bytes, low first, in units of 2.5 cm. Steps 200 gives
            // bytes 48 01, a start byte inside the frame, so that draw is rejected. Steps 201
            // gives 49 01, about 5.025 m.
            const int steps = int(rng.bounded(128 * 128));
            frame = QByteArray::fromHex("48");
            frame.append(char(steps % 128));
            frame.append(char(steps / 128));
            *height = double(float(steps) * 2.5f / 100.0f);
            if (allContent(frame, 1))
                return frame;
            break;
        }
        case HeightProtocol::Ver2: {
            const quint16 code = quint16(rng.bounded(65536));
            frame = QByteArray::fromHex("aa55");
            frame.append(char(code));
            frame.append(char(code >> 8));
            frame.append(QByteArray(16, '\0'));
            // The CRC covers the 20 bytes before it, low byte first. The height is code / 10 m.
            const quint16 crc = crc16Ccitt14(reinterpret_cast<const quint8 *>(frame.constData()), 20);
            frame.append(char(crc & 0xFF));
            frame.append(char(crc >> 8));
            *height = double(float(code) / 10.0f);
            if (allContent(frame, 2))
                return frame;
            break;
        }
        case HeightProtocol::None:
            return configFrame();
        }
    }
}

// Half of the drawn bytes come from the `likely` list, so frames often hold bytes that look like
// frame starts or lengths. Checksums stay valid, and the height is decoded from the drawn bytes in
// the layout heightFrame writes.
QByteArray RadarStreamGenerator::anyBytesHeightFrame(HeightProtocol protocol, double *height)
{
    static const quint8 likely[] = {0x4B, 0x4C, 0x0D, 0x48, 0x59, 0xAA, 0x55, 0x00, 0x09, 0x1B, 0x3C};
    const auto byte = [&] {
        return char(rng.bounded(2) == 0 ? likely[rng.bounded(int(sizeof likely))] : rng.bounded(256));
    };
    QByteArray frame;
    switch (protocol) {
    case HeightProtocol::Klv: {
        frame = QByteArray::fromHex("4b4c0d");
        for (int i = 0; i < 5; ++i)
            frame.append(byte());
        const auto *f = reinterpret_cast<const quint8 *>(frame.constData());
        const quint32 code = quint32(f[4]) << 16 | quint32(f[5]) << 8 | f[6];
        const quint16 crc = crc16Modbus(f, 8);
        frame.append(char(crc & 0xFF));
        frame.append(char(crc >> 8));
        *height = double(float(code) / 1000.0f);
        break;
    }
    case HeightProtocol::Nra24: {
        frame = QByteArray::fromHex("aaaa0c07");
        for (int i = 0; i < 7; ++i)
            frame.append(byte());
        frame.append(char(sum8(frame.mid(4, 7))));
        frame.append(QByteArray::fromHex("5555"));
        *height = double(float(quint8(frame.at(6)) << 8 | quint8(frame.at(7))) / 100.0f);
        break;
    }
    case HeightProtocol::Tf03: {
        frame = QByteArray::fromHex("5959");
        for (int i = 0; i < 6; ++i)
            frame.append(byte());
        frame.append(char(sum8(frame)));
        *height = double(float(quint8(frame.at(2)) | quint8(frame.at(3)) << 8) / 100.0f);
        break;
    }
    case HeightProtocol::Height48: {
        frame = QByteArray::fromHex("48");
        frame.append(char(byte() & 0x7F));
        frame.append(char(byte() & 0x7F));
        *height = double(float(quint8(frame.at(2)) * 128 + quint8(frame.at(1))) * 2.5f / 100.0f);
        break;
    }
    case HeightProtocol::None:
    case HeightProtocol::Ver2: // any-bytes frames are a 24G stream's concern
        return configFrame();
    }
    return frame;
}

RadarStream RadarStreamGenerator::generate(HeightProtocol protocol, int frameCount, double configShare,
                                           double garbageRate, Garbage garbage, HeightBytes heightBytes)
{
    RadarStream stream;
    // With a rate of 0 no random number is drawn for garbage.
    const auto garbageHere = [&] { return garbageRate > 0 && rng.generateDouble() < garbageRate; };
    const auto garbageByte = [&] {
        if (garbage == AnyGarbage)
            return char(rng.bounded(256));
        for (;;) {
            // Harmless garbage is 0x10 to 0xFF, and start bytes are drawn again.
            const auto byte = quint8(0x10 + rng.bounded(0xF0));
            if (!isStartByte(byte))
                return char(byte);
        }
    };
    stream.frames.reserve(frameCount);
    for (int n = 0; n < frameCount; ++n) {
        StreamFrame frame;
        // Protocol None yields only configuration frames. Otherwise each frame is a configuration
        // frame with probability configShare, drawn independently.
        if (protocol == HeightProtocol::None || rng.generateDouble() < configShare) {
            frame.kind = StreamFrame::Config;
            frame.bytes = configFrame();
        } else {
            frame.kind = StreamFrame::Height;
            frame.bytes = heightBytes == AnyHeightBytes ? anyBytesHeightFrame(protocol, &frame.height)
                                                       : heightFrame(protocol, &frame.height);
        }
        // Garbage before the first byte stays outside the frame.
        if (garbageHere()) {
            stream.bytes.append(garbageByte());
            ++stream.garbageBytes;
        }
        // offset is taken after any leading garbage byte, so it points at the frame's first byte.
        // That garbage counts in garbageBytes but leaves the frame intact.
        frame.offset = stream.bytes.size();
        stream.bytes.append(frame.bytes.at(0));
        for (int i = 1; i < frame.bytes.size(); ++i) {
            if (garbageHere()) {
                stream.bytes.append(garbageByte());
                ++stream.garbageBytes;
                // Only the first index is kept: garbage before bytes 3 and 7 leaves garbageAt at
                // 3. Each gap gets at most one garbage byte, and gaps are separated by frame
                // bytes.
                if (frame.garbageAt < 0)
                    frame.garbageAt = i;
            }
            stream.bytes.append(frame.bytes.at(i));
        }
        stream.frames.append(frame);
    }
    return stream;
}
