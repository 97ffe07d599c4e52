/*
 * Carries out a command against an identified radar by chaining asynchronous steps. Each read or
 * write starts the session's shared ReplyWait with a condition and a continuation, and that
 * continuation starts the next step. readAll and writeAll walk a group list one group at a time,
 * recursing on the shrinking list. Apply and verify compare the profile with the radar through
 * takeValues, wantedJson and radarJson. Stream hands heights to a HeightStreamWriter. Every path
 * ends in finish(), which goes through the session.
 */
#include "commandrunner.h"

#include "clioutput.h"
#include "clisession.h"
#include "heightstreamwriter.h"
#include "settingsgroups.h"

#include <QJsonArray>

namespace {
const QString kRadar = QStringLiteral("radar");
} // namespace

CommandRunner::CommandRunner(CliSession &session, RadarFamily family, QObject *parent)
    : QObject(parent)
    , session(session)
    , arguments(session.arguments)
    , link(session.link)
    , wait(session.wait)
    , family(family)
{
}

CommandRunner::~CommandRunner() = default;

QStringList CommandRunner::groups() const
{
    return SettingsGroups::of(family);
}

QString CommandRunner::checkArguments() const
{
    // The values themselves were checked before the link opened; now the family is known.
    switch (arguments.command) {
    // Get and set need a group of this family, and the values of a set are checked for that group.
    // Apply and verify need the profile's family to equal the radar's. Other commands always pass.
    case CliArguments::Command::Get:
    case CliArguments::Command::Set:
        if (!groups().contains(arguments.group))
            return QStringLiteral("Unknown group \"%1\" for %2; choose %3.")
                .arg(arguments.group, RadarFamilies::name(family), groups().join(QStringLiteral(", ")));
        return arguments.command == CliArguments::Command::Set
            ? SettingsGroups::check(family, arguments.group, arguments.values)
            : QString();
    case CliArguments::Command::Apply:
    case CliArguments::Command::Verify:
        if (arguments.profileFamily() != family)
            return QStringLiteral("The profile %1 is of a %2 radar; this is a %3 radar.")
                .arg(arguments.file, RadarFamilies::name(arguments.profileFamily()), RadarFamilies::name(family));
        return QString();
    default:
        return QString();
    }
}

void CommandRunner::run()
{
    switch (arguments.command) {
    case CliArguments::Command::Info:
        runInfo();
        break;
    case CliArguments::Command::Get:
        read(arguments.group, [this] {
            session.printJson(radarJson(arguments.group));
            finish(ExitOk);
        });
        break;
    case CliArguments::Command::Set:
        runSet();
        break;
    case CliArguments::Command::Apply:
        runApply();
        break;
    case CliArguments::Command::Verify:
        // Verify reads every group and then prints the differences with an empty written list.
        readAll(groups(), [this] { printDifferences({}); });
        break;
    case CliArguments::Command::Stream:
        runStream();
        break;
    case CliArguments::Command::Update:
        runUpdate();
        break;
    case CliArguments::Command::Scan:
        break;
    }
}

void CommandRunner::ending()
{
    // Only a stream has a height writer. Its summary is printed whenever the run ends, including
    // on a lost link or a timeout.
    if (!heights)
        return;
    heights->stop();
    printError(heights->summary());
}

void CommandRunner::finish(int exitCode, const QString &message)
{
    session.finish(exitCode, message);
}

void CommandRunner::printError(const QString &line)
{
    CliSession::printError(line);
}

int CommandRunner::linkPort(const QVector<qint32> &rates) const
{
    // Gives the index of the link's current rate in rates, or -1 when the link has no rate or the
    // rate is not listed. For example, rates {9600, 115200} at 115200 give 1.
    return link.rate() > 0 ? int(rates.indexOf(link.rate())) : -1;
}

// ---- Reads and writes -------------------------------------------------------

void CommandRunner::read(const QString &group, std::function<void()> then)
{
    const GroupReplies names = replies(group);
    // Old replies of the group are forgotten before sending, so hasArrived() only sees an answer
    // to this read.
    forgetReplies(group);
    sendRead(group);
    std::function<void()> again;
    // Groups whose read may be repeated get a resend callback for the wait. Other groups are read
    // once.
    if (names.readRepeatable)
        again = [this, group] { sendRead(group); };
    wait.start(names.read, [this, group] { return hasArrived(group); }, std::move(then), names.readExtraMs, again);
}

void CommandRunner::readAll(QStringList names, std::function<void()> then)
{
    // names is taken by value and loses one group per step. An empty list calls then at once.
    if (names.isEmpty()) {
        then();
        return;
    }
    const QString group = names.takeFirst();
    read(group, [this, names, then] { readAll(names, then); });
}

void CommandRunner::write(const QString &group, std::function<void()> then)
{
    GroupReplies names = replies(group);
    // Only a serial link follows a rate change the write causes. oldRate keeps the rate in use
    // before the write, so confirmWrite() can switch back to it.
    newRate = link.kind() == LinkKind::Uart ? linkRateAfterWrite(group) : std::nullopt;
    oldRate = link.rate();
    atNewRate = false;
    confirmReads = 0;
    if (newRate)
        names.write += QStringLiteral(", nor an answer at %1 baud").arg(*newRate);
    // Acknowledgements and replies are both forgotten, so the condition only sees results of this
    // write.
    forgetAcknowledgements();
    forgetReplies(group);
    sendWrite(group);
    std::function<void()> confirm;
    if (names.readRepeatable)
        confirm = [this, group] { confirmWrite(group); };
    // The write counts as done on an acknowledgement, or when a reply shows the radar already
    // holds the wanted values.
    wait.start(
        names.write,
        [this, group] { return writeAcknowledged(group) || (hasArrived(group) && radarJson(group) == wantedJson(group)); },
        [this, group, then] {
            // The radar answers at its new rate from now on, unless a read at the
            // old one showed the new values: this link reaches another port.
            const bool heldAtOldRate = confirmReads > 0 && hasArrived(group) && radarJson(group) == wantedJson(group);
            if (newRate && !atNewRate && !heldAtOldRate)
                link.switchToRate(*newRate);
            then();
        },
        0, confirm);
}

// Runs on each repeat of a write's wait. With a rate change pending, it alternates between rates.
// At the new rate it returns to the old one. At the old rate with no reply it tries the new one. A
// reply at the old rate means the write was lost, so it is resent.
void CommandRunner::confirmWrite(const QString &group)
{
    // No acknowledgement yet: a read tells whether the radar holds the values.
    ++confirmReads;
    if (newRate) {
        // Once it took them it answers at the new rate only.
        if (atNewRate) {
            link.switchToRate(*oldRate);
            atNewRate = false;
        } else if (hasArrived(group)) {
            // It answered at the old rate: the write did not reach it.
            forgetReplies(group);
            sendWrite(group);
            // No read follows here; the resent write's acknowledgement or the next repeat decides.
            return;
        } else {
            link.switchToRate(*newRate);
            atNewRate = true;
        }
    } else if (hasArrived(group) && radarJson(group) != wantedJson(group)) {
        sendWrite(group);
    }
    // Every path that reaches this point ends with a fresh read, whose reply the wait's condition
    // compares with the wanted values.
    forgetReplies(group);
    sendRead(group);
}

void CommandRunner::writeAll(QStringList names, std::function<void()> then)
{
    if (names.isEmpty()) {
        then();
        return;
    }
    const QString group = names.takeFirst();
    write(group, [this, names, then] { writeAll(names, then); });
}

// ---- info, set, apply, verify -------------------------------------------------

void CommandRunner::runInfo()
{
    // The radar group is read first, then every family group. The result holds the family, the
    // radar group, and one member per group.
    readAll(QStringList{kRadar} + groups(), [this] {
        QJsonObject info{{QStringLiteral("family"), RadarFamilies::name(family)}, {kRadar, radarJson(kRadar)}};
        for (const QString &group : groups())
            info.insert(group, radarJson(group));
        session.printJson(info);
        finish(ExitOk);
    });
}

void CommandRunner::runSet()
{
    const QString group = arguments.group;
    // The group is read before takeValues, then written, then read again, so the printed result is
    // what the radar holds after the write.
    read(group, [this, group] {
        const QString problem = takeValues(group, arguments.values);
        if (!problem.isEmpty()) {
            // Values that do not fit end the run with status 2 before anything is written.
            finish(ExitBadArguments, problem);
            return;
        }
        write(group, [this, group] {
            read(group, [this, group] {
                session.printJson(radarJson(group));
                finish(ExitOk);
            });
        });
    });
}

void CommandRunner::runApply()
{
    readAll(groups(), [this] {
        QStringList differing;
        // Groups are taken in the family's write order. Only profile groups whose wanted values
        // differ from the radar's are written. For example, a profile with two groups, one of them
        // already matching, writes one group.
        for (const QString &group : SettingsGroups::writeOrder(family)) {
            if (!arguments.profile.contains(group))
                continue;
            takeValues(group, arguments.profile.value(group).toObject());
            if (wantedJson(group) != radarJson(group))
                differing.append(group);
        }
        // After the writes, every group is read again, so the differences describe the radar as it
        // now is.
        writeAll(differing, [this, differing] { readAll(groups(), [this, differing] { printDifferences(differing); }); });
    });
}

void CommandRunner::printDifferences(const QStringList &written)
{
    const QJsonObject found = differences();
    QJsonObject result{{QStringLiteral("family"), RadarFamilies::name(family)}, {QStringLiteral("differences"), found}};
    if (arguments.command == CliArguments::Command::Apply)
        result.insert(QStringLiteral("written"), QJsonArray::fromStringList(written));
    session.printJson(result);
    // Any differing field gives exit status 6; none gives 0.
    finish(found.isEmpty() ? ExitOk : ExitDiffers);
}

QJsonObject CommandRunner::differences()
{
    // The profile's fields as the radar would hold them, beside what it holds:
    // a baud rate given as a number compares with the radar's text.
    QJsonObject found;
    // Groups missing from the profile, or given as empty objects, are skipped. Stamp members such
    // as port, time and tool are never compared.
    for (const QString &group : groups()) {
        const QJsonObject fields = arguments.profile.value(group).toObject();
        if (fields.isEmpty())
            continue;
        takeValues(group, fields);
        const QJsonObject wanted = wantedJson(group);
        const QJsonObject radar = radarJson(group);
        QJsonObject differing;
        for (auto field = fields.constBegin(); field != fields.constEnd(); ++field) {
            if (CliOutput::stampKeys().contains(field.key()) || wanted.value(field.key()) == radar.value(field.key()))
                continue;
            // Each difference records both sides, as the radar would hold them, under "profile"
            // and "radar".
            differing.insert(field.key(), QJsonObject{{QStringLiteral("profile"), wanted.value(field.key())},
                                                      {QStringLiteral("radar"), radar.value(field.key())}});
        }
        if (!differing.isEmpty())
            found.insert(group, differing);
    }
    return found;
}

// ---- stream -----------------------------------------------------------------

void CommandRunner::startHeights()
{
    // The writer gets the run's output, format, port name, count and duration limits, and the
    // timeout, which is reported as the no-height time.
    heights = std::make_unique<HeightStreamWriter>(session.output, arguments.format, link.name(), arguments.count,
                                                   arguments.durationMs, arguments.timeoutMs);
    connect(heights.get(), &HeightStreamWriter::finished, this, [this](HeightStreamWriter::Ending ending) {
        // A stream that saw no height in time ends with status 4. Any other ending is success.
        if (ending == HeightStreamWriter::Ending::NoHeight)
            finish(ExitNoReply, QStringLiteral("No height for %1 s.").arg(arguments.timeoutMs / 1000.0));
        else
            finish(ExitOk);
    });
    heights->start();
}

void CommandRunner::addHeight(double height, std::optional<int> validity, int channel)
{
    // Heights that arrive before startHeights(), or during other commands, are dropped.
    if (heights)
        heights->addHeight(height, validity, channel);
}

void CommandRunner::countChecksumError()
{
    if (heights)
        heights->addChecksumError();
}
