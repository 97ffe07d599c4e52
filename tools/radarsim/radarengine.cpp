/*
 * Implements the helpers that every radar engine shares. It provides the UART baud table for each
 * family and wraps replies as RadarOutput units for the output signal. It formats one request-log
 * line per request and forwards diagnostic notes. publishState compares the engine's current
 * height output and line speed with the values it last announced, and emits a change signal only
 * when they differ.
 */
#include "radarengine.h"

QVector<int> RadarEngine::uartBaudRates(RadarFamily family)
{
    // The baud index points into these lists, so index 3 gives 115200 on a 24G radar but 460800 on
    // the other families.
    if (family == RadarFamily::Radar24g)
        return {921600, 460800, 230400, 115200, 57600, 38400, 19200, 9600, 4800, 2400, 1200};
    return {3000000, 921600, 750000, 460800, 230400, 115200, 57600, 56000, 38400, 19200, 9600};
}

void RadarEngine::reply(const QByteArray &frame)
{
    emit output(RadarOutput::streamReply(frame));
}

void RadarEngine::replyCan(quint32 id, const QByteArray &payload)
{
    emit output(RadarOutput::canReply(id, payload));
}

void RadarEngine::logStreamRequest(const QByteArray &frame)
{
    emit requestReceived(QString::fromLatin1(frame.toHex(' ')));
}

void RadarEngine::logCanRequest(quint32 id, const QByteArray &payload)
{
    emit requestReceived(QString::number(id, 16) + QLatin1Char('#') + QString::fromLatin1(payload.toHex()));
}

void RadarEngine::notes(const QStringList &texts)
{
    for (const QString &text : texts)
        emit note(text);
}

double RadarEngine::currentHeight() const
{
    // Until setHeightSource has been called, the waveform reads a height of 0.0.
    return heightSource ? heightSource() : 0.0;
}

void RadarEngine::publishState()
{
    const HeightOutput now = heightOutput();
    if (now.stream != publishedOutput.stream || now.can != publishedOutput.can
        || now.deviceNumber != publishedOutput.deviceNumber || now.paused != publishedOutput.paused) {
        publishedOutput = now;
        emit heightOutputChanged();
    }
    const int speed = lineSpeed();
    // publishedSpeed starts at 0, so the first call with a real speed always emits
    // lineSpeedChanged.
    if (speed != publishedSpeed) {
        publishedSpeed = speed;
        emit lineSpeedChanged(speed);
    }
}
