#include "modelnames.h"

#include <QtTest>

class TestModelNames : public QObject
{
    Q_OBJECT

private slots:
    void modelNameForType_data();
    void modelNameForType();
};

void TestModelNames::modelNameForType_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("name");

    QTest::newRow("13") << 13 << QStringLiteral("KV-LA03");
    QTest::newRow("14") << 14 << QStringLiteral("KV-LA04");
    QTest::newRow("21") << 21 << QStringLiteral("KV-RT01");
    QTest::newRow("22") << 22 << QStringLiteral("KV-RT02");
    QTest::newRow("23") << 23 << QStringLiteral("KV-RT03");
    QTest::newRow("24 between known codes") << 24 << QStringLiteral("N/A");
    QTest::newRow("25") << 25 << QStringLiteral("KV-RT05");
    QTest::newRow("30") << 30 << QStringLiteral("KV-RD01K");
    QTest::newRow("0") << 0 << QStringLiteral("N/A");
    QTest::newRow("12 below the first") << 12 << QStringLiteral("N/A");
    QTest::newRow("31 above the last") << 31 << QStringLiteral("N/A");
    QTest::newRow("-1") << -1 << QStringLiteral("N/A");
    QTest::newRow("32767") << 32767 << QStringLiteral("N/A");
}

void TestModelNames::modelNameForType()
{
    QFETCH(int, type);
    QFETCH(QString, name);
    QCOMPARE(::modelNameForType(qint16(type)), name);
}

QTEST_GUILESS_MAIN(TestModelNames)
#include "tst_modelnames.moc"
