#ifndef RADARENGINE_H
#define RADARENGINE_H

#include "heightstreamer.h"
#include "radaroutput.h"

#include <QObject>
#include <QVector>

#include <functional>

enum class RadarFamily { Radar24g, Radar77g, Radar1000m };

// The radar side of one protocol family: it takes the requests that arrive on
// the byte stream or on CAN, keeps the radar's settings and sends the replies.
// It tells the simulator when the height output or the serial line speed change
// (a detection write, a port write, an update mode).
class RadarEngine : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // The baud rates of the radar's UART, in the order of the radar's baud index.
    static QVector<int> uartBaudRates(RadarFamily family);

    virtual void receiveBytes(const QByteArray &bytes) = 0;
    virtual void receiveCanFrame(quint32 id, const QByteArray &payload) = 0;
    virtual HeightOutput heightOutput() const = 0;
    // The radar's serial line speed now; it changes with port writes and update modes.
    virtual int lineSpeed() const = 0;

    // Where the echo waveform takes the current height from.
    void setHeightSource(std::function<double()> source) { heightSource = std::move(source); }

signals:
    void output(const RadarOutput &frame);
    // One line per request, for the request log: stream frames as hexadecimal
    // bytes separated by blanks, CAN frames as "<id in hex>#<payload in hex>".
    void requestReceived(const QString &line);
    // Diagnostics: what the radar did with a request it could not simply answer.
    void note(const QString &text);
    void heightOutputChanged();
    void lineSpeedChanged(int baud);

protected:
    void reply(const QByteArray &frame);
    void replyCan(quint32 id, const QByteArray &payload);
    void logStreamRequest(const QByteArray &frame);
    void logCanRequest(quint32 id, const QByteArray &payload);
    void notes(const QStringList &texts);
    double currentHeight() const;
    // Emits heightOutputChanged and lineSpeedChanged for what changed since the last call.
    void publishState();

private:
    std::function<double()> heightSource;
    HeightOutput publishedOutput;
    int publishedSpeed = 0;
};

#endif // RADARENGINE_H
