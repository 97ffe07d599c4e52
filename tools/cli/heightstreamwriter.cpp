/*
 * Writes each height as soon as it arrives, either as a CSV row under a header or as a JSON line,
 * and keeps running statistics for the closing summary. start() writes the header and starts the
 * elapsed clock, the optional duration timer, the no-height timer and the interrupt watch.
 * addHeight() has an effect only between start() and the stream's end. Every ending (count
 * reached, duration over, silence, interrupt) goes through end(), which stops the stream and emits
 * finished() once.
 */
#include "heightstreamwriter.h"

#include "clioutput.h"
#include "heightcsv.h"

#include <QDateTime>
#include <QJsonObject>

#include <cmath>

HeightStreamWriter::HeightStreamWriter(CliOutput &output, CliArguments::Format format, const QString &port, int count,
                                       int durationMs, int noHeightMs, QObject *parent)
    : QObject(parent)
    , output(output)
    , format(format)
    , port(port)
    , remaining(count)
    , durationMs(durationMs)
{
    durationTimer.setSingleShot(true);
    // Both timers are single shot. Every height restarts the no-height timer, so it fires only
    // after a full quiet interval.
    connect(&durationTimer, &QTimer::timeout, this, [this] { end(Ending::Duration); });
    noHeightTimer.setSingleShot(true);
    noHeightTimer.setInterval(noHeightMs);
    connect(&noHeightTimer, &QTimer::timeout, this, [this] { end(Ending::NoHeight); });
    connect(&interrupts, &InterruptWatch::interrupted, this, [this] { end(Ending::Interrupted); });
}

void HeightStreamWriter::start()
{
    if (format == CliArguments::Format::Csv)
        output.write(HeightCsv::header());
    running = true;
    elapsed.start();
    // A durationMs of 0 or less leaves the duration timer idle, so only the count, silence or an
    // interrupt can end the stream.
    if (durationMs > 0)
        durationTimer.start(durationMs);
    // The first silence is measured from start(), so a radar that never sends ends the stream
    // after noHeightMs.
    noHeightTimer.start();
    interrupts.start();
}

void HeightStreamWriter::addHeight(double height, std::optional<int> validity, int channel)
{
    // Heights that come before start() or after the end are dropped and are not counted.
    if (!running)
        return;
    const QDateTime now = QDateTime::currentDateTime();
    const qint64 elapsedMs = elapsed.elapsed();
    if (format == CliArguments::Format::Csv) {
        output.write(HeightCsv::row(now, elapsedMs, height, validity, channel, std::nullopt));
    } else {
        // Three decimals, as in the CSV: the protocols resolve no finer.
        output.printJsonLine({{QStringLiteral("elapsed_s"), double(elapsedMs) / 1000},
                              {QStringLiteral("height_m"), std::round(height * 1000) / 1000},
                              {QStringLiteral("validity"), validity ? QJsonValue(*validity) : QJsonValue()},
                              {QStringLiteral("channel"), channel}},
                             port, now);
    }
    // The gap is taken before lastHeightMs moves, so it runs from the previous height, or from
    // start() for the first height.
    noteGap();
    // The first height seeds both minimum and maximum, so their initial zeros never take part in
    // the comparison.
    minimum = heights == 0 ? height : qMin(minimum, height);
    maximum = heights == 0 ? height : qMax(maximum, height);
    sum += height;
    ++heights;
    noHeightTimer.start();
    // A remaining of 0 means no limit and never reaches end(). With count 3, the third height is
    // written and counted first, and then the stream ends.
    if (remaining > 0 && --remaining == 0)
        end(Ending::Count);
}

void HeightStreamWriter::addChecksumError()
{
    if (running)
        ++checksumErrors;
}

void HeightStreamWriter::noteGap()
{
    const qint64 now = elapsed.elapsed();
    longestGapMs = qMax(longestGapMs, now - lastHeightMs);
    lastHeightMs = now;
}

void HeightStreamWriter::stop()
{
    if (!running)
        return;
    // running drops first, so an interrupt or a late timer that fires afterwards finds nothing to
    // end.
    running = false;
    durationTimer.stop();
    noHeightTimer.stop();
    // The silence from the last height up to the stop also counts as a gap.
    noteGap();
}

void HeightStreamWriter::end(Ending ending)
{
    if (!running)
        return;
    // Ending goes through stop(). A caller that calls stop() directly ends the stream without
    // finished().
    stop();
    emit finished(ending);
}

QString HeightStreamWriter::summary() const
{
    QString text = QStringLiteral("summary count=%1").arg(heights);
    // Min, max and mean appear only with at least one height, which also keeps the mean from
    // dividing by zero.
    if (heights > 0)
        text += QStringLiteral(" min_m=%1 max_m=%2 mean_m=%3")
                    .arg(minimum, 0, 'f', 3)
                    .arg(maximum, 0, 'f', 3)
                    .arg(sum / heights, 0, 'f', 3);
    text += QStringLiteral(" checksum_errors=%1").arg(checksumErrors);
    if (heights > 0)
        text += QStringLiteral(" longest_gap_s=%1").arg(double(longestGapMs) / 1000, 0, 'f', 3);
    return text;
}
