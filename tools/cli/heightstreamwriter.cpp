#include "heightstreamwriter.h"

#include "heightcsv.h"

#include <QDateTime>
#include <QFileDevice>

HeightStreamWriter::HeightStreamWriter(QIODevice &output, int count, int durationMs, QObject *parent)
    : QObject(parent)
    , output(output)
    , remaining(count)
    , durationMs(durationMs)
{
    durationTimer.setSingleShot(true);
    connect(&durationTimer, &QTimer::timeout, this, [this] {
        running = false;
        emit finished();
    });
}

void HeightStreamWriter::start()
{
    output.write(HeightCsv::header());
    if (auto *file = qobject_cast<QFileDevice *>(&output))
        file->flush();
    running = true;
    elapsed.start();
    if (durationMs > 0)
        durationTimer.start(durationMs);
}

void HeightStreamWriter::addHeight(double height, std::optional<int> validity, int channel)
{
    if (!running)
        return;
    output.write(HeightCsv::row(QDateTime::currentDateTime(), elapsed.elapsed(), height, validity, channel, std::nullopt));
    if (auto *file = qobject_cast<QFileDevice *>(&output))
        file->flush();
    if (remaining > 0 && --remaining == 0) {
        running = false;
        durationTimer.stop();
        emit finished();
    }
}
