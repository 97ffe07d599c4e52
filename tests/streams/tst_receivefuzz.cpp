#include "checksums.h"
#include "configframe.h"
#include "configstreamreceiver.h"
#include "radarstreamgenerator.h"

#include <QtTest>

#include <cmath>

Q_DECLARE_METATYPE(HeightProtocol)

// Random, mutated and garbage-laden streams through the whole receive path, fed in
// random chunks. Seeds are fixed so a failure repeats. Whatever comes in, the
// receiver must not crash or loop, its buffer must stay within 4096 bytes plus one
// chunk, and whatever it hands out must be well formed; in streams whose garbage
// can only break the frames it lands in, every other frame must come out.
class TestReceiveFuzz : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void randomBytes_data();
    void randomBytes();
    void mutatedStreams_data();
    void mutatedStreams();
    void everyIntactFrameDecoded_data();
    void everyIntactFrameDecoded();
};

namespace {

struct Outcome
{
    QVector<QByteArray> frames;
    QVector<double> heights;
    QVector<QPair<int, int>> dropped;    // overflow: [from, to) of the stream may be lost
    QVector<QPair<int, int>> endangered; // bad length: heights in [from, to) may be lost
    int maxBuffer = 0;
};

const HeightProtocol allProtocols[] = {HeightProtocol::None, HeightProtocol::Klv, HeightProtocol::Nra24,
                                       HeightProtocol::Tf03, HeightProtocol::Height48};

double maxHeight(HeightProtocol protocol)
{
    switch (protocol) {
    case HeightProtocol::Klv:
        return 16777.215;
    case HeightProtocol::Height48:
        return 409.58; // 409.575 in single precision is a little more
    default:
        return 655.35;
    }
}

// Checks one event against the frame rules; records what it hands out.
void checkEvent(const ReceiveEvent &event, HeightProtocol protocol, Outcome *outcome)
{
    switch (event.kind) {
    case ReceiveEvent::Frame: {
        const QByteArray &f = event.frame;
        QCOMPARE(f.size(), event.length);
        QVERIFY(f.startsWith("KL"));
        QCOMPARE(quint8(f.at(2)), event.command);
        if (event.command == ConfigFrame::HeightFrameCommand) {
            QCOMPARE(f.size(), 10);
        } else {
            QCOMPARE(f.size(), quint8(f.at(3)) | quint8(f.at(4)) << 8);
            QVERIFY(f.size() >= 9 && f.size() <= 4096);
            QCOMPARE(sum8(f.left(f.size() - 1)), quint8(f.back()));
        }
        outcome->frames.append(f);
        break;
    }
    case ReceiveEvent::FrameChecksumError: {
        const ChecksumRecord &r = event.record;
        QCOMPARE(r.tag, QStringLiteral("KL") + QString::number(event.command));
        QCOMPARE(r.frame.size(), event.length);
        QVERIFY(r.frame.startsWith("KL"));
        QCOMPARE(r.checksum, uint(sum8(r.frame.left(r.frame.size() - 1))));
        QCOMPARE(r.checksumActual, uint(quint8(r.frame.back())));
        QVERIFY(r.checksum != r.checksumActual);
        break;
    }
    case ReceiveEvent::InvalidLength:
        QVERIFY(event.length < 9 || event.length > 4096);
        break;
    case ReceiveEvent::Height:
        QCOMPARE(event.protocol, protocol);
        QVERIFY(std::isfinite(event.height));
        QVERIFY(event.height >= 0.0 && event.height <= maxHeight(protocol));
        outcome->heights.append(event.height);
        break;
    case ReceiveEvent::HeightChecksumError:
        QCOMPARE(event.protocol, protocol);
        QVERIFY(!event.record.tag.isEmpty());
        QVERIFY(!event.record.frame.isEmpty());
        break;
    default:
        break;
    }
}

// Feeds stream in random chunks of 1 to maxChunk bytes. With chaos, the protocol
// changes between calls and a dispatched frame sometimes clears the buffer, as a
// reply that changes the COM protocol does in a form.
void feed(const QByteArray &stream, HeightProtocol protocol, QRandomGenerator &rng, int maxChunk, bool chaos,
          Outcome *outcome)
{
    ConfigStreamReceiver receiver;
    QByteArray buffer;
    int fed = 0;
    // Bytes before this offset have been through the height decoders.
    int settled = 0;
    const auto runCall = [&](const QByteArray &chunk) {
        receiver.start(buffer, chunk);
        outcome->maxBuffer = qMax(outcome->maxBuffer, buffer.size());
        QVERIFY2(buffer.size() < ConfigFrame::BufferLimit + chunk.size(), "buffer beyond its bound");
        // Every event but the last consumes bytes or moves on a phase, and none
        // adds to the buffer.
        const int afterStart = buffer.size();
        const int eventLimit = afterStart + 8;
        for (int events = 0;; ++events) {
            QVERIFY2(events <= eventLimit, "receiver does not finish");
            const ReceiveEvent &event = receiver.next(buffer, protocol);
            QVERIFY(buffer.size() <= afterStart);
            if (event.kind == ReceiveEvent::Finished)
                break;
            if (event.kind == ReceiveEvent::Overflow)
                outcome->dropped.append({fed - ConfigFrame::BufferLimit - 64, fed + chunk.size()});
            // A bad length drops the bytes before its header, where heights wait
            // for the decoders that run after the frame loop.
            if (event.kind == ReceiveEvent::InvalidLength && protocol != HeightProtocol::Klv)
                outcome->endangered.append({settled - 64, fed + chunk.size()});
            if (event.kind == ReceiveEvent::FrameLoopDone)
                settled = fed + chunk.size();
            checkEvent(event, protocol, outcome);
            if (QTest::currentTestFailed())
                return;
            if (chaos && event.kind == ReceiveEvent::Frame && rng.bounded(8) == 0)
                buffer.clear();
        }
    };
    while (fed < stream.size()) {
        const int size = qMin(1 + int(rng.bounded(maxChunk)), stream.size() - fed);
        if (chaos && rng.bounded(16) == 0)
            protocol = allProtocols[rng.bounded(5)];
        runCall(stream.mid(fed, size));
        if (QTest::currentTestFailed())
            return;
        fed += size;
    }
    // A call that ended at a bad length leaves its heights for the next chunk.
    for (int flush = 0; flush < 8; ++flush) {
        runCall(QByteArray());
        if (QTest::currentTestFailed())
            return;
    }
}

// True when wanted, in order, is contained in got.
template<typename T>
bool isSubsequence(const QVector<T> &wanted, const QVector<T> &got, int *missing)
{
    int at = 0;
    for (int i = 0; i < wanted.size(); ++i) {
        while (at < got.size() && !(got.at(at) == wanted.at(i)))
            ++at;
        if (at == got.size()) {
            *missing = i;
            return false;
        }
        ++at;
    }
    return true;
}

} // namespace

void TestReceiveFuzz::initTestCase()
{
    QLoggingCategory::setFilterRules(QStringLiteral("velmoro.*.debug=false"));
}

void TestReceiveFuzz::cleanupTestCase()
{
    QLoggingCategory::setFilterRules(QString());
}

void TestReceiveFuzz::randomBytes_data()
{
    QTest::addColumn<HeightProtocol>("protocol");
    QTest::newRow("none") << HeightProtocol::None;
    QTest::newRow("klv") << HeightProtocol::Klv;
    QTest::newRow("nra24") << HeightProtocol::Nra24;
    QTest::newRow("tf03") << HeightProtocol::Tf03;
    QTest::newRow("48") << HeightProtocol::Height48;
}

// Random bytes, half of them start and length bytes so that headers, bad lengths
// and broken height frames turn up all the time.
void TestReceiveFuzz::randomBytes()
{
    QFETCH(HeightProtocol, protocol);
    static const char likely[] = {'\x4B', '\x4C', '\x0D', '\x48', '\x59', '\xAA', '\x55',
                                  '\x0C', '\x07', '\x00', '\x09', '\x10', '\xFF'};
    for (quint32 seed = 1; seed <= 40; ++seed) {
        QRandomGenerator rng(seed);
        QByteArray stream;
        const int size = 1 + int(rng.bounded(12000));
        stream.reserve(size);
        for (int i = 0; i < size; ++i)
            stream.append(rng.bounded(2) ? likely[rng.bounded(int(sizeof likely))] : char(rng.bounded(256)));
        Outcome outcome;
        feed(stream, protocol, rng, 1 + int(rng.bounded(400)), seed % 2 == 0, &outcome);
        if (QTest::currentTestFailed())
            qWarning() << "seed" << seed;
        QVERIFY(!QTest::currentTestFailed());
    }
}

void TestReceiveFuzz::mutatedStreams_data()
{
    randomBytes_data();
}

// Well-formed streams with bits flipped, bytes deleted, ranges repeated and random
// bytes inserted, read with the right or a wrong protocol.
void TestReceiveFuzz::mutatedStreams()
{
    QFETCH(HeightProtocol, protocol);
    for (quint32 seed = 100; seed < 140; ++seed) {
        RadarStreamGenerator generator(seed);
        QRandomGenerator &rng = generator.random();
        QByteArray stream = generator.generate(protocol, 400, 0.2, 0.0).bytes;
        const int mutations = 1 + int(rng.bounded(60));
        for (int m = 0; m < mutations && !stream.isEmpty(); ++m) {
            const int at = int(rng.bounded(stream.size()));
            switch (rng.bounded(4)) {
            case 0:
                stream[at] = char(stream.at(at) ^ (1 << rng.bounded(8)));
                break;
            case 1:
                stream.remove(at, 1 + int(rng.bounded(20)));
                break;
            case 2:
                stream.insert(at, stream.mid(at, 1 + int(rng.bounded(40))));
                break;
            default:
                for (int n = int(rng.bounded(1, 6)); n > 0; --n)
                    stream.insert(at, char(rng.bounded(256)));
                break;
            }
        }
        const HeightProtocol readAs = rng.bounded(4) == 0 ? allProtocols[rng.bounded(5)] : protocol;
        Outcome outcome;
        feed(stream, readAs, rng, 1 + int(rng.bounded(200)), seed % 3 == 0, &outcome);
        if (QTest::currentTestFailed())
            qWarning() << "seed" << seed;
        QVERIFY(!QTest::currentTestFailed());
    }
}

void TestReceiveFuzz::everyIntactFrameDecoded_data()
{
    QTest::addColumn<HeightProtocol>("protocol");
    QTest::addColumn<double>("garbageRate");
    QTest::addColumn<int>("maxChunk");

    const struct {
        const char *name;
        HeightProtocol protocol;
    } protocols[] = {{"none", HeightProtocol::None},
                     {"klv", HeightProtocol::Klv},
                     {"nra24", HeightProtocol::Nra24},
                     {"tf03", HeightProtocol::Tf03},
                     {"48", HeightProtocol::Height48}};
    for (const auto &p : protocols) {
        QTest::addRow("%s clean, chunks up to 64", p.name) << p.protocol << 0.0 << 64;
        QTest::addRow("%s 1%% garbage, chunks up to 64", p.name) << p.protocol << 0.01 << 64;
        QTest::addRow("%s 1%% garbage, chunks up to 300", p.name) << p.protocol << 0.01 << 300;
        QTest::addRow("%s 5%% garbage, chunks up to 16", p.name) << p.protocol << 0.05 << 16;
    }
}

void TestReceiveFuzz::everyIntactFrameDecoded()
{
    QFETCH(HeightProtocol, protocol);
    QFETCH(double, garbageRate);
    QFETCH(int, maxChunk);

    for (quint32 seed = 1000; seed < 1006; ++seed) {
        RadarStreamGenerator generator(seed);
        const RadarStream stream = generator.generate(protocol, 3000, 0.15, garbageRate);
        Outcome outcome;
        feed(stream.bytes, protocol, generator.random(), maxChunk, false, &outcome);
        QVERIFY(!QTest::currentTestFailed());

        // Frames in a chunk dropped by the overflow rule, and height frames that
        // were still waiting when a garbage byte in a header's command or length
        // field made a bad length, are lost by rule.
        const auto overlaps = [](const StreamFrame &frame, const QVector<QPair<int, int>> &ranges) {
            for (const auto &range : ranges) {
                if (frame.offset < range.second && frame.offset + frame.bytes.size() > range.first)
                    return true;
            }
            return false;
        };
        QVector<QByteArray> wantedFrames;
        QVector<double> wantedHeights;
        int frameCount = 0;
        int heightCount = 0;
        int intactFrames = 0;
        int intactHeights = 0;
        for (const StreamFrame &frame : stream.frames) {
            const bool config = frame.kind == StreamFrame::Config;
            (config ? frameCount : heightCount)++;
            if (!frame.intact())
                continue;
            (config ? intactFrames : intactHeights)++;
            if (overlaps(frame, outcome.dropped) || (!config && overlaps(frame, outcome.endangered)))
                continue;
            if (frame.kind == StreamFrame::Config)
                wantedFrames.append(frame.bytes);
            else
                wantedHeights.append(frame.height);
        }
        int missing = -1;
        QVERIFY2(isSubsequence(wantedFrames, outcome.frames, &missing),
                 qPrintable(QStringLiteral("seed %1: configuration frame %2 of %3 missing")
                                .arg(seed)
                                .arg(missing)
                                .arg(wantedFrames.size())));
        QVERIFY2(isSubsequence(wantedHeights, outcome.heights, &missing),
                 qPrintable(QStringLiteral("seed %1: height %2 of %3 missing").arg(seed).arg(missing).arg(wantedHeights.size())));
        if (garbageRate == 0.0) {
            // Nothing more, nothing less.
            QCOMPARE(outcome.frames.size(), frameCount);
            QCOMPARE(outcome.heights.size(), heightCount);
            QVERIFY(outcome.dropped.isEmpty());
            // Only the start of one frame (at most 63 bytes) waits for the next chunk.
            QVERIFY(outcome.maxBuffer < 64 + maxChunk);
        } else {
            // The exclusions above must not hollow the test out.
            QVERIFY(wantedFrames.size() >= intactFrames * 9 / 10);
            QVERIFY(wantedHeights.size() >= intactHeights * 7 / 10);
        }
    }
}

QTEST_GUILESS_MAIN(TestReceiveFuzz)
#include "tst_receivefuzz.moc"
