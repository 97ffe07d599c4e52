#ifndef HEIGHTSTREAMWRITER_H
#define HEIGHTSTREAMWRITER_H

#include <QElapsedTimer>
#include <QIODevice>
#include <QObject>
#include <QTimer>

#include <optional>

// The output of `stream`: a header, then one CSV row per height, each written
// out at once so a pipe reader sees it as it comes. finished() comes after the
// count of heights or when the duration is over, whichever is first.
class HeightStreamWriter : public QObject
{
    Q_OBJECT

public:
    // count and durationMs 0: no limit.
    HeightStreamWriter(QIODevice &output, int count, int durationMs, QObject *parent = nullptr);

    void start();
    void addHeight(double height, std::optional<int> validity, int channel);

signals:
    void finished();

private:
    QIODevice &output;
    int remaining;
    int durationMs;
    bool running = false;
    QElapsedTimer elapsed;
    QTimer durationTimer;
};

#endif // HEIGHTSTREAMWRITER_H
