#include "checksums.h"
#include "configframe.h"
#include "configstreamreceiver.h"
#include "radarstreamgenerator.h"

#include <QtTest>

#include <cmath>

Q_DECLARE_METATYPE(HeightProtocol)
Q_DECLARE_METATYPE(RadarStreamGenerator::HeightBytes)

// Random, mutated and garbage-laden streams through the whole receive path, fed in
// random chunks. Seeds are fixed so a failure repeats. Whatever comes in, the
// receiver must not crash or loop, its buffer must stay within 4096 bytes plus one
// chunk, and whatever it hands out must be well formed; in streams whose garbage
// can only break the frames it lands in, every other frame must come out, and on
// a noisy line the overflow rule never has to clear the buffer.
class TestReceiveFuzz : public QObject
{
    Q_OBJECT

private slots:
    void randomBytes_data();
    void randomBytes();
    void mutatedStreams_data();
    void mutatedStreams();
    void everyIntactFrameDecoded_data();
    void everyIntactFrameDecoded();
    void noisyLineNeverOverflows_data();
    void noisyLineNeverOverflows();
};

namespace {

struct Outcome
{
    QVector<QByteArray> frames;
    QVector<double> heights;
    int overflows = 0;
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
                ++outcome->overflows;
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
    QTest::addColumn<RadarStreamGenerator::HeightBytes>("heightBytes");
    QTest::addColumn<double>("garbageRate");
    QTest::addColumn<int>("maxChunk");

    const auto startFree = RadarStreamGenerator::StartFreeHeights;
    const auto anyBytes = RadarStreamGenerator::AnyHeightBytes;
    const struct {
        const char *name;
        HeightProtocol protocol;
    } protocols[] = {{"none", HeightProtocol::None},
                     {"klv", HeightProtocol::Klv},
                     {"nra24", HeightProtocol::Nra24},
                     {"tf03", HeightProtocol::Tf03},
                     {"48", HeightProtocol::Height48}};
    for (const auto &p : protocols) {
        QTest::addRow("%s clean, chunks up to 64", p.name) << p.protocol << startFree << 0.0 << 64;
        QTest::addRow("%s 1%% garbage, chunks up to 64", p.name) << p.protocol << startFree << 0.01 << 64;
        QTest::addRow("%s 1%% garbage, chunks up to 300", p.name) << p.protocol << startFree << 0.01 << 300;
        QTest::addRow("%s 5%% garbage, chunks up to 16", p.name) << p.protocol << startFree << 0.05 << 16;
        if (p.protocol == HeightProtocol::None)
            continue;
        // Heights whose bytes read as headers and lengths, chunks cut anywhere.
        QTest::addRow("%s any height bytes, clean, chunks up to 16", p.name) << p.protocol << anyBytes << 0.0 << 16;
        QTest::addRow("%s any height bytes, clean, chunks up to 300", p.name) << p.protocol << anyBytes << 0.0 << 300;
    }
}

void TestReceiveFuzz::everyIntactFrameDecoded()
{
    QFETCH(HeightProtocol, protocol);
    QFETCH(RadarStreamGenerator::HeightBytes, heightBytes);
    QFETCH(double, garbageRate);
    QFETCH(int, maxChunk);

    for (quint32 seed = 1000; seed < 1006; ++seed) {
        RadarStreamGenerator generator(seed);
        const RadarStream stream = generator.generate(protocol, 3000, 0.15, garbageRate,
                                                      RadarStreamGenerator::HarmlessGarbage, heightBytes);
        Outcome outcome;
        feed(stream.bytes, protocol, generator.random(), maxChunk, false, &outcome);
        QVERIFY(!QTest::currentTestFailed());
        QCOMPARE(outcome.overflows, 0);

        QVector<QByteArray> wantedFrames;
        QVector<double> wantedHeights;
        for (const StreamFrame &frame : stream.frames) {
            if (!frame.intact())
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
            QCOMPARE(outcome.frames.size(), wantedFrames.size());
            QCOMPARE(outcome.heights.size(), wantedHeights.size());
        }
        // Only the start of one frame (at most 63 bytes) waits for the next chunk;
        // with garbage, a broken height frame in front of it may wait too.
        const int waiting = garbageRate == 0.0 ? 64 : 64 + 14;
        QVERIFY2(outcome.maxBuffer < waiting + maxChunk, qPrintable(QString::number(outcome.maxBuffer)));
    }
}

void TestReceiveFuzz::noisyLineNeverOverflows_data()
{
    QTest::addColumn<HeightProtocol>("protocol");
    QTest::addColumn<RadarStreamGenerator::HeightBytes>("heightBytes");
    QTest::addColumn<int>("decodedPercent");

    const auto anyBytes = RadarStreamGenerator::AnyHeightBytes;
    QTest::newRow("none") << HeightProtocol::None << RadarStreamGenerator::StartFreeHeights << 99;
    QTest::newRow("klv") << HeightProtocol::Klv << anyBytes << 99;
    QTest::newRow("nra24") << HeightProtocol::Nra24 << anyBytes << 99;
    QTest::newRow("tf03") << HeightProtocol::Tf03 << anyBytes << 99;
    // A "48" frame has no check: a garbage 48 in front of one shifts it, and a
    // header made of garbage swallows the heights up to the next whole reply.
    QTest::newRow("48") << HeightProtocol::Height48 << anyBytes << 95;
}

// 5 % garbage of any value (frame starts, lengths) over a long stream, as a noisy
// line at 200 heights a second brings in minutes: the bytes that can no longer
// become a frame leave the buffer, so the overflow rule never clears it, and
// nearly every intact frame comes out.
void TestReceiveFuzz::noisyLineNeverOverflows()
{
    QFETCH(HeightProtocol, protocol);
    QFETCH(RadarStreamGenerator::HeightBytes, heightBytes);
    QFETCH(int, decodedPercent);

    RadarStreamGenerator generator(77);
    const RadarStream stream = generator.generate(protocol, 40000, 0.1, 0.05, RadarStreamGenerator::AnyGarbage,
                                                  heightBytes);
    Outcome outcome;
    feed(stream.bytes, protocol, generator.random(), 64, false, &outcome);
    QVERIFY(!QTest::currentTestFailed());
    QCOMPARE(outcome.overflows, 0);

    int intact = 0;
    int found = 0;
    int frameAt = 0;
    int heightAt = 0;
    for (const StreamFrame &frame : stream.frames) {
        if (!frame.intact())
            continue;
        ++intact;
        // In order, allowing for frames that garbage broke or made up in between.
        if (frame.kind == StreamFrame::Config) {
            const int at = outcome.frames.indexOf(frame.bytes, frameAt);
            if (at >= 0 && at < frameAt + 8) {
                ++found;
                frameAt = at + 1;
            }
        } else {
            const int at = outcome.heights.indexOf(frame.height, heightAt);
            if (at >= 0 && at < heightAt + 8) {
                ++found;
                heightAt = at + 1;
            }
        }
    }
    qInfo("%d of %d intact frames decoded, buffer at most %d bytes", found, intact, outcome.maxBuffer);
    QVERIFY(found >= intact * decodedPercent / 100);
    QVERIFY(outcome.maxBuffer < ConfigFrame::BufferLimit * 3 / 4);
}

QTEST_GUILESS_MAIN(TestReceiveFuzz)
#include "tst_receivefuzz.moc"
