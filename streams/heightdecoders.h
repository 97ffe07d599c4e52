#ifndef HEIGHTDECODERS_H
#define HEIGHTDECODERS_H

#include <QByteArray>
#include <QMetaType>
#include <QLoggingCategory>
#include <QString>

// Per-frame debug lines of the height decoders and of the CAN height frames
// ("F/T Height:", "NRA24 Height:", "Array", "CAN_KLV Height:" ...). Like every
// "velmoro.*" category it writes debug lines only while the file log is on: at a
// radar's rate they would otherwise be formatted and written to stderr for
// nothing.
Q_DECLARE_LOGGING_CATEGORY(lcHeightStream)

// Height output protocol a radar streams between its configuration replies: the
// 24G and 77G forms choose it by the COM protocol, the 1000M form by number.
enum class HeightProtocol { None, Klv, Nra24, Tf03, Height48, Ver2 };

// What a decoder saw when a frame's checksum did not match. The caller writes it
// to "./checksum.txt" (see checksumRecordText). Which of checksum and
// checksumActual holds the received value differs between the formats; each
// decoder below says which.
struct ChecksumRecord
{
    QString tag;
    uint checksum = 0;
    uint checksumActual = 0;
    QByteArray frame;
};
Q_DECLARE_METATYPE(ChecksumRecord)

enum HeightDecodeResult {
    HeightDecoded = 0,      // height (and for KLV the validity byte) stored
    HeightNoFrame = 1,      // no complete frame yet, or a broken frame dropped
    HeightChecksumError = 2 // frame removed, *record filled, outputs untouched
};

// Height decoders of the sensors' output protocols. Each call takes at most one
// frame out of the buffer: the bytes before the frame start stay in the buffer,
// the bytes after it follow them. A frame cut off at the end of the buffer stays
// there until more bytes arrive. Heights are computed in single precision and
// handed out in metres. Callers that want every frame of a buffer call again
// while the buffer keeps shrinking.

// Native KLV frame: 4B 4C 0D, unused byte, height in mm (24-bit BE), validity byte,
// CRC-16/MODBUS of bytes 0..7 (LE). Record: tag "KLV", checksum = received CRC,
// checksumActual = computed CRC.
int decodeKlvHeight(QByteArray &buffer, double *height, quint8 *valid, ChecksumRecord *record);

// "48" frame: 48, low seven bits, high seven bits of a count of 2.5 cm steps.
// No checksum.
int decode48Height(QByteArray &buffer, double *height);

// NRA24 frame: AA AA, identifier (LE), 2 unused, range in cm (BE), 3 bytes,
// sum8 of bytes 4..10, 55 55. Messages other than 0x070C are skipped within the
// same call; a complete 14 bytes with a wrong end marker are dropped.
// Record: tag "NRA24", checksum = computed sum, checksumActual = received byte.
int decodeNra24Height(QByteArray &buffer, double *height, ChecksumRecord *record);

// TF03 frame: 59 59, distance in cm (LE), 4 bytes, sum8 of bytes 0..7.
// Record: tag "TF03", checksum = received byte, checksumActual = computed sum.
int decodeTf03Height(QByteArray &buffer, double *height, ChecksumRecord *record);

// How the bytes from pos read as a frame of protocol. The configuration stream
// receiver asks this to tell a frame start from the same bytes inside a height
// frame, and to know which bytes may still become a height frame.
enum HeightFrameCheck {
    NotHeightFrame,   // no frame start at pos, or a whole frame that fails its check
    HeightFrameShort, // the buffer ends inside a frame whose bytes so far fit
    WholeHeightFrame  // start, size and check hold (see heightFrameHasCheck)
};

// TF03: start and sum8; NRA24: start and end marker; KLV and VER2 (the 1000M
// debug frame, see ver2heightdecoder.h): start and CRC. A "48"
// frame has no check of its own: it counts as whole when the start of the next
// frame follows it (48, or the 4B of a configuration reply).
HeightFrameCheck checkHeightFrame(const QByteArray &buffer, int pos, HeightProtocol protocol);

// False for "48" (and None): the bytes of any stream can read as a "48" frame.
bool heightFrameHasCheck(HeightProtocol protocol);

// Frame size in bytes; 0 for None.
constexpr int heightFrameSize(HeightProtocol protocol)
{
    switch (protocol) {
    case HeightProtocol::Klv:
        return 10;
    case HeightProtocol::Nra24:
        return 14;
    case HeightProtocol::Tf03:
        return 9;
    case HeightProtocol::Height48:
        return 3;
    case HeightProtocol::Ver2:
        return 22;
    case HeightProtocol::None:
        break;
    }
    return 0;
}

// The first byte of every frame of protocol, for a quick look before
// checkHeightFrame; 0 for None.
constexpr char heightFrameFirstByte(HeightProtocol protocol)
{
    switch (protocol) {
    case HeightProtocol::Klv:
        return '\x4B';
    case HeightProtocol::Nra24:
        return '\xAA';
    case HeightProtocol::Tf03:
        return '\x59';
    case HeightProtocol::Height48:
        return '\x48';
    case HeightProtocol::Ver2:
        return '\xAA';
    case HeightProtocol::None:
        break;
    }
    return '\0';
}

// Index of the first frame start of protocol at or after from and, unless to is
// -1, before to, counting a part of the start pattern that ends the buffer; -1
// when there is none.
int indexOfHeightFrameStart(const QByteArray &buffer, HeightProtocol protocol, int from = 0, int to = -1);

#endif // HEIGHTDECODERS_H
