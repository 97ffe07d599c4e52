/*
 * Scans serial ports for radars. start gathers the ports from the arguments, or from the machine's
 * list when none are named, and hands them with the search rates to RadarFinder. Each portFinished
 * result goes to report, which prints it and counts found and failed ports. When the finder
 * finishes, end picks the exit status from those counts and the number of ports.
 */
#include "scanrunner.h"

#include "cliexit.h"
#include "clisession.h"
#include "serialbytelink.h"

#include <QSerialPortInfo>
#include <QTimer>

ScanRunner::ScanRunner(const CliArguments &arguments, QObject *parent)
    : QObject(parent)
    , arguments(arguments)
    , finder([](const QString &port, qint32 baud) {
        return std::make_unique<SerialByteLink>(port, baud, QSerialPort::NoParity);
    })
{
    connect(&finder, &RadarFinder::portFinished, this, &ScanRunner::report);
    connect(&finder, &RadarFinder::finished, this, &ScanRunner::end);
}

void ScanRunner::start()
{
    QStringList paths = arguments.serialPaths;
    // Ports are only listed from the machine when --serial named none.
    if (paths.isEmpty()) {
        const QList<QSerialPortInfo> listed = QSerialPortInfo::availablePorts();
        for (const QSerialPortInfo &info : listed)
            paths.append(info.systemLocation());
    }
    // end compares this count with the failures to tell "nothing could be searched" from "nothing
    // answered".
    ports = int(paths.size());
    if (paths.isEmpty()) {
        CliSession::printError(QStringLiteral("This machine lists no serial port; name one with --serial PATH."));
        // Queued: the caller connects finished() before the loop runs.
        QTimer::singleShot(0, this, [this] { emit finished(ExitFailure); });
        return;
    }
    // With a family given, only its rates are tried; otherwise the rates of every family are.
    const QVector<qint32> rates = RadarFamilies::searchRates(arguments.family ? QVector<RadarFamily>{*arguments.family}
                                                                              : RadarFamilies::all());
    // The time-out from the arguments is used only when it was given.
    finder.start(paths, rates, arguments.timeoutGiven ? arguments.timeoutMs : RadarFinder::DefaultAnswerWaitMs);
}

void ScanRunner::report(const RadarFinder::Result &result)
{
    switch (result.outcome) {
    case RadarFinder::Result::Outcome::Found: {
        ++found;
        const RadarIdentity &identity = result.identity;
        output.printJsonLine({{QStringLiteral("baud"), result.baud},
                              {QStringLiteral("family"), identity.family ? QJsonValue(RadarFamilies::name(*identity.family))
                                                                         : QJsonValue()},
                              {QStringLiteral("deviceType"), identity.deviceType},
                              {QStringLiteral("model"), identity.model},
                              {QStringLiteral("version"), identity.version},
                              {QStringLiteral("bootLoader"), identity.bootLoader}},
                             result.port, QDateTime::currentDateTime());
        break;
    }
    // A silent port is not counted as a failure, so it leads to ExitNoReply rather than
    // ExitFailure.
    case RadarFinder::Result::Outcome::NotFound:
        CliSession::printError(QStringLiteral("No radar answered on %1.").arg(result.port));
        break;
    case RadarFinder::Result::Outcome::Failed:
        ++failed;
        CliSession::printError(result.error);
        break;
    // A cancelled port prints nothing and changes no counter.
    case RadarFinder::Result::Outcome::Cancelled:
        break;
    }
}

void ScanRunner::end()
{
    // Example: with 3 ports and none found, 3 failures give ExitFailure, while 2 failures and one
    // silent port give ExitNoReply.
    if (found > 0)
        emit finished(ExitOk);
    else
        emit finished(failed == ports ? ExitFailure : ExitNoReply);
}
