// Throughput of the 24G/77G receive path: configuration replies among height frames,
// fed in 64-byte chunks through the frame loop and the selected height decoder,
// with the caller's side reduced to collecting what comes out.

#include "configstreamreceiver.h"
#include "radarstreamgenerator.h"

#include <benchmark/benchmark.h>


namespace {

constexpr int kChunk = 64;
constexpr int kFrames = 100000;
constexpr double kConfigShare = 0.1;

struct Received
{
    QVector<QByteArray> frames; // filled only when asked for
    QVector<double> heights;
    qint64 count = 0;
    int maxBuffer = 0;
    int overflows = 0;
};

void receiveStream(const QByteArray &stream, HeightProtocol protocol, bool keep, Received *received)
{
    ConfigStreamReceiver receiver;
    QByteArray buffer;
    QByteArray chunk;
    for (int at = 0; at < stream.size(); at += kChunk) {
        // A link hands over a fresh array per chunk; setRawData spares the copy here.
        chunk.setRawData(stream.constData() + at, uint(qMin(kChunk, stream.size() - at)));
        receiver.start(buffer, chunk);
        received->maxBuffer = qMax(received->maxBuffer, buffer.size());
        for (;;) {
            const ReceiveEvent &event = receiver.next(buffer, protocol);
            if (event.kind == ReceiveEvent::Finished)
                break;
            if (event.kind == ReceiveEvent::Overflow) {
                ++received->overflows;
            } else if (event.kind == ReceiveEvent::Frame) {
                ++received->count;
                benchmark::DoNotOptimize(event.frame.constData());
                if (keep)
                    received->frames.append(event.frame);
            } else if (event.kind == ReceiveEvent::Height) {
                ++received->count;
                benchmark::DoNotOptimize(event.height);
                if (keep)
                    received->heights.append(event.height);
            }
        }
    }
}

// How many of the frames sent came out, matched in order.
template<typename T>
int matched(const QVector<T> &sent, const QVector<T> &got)
{
    int count = 0;
    for (int s = 0, g = 0; s < sent.size() && g < got.size(); ++s) {
        // A frame lost to garbage is passed over; look a little way ahead for it.
        for (int ahead = g; ahead < got.size() && ahead < g + 8; ++ahead) {
            if (got.at(ahead) == sent.at(s)) {
                ++count;
                g = ahead + 1;
                break;
            }
        }
    }
    return count;
}

void receive(benchmark::State &state, HeightProtocol protocol, double garbageRate)
{
    RadarStreamGenerator generator(42);
    const RadarStream stream = generator.generate(protocol, kFrames, kConfigShare, garbageRate,
                                                  RadarStreamGenerator::AnyGarbage);

    // One pass outside the timing to see what comes out.
    Received check;
    receiveStream(stream.bytes, protocol, true, &check);
    QVector<QByteArray> sentFrames;
    QVector<double> sentHeights;
    QVector<QByteArray> intactFrames;
    QVector<double> intactHeights;
    for (const StreamFrame &frame : stream.frames) {
        if (frame.kind == StreamFrame::Config) {
            sentFrames.append(frame.bytes);
            if (frame.intact())
                intactFrames.append(frame.bytes);
        } else {
            sentHeights.append(frame.height);
            if (frame.intact())
                intactHeights.append(frame.height);
        }
    }
    const int decoded = matched(sentFrames, check.frames) + matched(sentHeights, check.heights);
    const int intactDecoded = matched(intactFrames, check.frames) + matched(intactHeights, check.heights);

    Received timed;
    for (auto _ : state)
        receiveStream(stream.bytes, protocol, false, &timed);

    state.SetBytesProcessed(qint64(state.iterations()) * stream.bytes.size());
    state.counters["frames/s"] = benchmark::Counter(double(timed.count), benchmark::Counter::kIsRate);
    state.counters["decoded %"] = 100.0 * decoded / kFrames;
    state.counters["intact decoded %"] = 100.0 * intactDecoded / (intactFrames.size() + intactHeights.size());
    state.counters["max buffer"] = check.maxBuffer;
    state.counters["overflows"] = check.overflows;
    state.counters["garbage bytes"] = stream.garbageBytes;
}

} // namespace

BENCHMARK_CAPTURE(receive, klv_clean, HeightProtocol::Klv, 0.0);
BENCHMARK_CAPTURE(receive, nra24_clean, HeightProtocol::Nra24, 0.0);
BENCHMARK_CAPTURE(receive, tf03_clean, HeightProtocol::Tf03, 0.0);
BENCHMARK_CAPTURE(receive, 48_clean, HeightProtocol::Height48, 0.0);
BENCHMARK_CAPTURE(receive, klv_garbage1pct, HeightProtocol::Klv, 0.01);
BENCHMARK_CAPTURE(receive, nra24_garbage1pct, HeightProtocol::Nra24, 0.01);
BENCHMARK_CAPTURE(receive, tf03_garbage1pct, HeightProtocol::Tf03, 0.01);
BENCHMARK_CAPTURE(receive, 48_garbage1pct, HeightProtocol::Height48, 0.01);
// A noisy line: one byte in twenty is garbage, of any value.
BENCHMARK_CAPTURE(receive, klv_garbage5pct, HeightProtocol::Klv, 0.05);
BENCHMARK_CAPTURE(receive, nra24_garbage5pct, HeightProtocol::Nra24, 0.05);
BENCHMARK_CAPTURE(receive, tf03_garbage5pct, HeightProtocol::Tf03, 0.05);
BENCHMARK_CAPTURE(receive, 48_garbage5pct, HeightProtocol::Height48, 0.05);

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
