#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <memory>
#include <vector>

#include "model2form.h"
#include "localports.h"
#include "radarsimprocess.h"
#include "ui_netserverdialog.h"

// Several radar simulators connect to the 24G form's TCP server page, each from
// a local port ending in its own digit and streaming its own height in KLV
// frames. The chosen device feeds the form's first height channel, every other
// radar the second.
class TestNetServerEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void currentDeviceOnChannel1OthersOnChannel2();

private:
    static constexpr int kTimeoutMs = 10000;
};

namespace {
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
}

void TestNetServerEndToEnd::init()
{
    if (qEnvironmentVariableIsEmpty("VELMORO_RADARSIM"))
        QSKIP("the radar simulator is not built");
}

void TestNetServerEndToEnd::currentDeviceOnChannel1OthersOnChannel2()
{
    Model2Form form;
    auto *channel1Label = form.findChild<QLabel *>(QStringLiteral("labelFinalHeight"));
    auto *channel2Label = form.findChild<QLabel *>(QStringLiteral("labelFinalHeight2"));
    QVERIFY(channel1Label && channel2Label);

    NetServerDialog &page = form.netServerDialog;
    form.showNetServerPage();
    page.ui->comboBoxIpAddr->setCurrentIndex(page.ui->comboBoxIpAddr->findText(QStringLiteral("127.0.0.1")));
    {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        page.ui->spinBoxPort->setValue(probe.serverPort());
    }
    page.ui->pushButtonOpen->click();
    QVERIFY(page.server->isListening());

    const Radar radars[] = { { 1, 3.25, QStringLiteral("3.250m") },
                             { 2, 7.5, QStringLiteral("7.500m") },
                             { 3, 12.125, QStringLiteral("12.125m") } };
    std::vector<std::unique_ptr<RadarSimProcess>> sims;
    for (const Radar &radar : radars) {
        const quint16 localPort = freeLocalPortEndingIn(radar.digit);
        QVERIFY(localPort);
        sims.push_back(std::make_unique<RadarSimProcess>(QStringList{
            "--family", "24G", "--output", "KLV", "--rate", "20",
            "--height", QString::number(radar.height),
            "--connect", QStringLiteral("127.0.0.1:%1").arg(page.server->serverPort()),
            "--local-port", QString::number(localPort) }));
        QVERIFY2(sims.back()->start(), qPrintable(sims.back()->errorString()));
    }
    QTRY_COMPARE_WITH_TIMEOUT(page.clients.size(), 3, kTimeoutMs);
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

QTEST_MAIN(TestNetServerEndToEnd)
#include "tst_netservere2e.moc"
