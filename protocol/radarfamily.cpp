/*
 * Maps each radar family to its display name and back, and lists the UART baud rates each family
 * uses. searchRates merges those lists behind the shared default rate, so a search tries each rate
 * once and tries the default first.
 */
#include "radarfamily.h"

namespace {
constexpr qint32 kDefaultRate = 115200;
} // namespace

namespace RadarFamilies {

QString name(RadarFamily family)
{
    // Radar1000m breaks out to the return below, which also answers "1000M" for any value the
    // switch does not list.
    switch (family) {
    case RadarFamily::Radar24g:
        return QStringLiteral("24G");
    case RadarFamily::Radar77g:
        return QStringLiteral("77G");
    case RadarFamily::Radar1000m:
        break;
    }
    return QStringLiteral("1000M");
}

std::optional<RadarFamily> named(const QString &text)
{
    // Goes through name() of each family in all(), so "77g" finds Radar77g; an empty or unknown
    // text gives nullopt.
    for (RadarFamily family : all()) {
        if (text.compare(name(family), Qt::CaseInsensitive) == 0)
            return family;
    }
    return std::nullopt;
}

QVector<RadarFamily> all()
{
    return {RadarFamily::Radar24g, RadarFamily::Radar77g, RadarFamily::Radar1000m};
}

QVector<qint32> uartBaudRates(RadarFamily family)
{
    if (family == RadarFamily::Radar24g)
        return {921600, 460800, 230400, 115200, 57600, 38400, 19200, 9600, 4800, 2400, 1200};
    // Radar77g and Radar1000m share this list.
    return {3000000, 921600, 750000, 460800, 230400, 115200, 57600, 56000, 38400, 19200, 9600};
}

QStringList uartBaudRateTexts(RadarFamily family)
{
    QStringList texts;
    for (qint32 rate : uartBaudRates(family))
        texts.append(QString::number(rate));
    return texts;
}

QVector<qint32> searchRates(const QVector<RadarFamily> &families)
{
    // Seeding with kDefaultRate puts 115200 first, and contains() then skips its repeat in each
    // family's list. For example, {Radar24g} gives 115200, 921600, 460800, 230400, 57600 … 1200.
    QVector<qint32> rates{kDefaultRate};
    for (RadarFamily family : families) {
        for (qint32 rate : uartBaudRates(family)) {
            if (!rates.contains(rate))
                rates.append(rate);
        }
    }
    return rates;
}

} // namespace RadarFamilies
