#ifndef HEIGHTDECODERS_H
#define HEIGHTDECODERS_H

#include <QByteArray>
#include <QMetaType>
#include <QLoggingCategory>
#include <QString>

// Per-frame debug lines of the height decoders ("F/T Height:", "NRA24 Height:",
// "Array" ...). Enabled by default; "velmoro.stream.debug=false" silences them
// without paying for their formatting.
Q_DECLARE_LOGGING_CATEGORY(lcHeightStream)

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

#endif // HEIGHTDECODERS_H
