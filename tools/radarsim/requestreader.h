#ifndef REQUESTREADER_H
#define REQUESTREADER_H

#include <QByteArray>
#include <QList>
#include <QString>

// Cuts the request byte stream into configuration frames. Bytes go in, complete
// frames with a valid sum come out. Bytes in front of a header are noise and are
// dropped; a header with an impossible length loses its first byte, so the
// search resumes one byte later; a frame with a wrong sum is dropped whole.
// Incomplete frames wait for more bytes. The buffer stays below one maximal
// frame plus one chunk.
class RequestReader
{
public:
    enum class Framing { Kl, Qv }; // 4B 4C (24G/77G) and 51 56 (1000M)

    struct Frame {
        Framing framing;
        QByteArray bytes;
        quint8 command() const { return quint8(bytes.at(2)); }
    };

    RequestReader(bool acceptKl, bool acceptQv);

    // Returns the frames completed by bytes; problems (bad length, bad sum) are
    // appended to problems as text.
    QList<Frame> feed(const QByteArray &bytes, QStringList *problems);

private:
    int findHeader(Framing *framing) const;

    bool acceptKl;
    bool acceptQv;
    QByteArray buffer;
};

#endif // REQUESTREADER_H
