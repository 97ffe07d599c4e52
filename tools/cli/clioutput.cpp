/*
 * Writes results to standard output through a QFile opened on stdout. Each JSON object gets the
 * port, time and tool members, and every write is flushed at once.
 */
#include "clioutput.h"

#include "heightcsv.h"

#include <QJsonDocument>

#include <cstdio>

CliOutput::CliOutput()
{
    out.open(stdout, QIODevice::WriteOnly);
}

QString CliOutput::tool()
{
    return QStringLiteral("velmoro-cli " VELMORO_VERSION);
}

QStringList CliOutput::stampKeys()
{
    return {QStringLiteral("port"), QStringLiteral("time"), QStringLiteral("tool")};
}

// The stamp members are inserted last, so any member of the same name already in the object is
// overwritten.
QJsonObject CliOutput::stamped(QJsonObject object, const QString &port, const QDateTime &time)
{
    object.insert(QStringLiteral("port"), port);
    object.insert(QStringLiteral("time"), HeightCsv::timeText(time));
    object.insert(QStringLiteral("tool"), tool());
    return object;
}

void CliOutput::printJson(const QJsonObject &object, const QString &port)
{
    write(QJsonDocument(stamped(object, port, QDateTime::currentDateTime())).toJson(QJsonDocument::Indented));
}

void CliOutput::printJsonLine(const QJsonObject &object, const QString &port, const QDateTime &time)
{
    // Compact JSON plus a newline gives one object per line for a reader of JSON lines.
    write(QJsonDocument(stamped(object, port, time)).toJson(QJsonDocument::Compact) + '\n');
}

void CliOutput::write(const QByteArray &bytes)
{
    out.write(bytes);
    out.flush();
}
