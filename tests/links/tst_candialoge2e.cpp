// The 24G form reaches the radar simulator over Qt's virtual CAN bus through
// its own CAN page: the page lists the bus's interfaces, connects, carries the
// form's requests out and the radar's replies back.
#include "model2form.h"
#include "radarsimprocess.h"
#include "ui_candialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>

class TestCanDialogEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void formTalksToTheRadarOverVirtualCan();
    void writeWhileClosedIsDropped();
};

void TestCanDialogEndToEnd::formTalksToTheRadarOverVirtualCan()
{
    if (qEnvironmentVariableIsEmpty("VELMORO_RADARSIM"))
        QSKIP("the radar simulator is not built");
    RadarSimProcess radar({ QStringLiteral("--family"), QStringLiteral("24G"), QStringLiteral("--can"),
                            QStringLiteral("virtualcan:can0"), QStringLiteral("--rate"), QStringLiteral("0") });
    QVERIFY2(radar.start(), qPrintable(radar.errorString()));

    Model2Form form;
    form.useLink(LinkKind::Can);
    form.showCanPage();
    CanDialog &can = form.canDialog;
    can.ui->comboBoxCanType->setCurrentText(QStringLiteral("virtualcan"));
    const int can0 = can.ui->comboBoxCanDeviceName->findData(QStringLiteral("can0"));
    QVERIFY2(can0 >= 0, "the virtual bus lists can0");
    can.ui->comboBoxCanDeviceName->setCurrentIndex(can0);
    can.ui->pushButtonConnect->click();
    QTRY_VERIFY(can.isOpen());
    QCOMPARE(can.ui->pushButtonConnect->text(), QStringLiteral("断开"));
    QCOMPARE(can.linkText, can.ui->comboBoxCanDeviceName->currentText());

    // The automatic read after the radar first answers fills the groups from
    // CAN replies alone; the basic information arrives in 13 blocks.
    form.show();
    QTRY_VERIFY_WITH_TIMEOUT(form.controller->canReplied, 5000);
    QCOMPARE(form.controller->deviceText, QStringLiteral("2.1.0.5"));
    auto *location = form.findChild<QLineEdit *>(QStringLiteral("lineEditLocationDesc"));
    QTRY_VERIFY_WITH_TIMEOUT(!location->text().isEmpty(), 5000);

    can.closeCan();
    QVERIFY(!can.isOpen());
    QCOMPARE(can.ui->pushButtonConnect->text(), QStringLiteral("连接"));
}

void TestCanDialogEndToEnd::writeWhileClosedIsDropped()
{
    CanDialog page;
    page.writeFrame(QCanBusFrame(0x329, QByteArray()));
    QVERIFY(!page.isOpen());
    // The "chuangxin" adapter needs a vendor library this build does not carry.
    QSignalSpy reports(&page, &CanDialog::reportMessage);
    page.ui->comboBoxCanType->setCurrentText(QStringLiteral("chuangxin"));
    QCOMPARE(page.ui->comboBoxCanDeviceName->count(), 4);
    page.ui->pushButtonConnect->click();
    QCOMPARE(reports.size(), 1);
    QCOMPARE(reports.at(0).at(0).toString(), QStringLiteral("打开失败!"));
}

QTEST_MAIN(TestCanDialogEndToEnd)
#include "tst_candialoge2e.moc"
