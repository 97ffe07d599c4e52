// The 24G form reaches the radar simulator over Qt's virtual CAN bus through
// its own CAN page, by a plug-in and by the "chuangxin" adapter: the page
// connects, carries the form's requests out and the radar's replies back.
#include "model2form.h"
#include "radarsimprocess.h"
#include "ui_candialog.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QtTest>

namespace {
constexpr int kTimeoutMs = 30000;

// A 24G radar that answers on the virtual bus's can0 and streams no heights.
const QStringList kRadarOnCan0 = { QStringLiteral("--family"), QStringLiteral("24G"), QStringLiteral("--can"),
                                   QStringLiteral("virtualcan:can0"), QStringLiteral("--rate"), QStringLiteral("0") };

// Shows the form's CAN page and connects it to the virtual bus's can0, as the
// user would; false when the bus does not list can0.
bool connectOverVirtualCan(Model2Form &form)
{
    form.useLink(LinkKind::Can);
    form.showCanPage();
    CanDialog &can = form.canDialog;
    can.ui->comboBoxCanType->setCurrentText(QStringLiteral("virtualcan"));
    const int can0 = can.ui->comboBoxCanDeviceName->findData(QStringLiteral("can0"));
    if (can0 < 0)
        return false;
    can.ui->comboBoxCanDeviceName->setCurrentIndex(can0);
    can.ui->pushButtonConnect->click();
    return true;
}
} // namespace

class TestCanDialogEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void formTalksToTheRadarOverVirtualCan();
    void formTalksToTheRadarOverTheAdapter_data();
    void formTalksToTheRadarOverTheAdapter();
    void writeWhileClosedIsDropped();
    void lostLinkTakesTheFormOfflineAtOnce();
};

void TestCanDialogEndToEnd::formTalksToTheRadarOverVirtualCan()
{
    if (qEnvironmentVariableIsEmpty("VELMORO_RADARSIM"))
        QSKIP("the radar simulator is not built");
    RadarSimProcess radar(kRadarOnCan0);
    QVERIFY2(radar.start(), qPrintable(radar.errorString()));

    Model2Form form;
    QVERIFY2(connectOverVirtualCan(form), "the virtual bus lists can0");
    CanDialog &can = form.canDialog;
    QTRY_VERIFY_WITH_TIMEOUT(can.isOpen(), kTimeoutMs);
    QCOMPARE(can.ui->pushButtonConnect->text(), QStringLiteral("断开"));
    QCOMPARE(can.linkText, can.ui->comboBoxCanDeviceName->currentText());

    // The automatic read after the radar first answers fills the groups from
    // CAN replies alone; the basic information arrives in 13 blocks.
    form.show();
    QTRY_VERIFY_WITH_TIMEOUT(form.controller->canReplied, kTimeoutMs);
    QCOMPARE(form.controller->deviceText, QStringLiteral("2.1.0.5"));
    auto *location = form.findChild<QLineEdit *>(QStringLiteral("lineEditLocationDesc"));
    QTRY_VERIFY_WITH_TIMEOUT(!location->text().isEmpty(), kTimeoutMs);

    can.closeCan();
    QVERIFY(!can.isOpen());
    QCOMPARE(can.ui->pushButtonConnect->text(), QStringLiteral("连接"));
}

void TestCanDialogEndToEnd::formTalksToTheRadarOverTheAdapter_data()
{
    QTest::addColumn<QString>("output");
    QTest::newRow("CAN_KLV") << "CAN_KLV";
    QTest::newRow("CAN_NRA24") << "CAN_NRA24";
}

void TestCanDialogEndToEnd::formTalksToTheRadarOverTheAdapter()
{
    QFETCH(QString, output);
    if (qEnvironmentVariableIsEmpty("VELMORO_RADARSIM"))
        QSKIP("the radar simulator is not built");
    RadarSimProcess radar({ QStringLiteral("--family"), QStringLiteral("24G"), QStringLiteral("--can"),
                            QStringLiteral("virtualcan:can0"), QStringLiteral("--output"), output,
                            QStringLiteral("--rate"), QStringLiteral("20"), QStringLiteral("--height"),
                            QStringLiteral("2.5") });
    QVERIFY2(radar.start(), qPrintable(radar.errorString()));
    // The adapter's device 0 is the virtual bus's "can0".
    QSettings settings(QStringLiteral("KLV"), QStringLiteral("Velmoro"));
    settings.setValue(CanAdapter::PluginKey, QStringLiteral("virtualcan"));
    settings.setValue(CanAdapter::Channel0Key, QStringLiteral("can%1"));

    Model2Form form;
    form.controller->linkType = LinkKind::Can;
    form.showCanPage();
    CanDialog &can = form.canDialog;
    can.ui->comboBoxCanType->setCurrentText(QStringLiteral("chuangxin"));
    can.ui->comboBoxCanDeviceName->setCurrentIndex(0);
    can.ui->pushButtonConnect->click();
    QVERIFY(can.canThread->isPolling());
    // The virtual bus runs at no bit rate, so none is shown.
    QCOMPARE(can.linkText, QStringLiteral("CAN 0"));

    // The automatic read after the radar first answers fills every group from
    // CAN replies alone; the basic information arrives in 13 blocks.
    form.show();
    QTRY_VERIFY_WITH_TIMEOUT(form.controller->canReplied, kTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(form.controller->deviceText, QStringLiteral("2.1.0.5"), kTimeoutMs);
    QCOMPARE(form.findChild<QLabel *>(QStringLiteral("labelModel"))->text(), QStringLiteral("KV-RT02"));
    QTRY_COMPARE_WITH_TIMEOUT(form.findChild<QLineEdit *>(QStringLiteral("lineEditLocationDesc"))->text(),
                              QStringLiteral("bench"), kTimeoutMs);
    QCOMPARE(form.findChild<QLineEdit *>(QStringLiteral("lineEditDesc"))->text(),
             QStringLiteral("Velmoro radar simulator"));
    QTRY_COMPARE_WITH_TIMEOUT(form.findChild<QLineEdit *>(QStringLiteral("lineEditCanId"))->text(),
                              QStringLiteral("1A2B"), kTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(form.findChild<QSpinBox *>(QStringLiteral("spinBoxDetectPeriod"))->value(), 100,
                              kTimeoutMs);
    QCOMPARE(form.findChild<QComboBox *>(QStringLiteral("comboBoxProtocolNoCan"))->currentText(), output);
    QTRY_COMPARE_WITH_TIMEOUT(form.advanceDialog.findChild<QSpinBox *>(QStringLiteral("spinBoxAdjust"))->value(), 50,
                              kTimeoutMs);

    // The radar's CAN height frames reach the label.
    QTRY_COMPARE_WITH_TIMEOUT(form.findChild<QLabel *>(QStringLiteral("labelFinalHeight"))->text(),
                              QStringLiteral("2.500m"), kTimeoutMs);

    can.closeCan();
    QVERIFY(!can.canThread->isPolling());
    QCOMPARE(can.ui->pushButtonConnect->text(), QStringLiteral("连接"));
}

void TestCanDialogEndToEnd::writeWhileClosedIsDropped()
{
    CanDialog page;
    QSignalSpy reports(&page, &CanDialog::reportMessage);
    page.writeFrame(QCanBusFrame(0x329, QByteArray()));
    QVERIFY(!page.isOpen());
    QVERIFY(reports.isEmpty());
}

// The radar answers over the virtual bus until the plug-in ends the device
// under the page: the page says so and the form is offline at once, not when
// the radar's silence would have told two seconds later.
void TestCanDialogEndToEnd::lostLinkTakesTheFormOfflineAtOnce()
{
    if (qEnvironmentVariableIsEmpty("VELMORO_RADARSIM"))
        QSKIP("the radar simulator is not built");
    RadarSimProcess radar(kRadarOnCan0);
    QVERIFY2(radar.start(), qPrintable(radar.errorString()));

    Model2Form form;
    QVERIFY2(connectOverVirtualCan(form), "the virtual bus lists can0");
    CanDialog &can = form.canDialog;
    form.show();
    QTRY_VERIFY_WITH_TIMEOUT(form.controller->canReplied && form.controller->online, kTimeoutMs);

    QSignalSpy reports(&can, &CanDialog::reportMessage);
    QSignalSpy lost(&can, &CanDialog::linkLost);
    can.canDevice->disconnectDevice();
    QVERIFY(lost.wait(kTimeoutMs));
    QVERIFY(!form.controller->online);
    QVERIFY(!form.controller->canReplied);
    QVERIFY(form.controller->autoReadPending);
    QVERIFY(!can.isLinkOpen());
    QCOMPARE(can.ui->pushButtonConnect->text(), QStringLiteral("连接"));
    QCOMPARE(reports.size(), 1);
    QCOMPARE(reports.first().first().toString(), QStringLiteral("CAN已断开!"));
}

QTEST_MAIN(TestCanDialogEndToEnd)
#include "tst_candialoge2e.moc"
