#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>
#include <qcustomplot.h>

#include <cmath>
#include <map>
#include <memory>

#include "../forms/formtesthelpers.h"
#include "localports.h"
#include "model2form.h"
#include "radarsimprocess.h"
#include "ui_netserverdialog.h"

// Several radar simulators connect to the 24G form's TCP server page, each from
// a local port ending in its own digit and streaming its own height in KLV
// frames. The chosen device feeds the form's first height channel, every other
// radar the second; each radar has its own row in the page's roster, its own
// curve in the height window and its digit in the recordings.
class TestNetServerEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void currentDeviceOnChannel1OthersOnChannel2();
    void switchReadsTheNewRadarAndRefusesWritesBefore();
    void eachRadarOnItsOwnCurveRowAndRecord();
    void departingRadarsGoEmptyAndOffline();
    void rosterCountsMatchTheSimulators();

private:
    static constexpr int kTimeoutMs = 20000;
};

namespace {
constexpr int kStartMs = 20000;

struct Radar {
    int digit;
    double height;
    QString label;
};

QList<double> heightsOf(const QSignalSpy &spy)
{
    QList<double> heights;
    for (const QList<QVariant> &emission : spy)
        heights.append(emission.at(0).toDouble());
    return heights;
}

bool choose(NetServerDialog &page, int digit)
{
    const int item = page.ui->comboBoxCurrentDevice->findText(QString::number(digit));
    if (item < 0)
        return false;
    page.ui->comboBoxCurrentDevice->setCurrentIndex(item);
    page.ui->pushButtonOK->click();
    return true;
}

// The form on its TCP server page, listening on 127.0.0.1, and the radar
// simulators connected to it by digit.
struct ServerBench
{
    Model2Form form;
    NetServerDialog &page = form.netServerDialog;
    std::map<int, std::unique_ptr<RadarSimProcess>> radars;

    bool open()
    {
        form.useLink(LinkKind::TcpServer);
        page.ui->comboBoxIpAddr->setCurrentIndex(page.ui->comboBoxIpAddr->findText(QStringLiteral("127.0.0.1")));
        {
            QTcpServer probe;
            if (!probe.listen(QHostAddress::LocalHost))
                return false;
            page.ui->spinBoxPort->setValue(probe.serverPort());
        }
        page.ui->pushButtonOpen->click();
        return page.server->isListening();
    }

    // A KLV radar at height; false (with the reason on stderr) if it did not come.
    bool addRadar(int digit, double height, const QStringList &more = {})
    {
        const quint16 localPort = freeLocalPortEndingIn(digit);
        if (!localPort)
            return false;
        auto radar = std::make_unique<RadarSimProcess>(
            QStringList{"--family", "24G", "--output", "KLV", "--rate", "20", "--height", QString::number(height),
                        "--connect", QStringLiteral("127.0.0.1:%1").arg(page.server->serverPort()),
                        "--local-port", QString::number(localPort)}
            + more);
        const int listed = page.clients.size();
        if (!radar->start()) {
            qWarning() << radar->errorString();
            return false;
        }
        radars[digit] = std::move(radar);
        return QTest::qWaitFor([&] { return page.clients.size() > listed; }, kStartMs);
    }

    const ServerRoster::Radar *row(int digit) const { return page.roster.find(digit); }
    quint64 heightsOf(int digit) const { return row(digit) ? row(digit)->heights : 0; }
};

int framesOf(const RadarSimProcess &radar, quint8 command, int size)
{
    int count = 0;
    for (const QByteArray &frame : radar.requests()) {
        if (frame.size() == size && quint8(frame.at(2)) == command)
            ++count;
    }
    return count;
}
int detectionReads(const RadarSimProcess &radar) { return framesOf(radar, 0x3C, 9); }
int detectionWrites(const RadarSimProcess &radar) { return framesOf(radar, 0x3C, 35); }

// The values a graph holds that are not gaps, each once.
QSet<double> valuesOf(const QCPGraph *graph)
{
    QSet<double> found;
    for (auto point = graph->data()->constBegin(); point != graph->data()->constEnd(); ++point) {
        if (!std::isnan(point->value))
            found.insert(std::round(point->value * 1000.0) / 1000.0);
    }
    return found;
}

// The graph named after the digit in the legend, nullptr if none.
QCPGraph *graphOf(QCustomPlot *plot, int digit)
{
    for (int i = 1; i < plot->graphCount(); ++i) {
        if (plot->graph(i)->name() == QString::number(digit))
            return plot->graph(i);
    }
    return nullptr;
}

QList<QByteArray> linesOf(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<QByteArray> lines = file.readAll().split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}
}

void TestNetServerEndToEnd::init()
{
    if (qEnvironmentVariableIsEmpty("VELMORO_RADARSIM"))
        QSKIP("the radar simulator is not built");
}

void TestNetServerEndToEnd::cleanup()
{
    const QStringList recordings = QDir::current().entryList({QStringLiteral("Height*")});
    for (const QString &name : recordings)
        QFile::remove(name);
}

void TestNetServerEndToEnd::currentDeviceOnChannel1OthersOnChannel2()
{
    ServerBench bench;
    Model2Form &form = bench.form;
    auto *channel1Label = form.findChild<QLabel *>(QStringLiteral("labelFinalHeight"));
    auto *channel2Label = form.findChild<QLabel *>(QStringLiteral("labelFinalHeight2"));
    QVERIFY(channel1Label && channel2Label);
    QVERIFY(bench.open());
    NetServerDialog &page = bench.page;

    const Radar radars[] = { { 1, 3.25, QStringLiteral("3.250m") },
                             { 2, 7.5, QStringLiteral("7.500m") },
                             { 3, 12.125, QStringLiteral("12.125m") } };
    for (const Radar &radar : radars)
        QVERIFY(bench.addRadar(radar.digit, radar.height));
    QStringList digits;
    for (int i = 0; i < page.ui->comboBoxCurrentDevice->count(); ++i)
        digits.append(page.ui->comboBoxCurrentDevice->itemText(i));
    digits.sort();
    QCOMPARE(digits, (QStringList{ "1", "2", "3" }));

    for (const Radar &current : radars) {
        QVERIFY(choose(page, current.digit));
        // What was already on its way when OK was pressed still lands on the old channels.
        QTRY_COMPARE_WITH_TIMEOUT(channel1Label->text(), current.label, kTimeoutMs);
        QSignalSpy channel1(&form, &BaseDialog::sendHeight);
        QSignalSpy channel2(&form, &RadarConfigForm::sendHeight2);

        QList<double> others;
        for (const Radar &radar : radars) {
            if (radar.digit != current.digit)
                others.append(radar.height);
        }
        QTRY_VERIFY_WITH_TIMEOUT(heightsOf(channel2).contains(others.at(0))
                                     && heightsOf(channel2).contains(others.at(1))
                                     && channel1.count() >= 3,
                                 kTimeoutMs);
        for (double height : heightsOf(channel1))
            QCOMPARE(height, current.height);
        QVERIFY(!heightsOf(channel2).contains(current.height));
        QVERIFY(channel2Label->text() != current.label);
        QVERIFY2(channel2Label->text() == radars[0].label || channel2Label->text() == radars[1].label
                     || channel2Label->text() == radars[2].label,
                 qPrintable(channel2Label->text()));
    }
}

// Radar 1 gets settings the others do not have; choosing radar 2 must neither
// keep them on the form nor write them into radar 2.
void TestNetServerEndToEnd::switchReadsTheNewRadarAndRefusesWritesBefore()
{
    ServerBench bench;
    Model2Form &form = bench.form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto *deviceNumber = formWidget<QSpinBox>(form, "spinBoxDeviceNo");
    auto *period = formWidget<QSpinBox>(form, "spinBoxDetectPeriod");
    const int periodBeforeAnyRead = period->value();
    Traffic traffic(&form);
    QVERIFY(bench.open());
    QVERIFY(bench.addRadar(1, 2.0));
    QVERIFY(bench.addRadar(2, 4.0));
    QVERIFY(bench.addRadar(3, 6.0));
    RadarSimProcess &radar1 = *bench.radars[1];
    RadarSimProcess &radar2 = *bench.radars[2];

    QVERIFY(choose(bench.page, 1));
    QTRY_COMPARE_WITH_TIMEOUT(detectionReads(radar1), 1, kTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(period->value(), 100, kTimeoutMs);
    deviceNumber->setValue(301);
    period->setValue(250);
    formWidget<QPushButton>(form, "pushButtonDetectParamSet")->click();
    QTRY_VERIFY_WITH_TIMEOUT(traffic.reportTexts().contains(QStringLiteral("设置参数完成(3C)!")), kTimeoutMs);
    QCOMPARE(detectionWrites(radar1), 1);
    QVERIFY(period->value() != periodBeforeAnyRead);

    traffic.clear();
    QVERIFY(choose(bench.page, 2));
    // Nothing of radar 1 stays: offline, no version, the groups empty.
    QVERIFY(!form.controller->online);
    QVERIFY(form.controller->deviceText.isEmpty());
    QCOMPARE(deviceNumber->value(), 0);
    QCOMPARE(period->value(), periodBeforeAnyRead);
    QCOMPARE(formWidget<QLabel>(form, "labelFinalHeight")->text(), QStringLiteral("空"));

    // Before radar 2's settings are read a write is refused, and nothing goes out.
    formWidget<QPushButton>(form, "pushButtonDetectParamSet")->click();
    QCOMPARE(traffic.reportTexts(), QStringList{QStringLiteral("请先读取参数!")});
    for (const QByteArray &frame : traffic.serialFrames())
        QVERIFY2(frame.size() == 9, frame.toHex(' ').constData()); // reads only

    // Its device-information answer starts the automatic read, as at connect.
    QTRY_COMPARE_WITH_TIMEOUT(detectionReads(radar2), 1, kTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(period->value(), 100, kTimeoutMs);
    QCOMPARE(deviceNumber->value(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(form.controller->deviceText, QStringLiteral("2.1.0.5"), kTimeoutMs);
    QVERIFY(form.controller->online);

    period->setValue(120);
    formWidget<QPushButton>(form, "pushButtonDetectParamSet")->click();
    QTRY_VERIFY_WITH_TIMEOUT(traffic.reportTexts().contains(QStringLiteral("设置参数完成(3C)!")), kTimeoutMs);
    QCOMPARE(detectionWrites(radar2), 1);
    QCOMPARE(detectionWrites(radar1), 1);
    QCOMPARE(detectionWrites(*bench.radars[3]), 0);
}

// Split frames of three radars: every height on its radar's curve, row and
// recording line, none of another radar's, before and after a switch.
void TestNetServerEndToEnd::eachRadarOnItsOwnCurveRowAndRecord()
{
    ServerBench bench;
    Model2Form &form = bench.form;
    const std::map<int, double> heightOf{{1, 2.0}, {2, 4.0}, {3, 6.0}};
    QVERIFY(bench.open());
    form.heightPlot.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form.heightPlot));
    auto *plot = form.heightPlot.findChild<QCustomPlot *>();
    formWidget<QCheckBox>(form, "checkBoxSaveHeight")->setChecked(true);
    const QString textName2 = form.recorder.heightFileName(2);
    const QString textName1 = form.recorder.heightFileName(1);
    for (const auto &radar : heightOf) {
        QVERIFY(bench.addRadar(radar.first, radar.second, {"--split"}));
        if (radar.first == 1)
            QVERIFY(choose(bench.page, 1));
    }

    const auto everyRadarSent = [&](quint64 heights) {
        return bench.heightsOf(1) >= heights && bench.heightsOf(2) >= heights && bench.heightsOf(3) >= heights;
    };
    const auto checkCurves = [&](int current) {
        // Curve 0 held zeros before its first height.
        QVERIFY2((valuesOf(plot->graph(0)) - QSet<double>{0.0, heightOf.at(current)}).isEmpty(),
                 qPrintable(QStringLiteral("current %1").arg(current)));
        for (const auto &radar : heightOf) {
            if (radar.first == current)
                continue;
            QCPGraph *graph = graphOf(plot, radar.first);
            QVERIFY2(graph, qPrintable(QString::number(radar.first)));
            QVERIFY(valuesOf(graph).contains(radar.second));
            QVERIFY2((valuesOf(graph) - QSet<double>{0.0, radar.second}).isEmpty(), qPrintable(graph->name()));
        }
    };
    QTRY_VERIFY_WITH_TIMEOUT(everyRadarSent(20), kTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(valuesOf(plot->graph(0)).contains(2.0), kTimeoutMs);
    checkCurves(1);
    for (const auto &radar : heightOf) {
        QCOMPARE(bench.row(radar.first)->height, std::optional<double>(radar.second));
        QCOMPARE(bench.row(radar.first)->checksumErrors, quint64(0));
    }
    QTRY_COMPARE_WITH_TIMEOUT(bench.row(3)->state, ServerRoster::State::Online, kTimeoutMs);
    QCOMPARE(plot->graph(1)->pen().color(), QColor(Qt::red));
    QVERIFY(plot->legend->visible());
    QCOMPARE(plot->graph(0)->name(), QStringLiteral("1"));

    QVERIFY(choose(bench.page, 2));
    const quint64 before = bench.heightsOf(1);
    QTRY_VERIFY_WITH_TIMEOUT(everyRadarSent(before + 20), kTimeoutMs);
    // Radar 2's history moved to curve 0 and radar 1's to a curve of its own.
    checkCurves(2);
    QCOMPARE(plot->graph(0)->name(), QStringLiteral("2"));
    formWidget<QCheckBox>(form, "checkBoxSaveHeight")->setChecked(false);

    // The text recordings keep their one-height lines; the tables name the radar.
    const QRegularExpression heightLine(QStringLiteral("^\\d+\\.\\d{3}$"));
    for (const QString &name : {textName1, textName2}) {
        for (const QByteArray &line : linesOf(name))
            QVERIFY2(heightLine.match(QString::fromLatin1(line)).hasMatch(), line.constData());
    }
    QMap<int, int> rowsByDevice;
    for (const QString &name : {textName1, textName2}) {
        QString tableName = name;
        tableName.replace(QLatin1String(".txt"), QLatin1String(".csv"));
        const QList<QByteArray> table = linesOf(tableName);
        QVERIFY(table.size() > 1);
        QCOMPARE(table.first(), QByteArray("local_time,elapsed_s,height_m,validity,channel,device"));
        for (const QByteArray &line : table.mid(1)) {
            const QList<QByteArray> fields = line.split(',');
            QCOMPARE(fields.size(), 6);
            const int device = fields.at(5).toInt();
            QCOMPARE(fields.at(2), QByteArray::number(heightOf.at(device), 'f', 3));
            ++rowsByDevice[device];
        }
    }
    QCOMPARE(rowsByDevice.keys(), (QList<int>{1, 2, 3}));
    QCOMPARE(linesOf(textName1).size() + linesOf(textName2).size(),
             rowsByDevice.value(1) + rowsByDevice.value(2) + rowsByDevice.value(3));
}

void TestNetServerEndToEnd::departingRadarsGoEmptyAndOffline()
{
    ServerBench bench;
    Model2Form &form = bench.form;
    auto *label1 = formWidget<QLabel>(form, "labelFinalHeight");
    auto *validity1 = formWidget<QLabel>(form, "labelFinalHeightValid");
    auto *label2 = formWidget<QLabel>(form, "labelFinalHeight2");
    QSignalSpy reports(&bench.page, &NetServerDialog::reportMessage);
    QVERIFY(bench.open());
    QVERIFY(bench.addRadar(1, 2.0));
    QVERIFY(choose(bench.page, 1));
    QVERIFY(bench.addRadar(2, 4.0));
    QTRY_COMPARE_WITH_TIMEOUT(label1->text(), QStringLiteral("2.000m"), kTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(label2->text(), QStringLiteral("4.000m"), kTimeoutMs);
    QVERIFY(form.controller->online);

    // The chosen radar dies: its labels and the form's state say so at once.
    bench.radars[1]->stop();
    QTRY_COMPARE_WITH_TIMEOUT(bench.row(1)->state, ServerRoster::State::Left, kTimeoutMs);
    QCOMPARE(label1->text(), QStringLiteral("空"));
    QCOMPARE(validity1->text(), QStringLiteral("空"));
    QVERIFY(!form.controller->online);
    QCOMPARE(reports.last().at(0).toString(), QStringLiteral("设备1已断开!"));
    // Radar 2 still streams, yet it does not make the form look online.
    const quint64 streamed = bench.heightsOf(2);
    QTRY_VERIFY_WITH_TIMEOUT(bench.heightsOf(2) > streamed + 5, kTimeoutMs);
    QVERIFY(!form.controller->online);
    QCOMPARE(label2->text(), QStringLiteral("4.000m"));

    bench.radars[2]->stop();
    QTRY_COMPARE_WITH_TIMEOUT(label2->text(), QStringLiteral("空"), kTimeoutMs);
    QCOMPARE(reports.last().at(0).toString(), QStringLiteral("设备1已断开!")); // only the chosen radar is told
}

// Radars 2 and 3 spoil a share of their frames; the roster counts what the
// simulators count.
void TestNetServerEndToEnd::rosterCountsMatchTheSimulators()
{
    ServerBench bench;
    QVERIFY(bench.open());
    QVERIFY(bench.addRadar(1, 2.0));
    QVERIFY(choose(bench.page, 1));
    QVERIFY(bench.addRadar(2, 4.0, {"--rate", "50", "--corrupt", "0.2", "--seed", "5"}));
    QVERIFY(bench.addRadar(3, 6.0, {"--rate", "50", "--corrupt", "0.1", "--seed", "6", "--split"}));

    // A second's count: 50 heights, 40 or 45 of them intact.
    QTRY_VERIFY_WITH_TIMEOUT(bench.heightsOf(2) > 100 && bench.heightsOf(3) > 100, kTimeoutMs);
    for (int digit : {2, 3}) {
        const double rate = bench.row(digit)->heightsPerSecond;
        QVERIFY2(rate > 25 && rate < 60, qPrintable(QStringLiteral("radar %1: %2/s").arg(digit).arg(rate)));
    }

    for (int digit : {2, 3}) {
        quint64 sent = 0;
        quint64 intact = 0;
        QVERIFY(bench.radars[digit]->finishHeights(&sent, &intact, kTimeoutMs));
        QVERIFY(sent > intact);
        QTRY_COMPARE_WITH_TIMEOUT(bench.heightsOf(digit), intact, kTimeoutMs);
        QTRY_COMPARE_WITH_TIMEOUT(bench.row(digit)->checksumErrors, sent - intact, kTimeoutMs);
    }
    QCOMPARE(bench.row(1)->checksumErrors, quint64(0));
}

QTEST_MAIN(TestNetServerEndToEnd)
#include "tst_netservere2e.moc"
