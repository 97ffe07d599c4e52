/*
 * Table-driven tests of StartupOptions::parse. It takes the whole argument list with the program
 * name first and reports an outcome of Run, Error or Help, a message, and the parsed fields. Good
 * rows compare every field, so a stray value left in another link's fields would show up. Bad rows
 * expect Error, a fragment of the message and Link::None. Help rows expect help to win over the
 * other arguments and the help text to name every option.
 */
#include "startupoptions.h"

#include <QtTest>

// These declarations let the two enums serve as QTest column types and be read back with QFETCH.
Q_DECLARE_METATYPE(StartupOptions::Outcome)
Q_DECLARE_METATYPE(StartupOptions::Link)

using Outcome = StartupOptions::Outcome;
using Link = StartupOptions::Link;

class TestStartupOptions : public QObject
{
    Q_OBJECT

private slots:
    void goodValues_data();
    void goodValues();
    void badValues_data();
    void badValues();
    void help_data();
    void help();
};

void TestStartupOptions::goodValues_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("log");
    QTest::addColumn<QString>("model");
    QTest::addColumn<Link>("link");
    QTest::addColumn<QString>("serialPath");
    QTest::addColumn<int>("baud");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("canPlugin");
    QTest::addColumn<QString>("canInterface");

    // The defaults when nothing is given are: log off, empty strings, zero numbers and Link::None.
    QTest::newRow("nothing") << QStringList() << false << "" << Link::None << "" << 0 << "" << 0 << "" << "";
    // These rows pin the log switch: "1" and "1abc" turn it on, while "0" and "-1" leave it off.
    QTest::newRow("log 1") << QStringList{"1"} << true << "" << Link::None << "" << 0 << "" << 0 << "" << "";
    QTest::newRow("log 1abc") << QStringList{"1abc"} << true << "" << Link::None << "" << 0 << "" << 0 << "" << "";
    QTest::newRow("no log 0") << QStringList{"0"} << false << "" << Link::None << "" << 0 << "" << 0 << "" << "";
    QTest::newRow("no log -1") << QStringList{"-1"} << false << "" << Link::None << "" << 0 << "" << 0 << "" << "";
    // A second plain argument is accepted and changes nothing.
    QTest::newRow("further plain arguments ignored")
        << QStringList{"1", "extra"} << true << "" << Link::None << "" << 0 << "" << 0 << "" << "";
    QTest::newRow("model only") << QStringList{"--model", "800M 77G"} << false << "800M 77G" << Link::None << ""
                                << 0 << "" << 0 << "" << "";
    // The "--model=value" form is accepted. The name is matched regardless of case and runs of
    // spaces, then reported in its canonical spelling.
    QTest::newRow("model in other case and spacing")
        << QStringList{"--model=500m   24g"} << false << "500M 24G" << Link::None << "" << 0 << "" << 0 << "" << "";
    QTest::newRow("log then serial with baud")
        << QStringList{"1", "--model", "500M 24G", "--serial", "/dev/pts/7", "--baud", "115200"} << true
        << "500M 24G" << Link::Serial << "/dev/pts/7" << 115200 << "" << 0 << "" << "";
    // Options may come in any order; --baud is accepted before the --serial it belongs to.
    QTest::newRow("baud before serial") << QStringList{"--baud", "9600", "--serial", "/dev/ttyUSB0", "--model", "1000M"}
                                        << false << "1000M" << Link::Serial << "/dev/ttyUSB0" << 9600 << "" << 0
                                        << "" << "";
    QTest::newRow("tcp client") << QStringList{"--model", "1000M", "--tcp", "127.0.0.1:5123"} << false << "1000M"
                                << Link::TcpClient << "" << 0 << "127.0.0.1" << 5123 << "" << "";
    // A host name is allowed for --tcp, and 65535, the largest port, is accepted.
    QTest::newRow("tcp host name, port 65535")
        << QStringList{"--model", "1000M", "--tcp", "radar.local:65535"} << false << "1000M" << Link::TcpClient << ""
        << 0 << "radar.local" << 65535 << "" << "";
    // The brackets around an IPv6 address are removed from the stored host; port 1 is the lowest
    // accepted.
    QTest::newRow("tcp ipv6 in brackets") << QStringList{"--model", "1000M", "--tcp", "[::1]:1"} << false << "1000M"
                                          << Link::TcpClient << "" << 0 << "::1" << 1 << "" << "";
    // --server fills the same host and port fields as --tcp but sets Link::TcpServer.
    QTest::newRow("server") << QStringList{"--model", "100M 24G", "--server", "127.0.0.1:60000"} << false
                            << "100M 24G" << Link::TcpServer << "" << 0 << "127.0.0.1" << 60000 << "" << "";
    // The --can value splits at the colon into plug-in and interface.
    QTest::newRow("can") << QStringList{"--model", "1000M 77G", "--can", "virtualcan:can0"} << false << "1000M 77G"
                         << Link::Can << "" << 0 << "" << 0 << "virtualcan" << "can0";
}

void TestStartupOptions::goodValues()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, log);
    QFETCH(QString, model);
    QFETCH(Link, link);
    QFETCH(QString, serialPath);
    QFETCH(int, baud);
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(QString, canPlugin);
    QFETCH(QString, canInterface);

    const StartupOptions options = StartupOptions::parse(QStringList{"velmoro"} + arguments);
    QVERIFY2(options.outcome == Outcome::Run, qPrintable(options.message));
    QCOMPARE(options.log, log);
    QCOMPARE(options.model, model);
    QCOMPARE(options.link, link);
    QCOMPARE(options.serialPath, serialPath);
    QCOMPARE(options.baud, baud);
    QCOMPARE(options.host, host);
    // The port is cast so it compares with the int column, whatever its own integer type.
    QCOMPARE(int(options.port), port);
    QCOMPARE(options.canPlugin, canPlugin);
    QCOMPARE(options.canInterface, canInterface);
}

void TestStartupOptions::badValues_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("reason"); // a part of the message

    // The message names the unknown option, so a misspelling can be spotted.
    QTest::newRow("unknown option") << QStringList{"--modell", "1000M"} << "modell";
    QTest::newRow("unknown model") << QStringList{"--model", "600M 24G"} << "Unknown model \"600M 24G\"";
    QTest::newRow("model without value") << QStringList{"--model"} << "model";
    // A second --model is an error even when both names are known.
    QTest::newRow("model twice") << QStringList{"--model", "1000M", "--model", "800M 77G"} << "more than once";
    // Any link option needs --model beside it.
    QTest::newRow("link without model") << QStringList{"--serial", "/dev/pts/7"} << "needs --model";
    // Giving two link options is an error rather than letting the later one win.
    QTest::newRow("two links") << QStringList{"--model", "1000M", "--serial", "/dev/pts/7", "--tcp", "h:1"}
                               << "only one";
    QTest::newRow("plot without model") << QStringList{"--plot"} << "--plot needs --model";
    // --baud without --serial is an error even though the baud value itself is valid.
    QTest::newRow("baud without serial") << QStringList{"--model", "1000M", "--baud", "9600"} << "--baud goes with --serial";
    QTest::newRow("baud not a number") << QStringList{"--model", "1000M", "--serial", "/dev/x", "--baud", "fast"}
                                       << "Bad baud rate \"fast\"";
    // A baud rate of 0 is refused as well as text that is not a number.
    QTest::newRow("baud 0") << QStringList{"--model", "1000M", "--serial", "/dev/x", "--baud", "0"} << "Bad baud rate";
    // A path of only spaces counts as no path, so the value is trimmed before the check.
    QTest::newRow("empty serial path") << QStringList{"--model", "1000M", "--serial", " "} << "needs a port path";
    QTest::newRow("tcp without port") << QStringList{"--model", "1000M", "--tcp", "127.0.0.1"} << "Bad --tcp";
    // Ports outside 1 to 65535 and a missing host are all reported as a bad --tcp value.
    QTest::newRow("tcp port 0") << QStringList{"--model", "1000M", "--tcp", "127.0.0.1:0"} << "Bad --tcp";
    QTest::newRow("tcp port 65536") << QStringList{"--model", "1000M", "--tcp", "127.0.0.1:65536"} << "Bad --tcp";
    QTest::newRow("tcp without host") << QStringList{"--model", "1000M", "--tcp", ":5123"} << "Bad --tcp";
    // --server accepts only an IPv4 literal: a host name and an IPv6 address are both refused.
    QTest::newRow("server with host name") << QStringList{"--model", "1000M", "--server", "localhost:60000"}
                                           << "Bad --server";
    QTest::newRow("server ipv6") << QStringList{"--model", "1000M", "--server", "[::1]:60000"} << "Bad --server";
    // A --can value needs both a plug-in and an interface on either side of the colon.
    QTest::newRow("can without interface") << QStringList{"--model", "1000M", "--can", "virtualcan"} << "Bad --can";
    QTest::newRow("can empty plugin") << QStringList{"--model", "1000M", "--can", ":can0"} << "Bad --can";
}

void TestStartupOptions::badValues()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, reason);
    const StartupOptions options = StartupOptions::parse(QStringList{"velmoro"} + arguments);
    QCOMPARE(options.outcome, Outcome::Error);
    QVERIFY2(options.message.contains(reason), qPrintable(options.message));
    // An error leaves no link chosen, even when a valid link option was among the arguments.
    QCOMPARE(options.link, Link::None);
}

void TestStartupOptions::help_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("--help") << QStringList{"--help"};
    // Help is still found when it comes after the log switch.
    QTest::newRow("-h after the log switch") << QStringList{"1", "-h"};
    // Help wins over a bad model value that would otherwise be an error.
    QTest::newRow("--help beside a bad value") << QStringList{"--model", "nope", "--help"};
}

void TestStartupOptions::help()
{
    QFETCH(QStringList, arguments);
    const StartupOptions options = StartupOptions::parse(QStringList{"velmoro"} + arguments);
    QCOMPARE(options.outcome, Outcome::Help);
    // The help text must name every option and show at least one model name as an example.
    for (const char *option : {"--model", "--serial", "--baud", "--tcp", "--server", "--can", "--plot", "500M 24G"})
        QVERIFY2(options.message.contains(QLatin1String(option)), option);
}

// No widgets are needed, so the GUI-less test main is enough.
QTEST_GUILESS_MAIN(TestStartupOptions)
#include "tst_startupoptions.moc"
