/*
 * Runs one session in stages driven by signals. start() waits for the link to open. identify()
 * asks the radar what it is and resends until the shared ReplyWait gives up. checkIdentity()
 * compares the answer with --family, and runCommands() creates the family's runner. Every way out
 * goes through finish(), which acts once, stops the wait and any height stream, prints the reason,
 * and emits finished() only when the link's queue has drained or a second has passed.
 */
#include "clisession.h"

#include "configcommandrunner.h"
#include "qvcommandrunner.h"

#include <cstdio>

CliSession::CliSession(const CliArguments &arguments, CliLink &link, QObject *parent)
    : QObject(parent)
    , arguments(arguments)
    , link(link)
    , wait(arguments.timeoutMs)
{
    connect(&link, &CliLink::opened, this, [this] {
        // linkOpen is set before wait.check() because the condition given to the pending wait
        // reads linkOpen.
        linkOpen = true;
        wait.check();
    });
    connect(&link, &CliLink::failed, this, [this](const QString &reason) { finish(ExitFailure, reason); });
    connect(&link, &CliLink::bytesReceived, this, [this](const QByteArray &bytes) {
        // Arriving data goes to the identifier only during identification. Once an answer is taken
        // or the run finishes, it is ignored here.
        if (identifying)
            takeIdentity(identifier.takeBytes(bytes));
    });
    connect(&link, &CliLink::canFrameReceived, this, [this](const QCanBusFrame &frame) {
        if (identifying)
            takeIdentity(identifier.takeCanFrame(frame));
    });
    connect(&wait, &ReplyWait::timedOut, this, [this](const QString &reply, int waitedMs) {
        // waitedMs is shown in seconds, e.g. 2500 ms prints as 2.5 s.
        finish(ExitNoReply, QStringLiteral("No %1 within %2 s.").arg(reply).arg(waitedMs / 1000.0));
    });
}

CliSession::~CliSession() = default;

void CliSession::start()
{
    // A TCP peer that never answers would otherwise keep the run for minutes.
    wait.start(QStringLiteral("connection to %1").arg(link.name()), [this] { return linkOpen; }, [this] { identify(); });
    link.open();
}

void CliSession::identify()
{
    // This path dereferences arguments.family, so it needs a named family.
    if (arguments.force) {
        printError(QStringLiteral("--force: the radar is not asked for its family; running the %1 commands.")
                       .arg(RadarFamilies::name(*arguments.family)));
        runCommands(*arguments.family);
        return;
    }
    // Both requests go out on a byte stream, whatever --family says: a radar of
    // another family answers its own, and is named.
    QString reply;
    // The reply text only names what is awaited, for the timeout message. The requests actually
    // sent depend on the link kind alone.
    if (link.kind() == LinkKind::Can)
        reply = QStringLiteral("answer to the device information request (0x329)");
    else if (arguments.family == RadarFamily::Radar1000m)
        reply = QStringLiteral("answer to the radar information read (0x70)");
    else if (arguments.family)
        reply = QStringLiteral("answer to the device information request (0x0B)");
    else
        reply = QStringLiteral("answer to the device information request (0x0B) or the radar information read (0x70)");
    identifying = true;
    sendIdentification();
    // The repeat callback resends the identification requests. The wait is met once identity is
    // set, and then checkIdentity() runs.
    wait.start(reply, [this] { return bool(identity); }, [this] { checkIdentity(); }, 0, [this] { sendIdentification(); });
}

void CliSession::sendIdentification()
{
    if (link.kind() == LinkKind::Can)
        link.sendCanFrame(RadarIdentifier::canRequest());
    else
        link.sendBytes(RadarIdentifier::byteRequests());
}

void CliSession::takeIdentity(const std::optional<RadarIdentity> &answer)
{
    // An empty answer means nothing usable has arrived yet, so identification goes on.
    if (!answer)
        return;
    // Clearing identifying keeps later data away from the identifier, so only the first answer
    // counts.
    identifying = false;
    identity = answer;
    wait.check();
}

void CliSession::checkIdentity()
{
    const std::optional<RadarFamily> &named = arguments.family;
    // A radar in its boot loader is refused for every command except update, before any family
    // check.
    if (identity->bootLoader && arguments.command != CliArguments::Command::Update) {
        finish(ExitWrongRadar, QStringLiteral("The radar answers from its boot loader (version %1, %2); only update can run.")
                                   .arg(identity->version, identity->description()));
        return;
    }
    // A known family must match --family when one is named. Otherwise the radar's own family picks
    // the runner.
    if (identity->family) {
        if (named && *named != *identity->family) {
            finish(ExitWrongRadar, QStringLiteral("not a %1 radar: %2").arg(RadarFamilies::name(*named), identity->description()));
            return;
        }
        runCommands(*identity->family);
        return;
    }
    // A device-information answer with a type we do not know: a 24G or 77G radar.
    if (!named) {
        finish(ExitWrongRadar, QStringLiteral("The radar's %1 is not one we know; name its family with --family 24G or 77G.")
                                   .arg(identity->description()));
        return;
    }
    // An answer of unknown type cannot fit --family 1000M, so naming that family is a mismatch.
    if (*named == RadarFamily::Radar1000m) {
        finish(ExitWrongRadar, QStringLiteral("not a 1000M radar: %1").arg(identity->description()));
        return;
    }
    // With 24G or 77G named, the run goes on under that family after a warning on stderr.
    printError(QStringLiteral("The radar's %1 is not one we know; going on as a %2 radar.")
                   .arg(identity->description(), RadarFamilies::name(*named)));
    runCommands(*named);
}

void CliSession::runCommands(RadarFamily family)
{
    // The 1000M family gets a QvCommandRunner. Every other family gets a ConfigCommandRunner,
    // which is passed the family.
    if (family == RadarFamily::Radar1000m)
        runner = std::make_unique<QvCommandRunner>(*this);
    else
        runner = std::make_unique<ConfigCommandRunner>(*this, family);
    // Groups and the profile's family can only be checked once the family is known. A problem ends
    // the run with status 2 before anything is written.
    const QString problem = runner->checkArguments();
    if (!problem.isEmpty()) {
        finish(ExitBadArguments, problem);
        return;
    }
    runner->run();
}

void CliSession::finish(int exitCode, const QString &message)
{
    // Later calls, e.g. a link failure after a timeout, are ignored, so the first exit status and
    // message stand.
    if (done)
        return;
    done = true;
    identifying = false;
    wait.cancel();
    // The runner is told to end before the message is printed, so a stream summary appears ahead
    // of the reason.
    if (runner)
        runner->ending();
    if (!message.isEmpty())
        printError(message);
    // finished() is emitted from the whenWritten() callback, so queued requests get up to a second
    // to leave first.
    link.whenWritten([this, exitCode] { emit finished(exitCode); });
}

void CliSession::printJson(const QJsonObject &object)
{
    output.printJson(object, link.name());
}

void CliSession::printError(const QString &line)
{
    // The line is converted to the local 8-bit encoding and flushed at once.
    std::fprintf(stderr, "velmoro-cli: %s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
}
