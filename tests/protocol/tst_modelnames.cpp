/*
 * Checks the lookups in modelnames.h: the model name and radar family for a device type code, and
 * the baud rates a radar search tries for a set of families.
 */
#include "modelnames.h"

#include <QtTest>

// The device types we know, with their model names and families, and the
// rates a radar search tries.
class TestModelNames : public QObject
{
    Q_OBJECT

private slots:
    void modelNameForType_data();
    void modelNameForType();
    void searchRates_data();
    void searchRates();
};

void TestModelNames::modelNameForType_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("family"); // empty: a type of no family we know

    QTest::newRow("13") << 13 << QStringLiteral("KV-LA03") << QString("24G");
    QTest::newRow("14") << 14 << QStringLiteral("KV-LA04") << QString("24G");
    QTest::newRow("21") << 21 << QStringLiteral("KV-RT01") << QString("24G");
    QTest::newRow("22") << 22 << QStringLiteral("KV-RT02") << QString("24G");
    QTest::newRow("23") << 23 << QStringLiteral("KV-RT03") << QString("24G");
    // Codes are matched one by one, so 24, between 23 and 25, gets "N/A" and no family.
    QTest::newRow("24 between known codes") << 24 << QStringLiteral("N/A") << QString();
    QTest::newRow("25") << 25 << QStringLiteral("KV-RT05") << QString("24G");
    QTest::newRow("30") << 30 << QStringLiteral("KV-RD01K") << QString("77G");
    QTest::newRow("0") << 0 << QStringLiteral("N/A") << QString();
    QTest::newRow("12 below the first") << 12 << QStringLiteral("N/A") << QString();
    QTest::newRow("31 above the last") << 31 << QStringLiteral("N/A") << QString();
    // modelNameForType takes qint16 and familyForType quint16, so -1 reaches the family lookup as
    // 65535; both are unknown, as is 32767, the largest qint16.
    QTest::newRow("-1") << -1 << QStringLiteral("N/A") << QString();
    QTest::newRow("32767") << 32767 << QStringLiteral("N/A") << QString();
}

void TestModelNames::modelNameForType()
{
    QFETCH(int, type);
    QFETCH(QString, name);
    QFETCH(QString, family);
    QCOMPARE(::modelNameForType(qint16(type)), name);
    const std::optional<RadarFamily> found = familyForType(quint16(type));
    // A missing family compares as an empty QString, which matches the empty family column.
    QCOMPARE(found ? RadarFamilies::name(*found) : QString(), family);
}

void TestModelNames::searchRates_data()
{
    QTest::addColumn<QVector<int>>("families"); // RadarFamily values
    QTest::addColumn<QVector<qint32>>("rates");
    QTest::newRow("24G") << QVector<int>{int(RadarFamily::Radar24g)}
                         << QVector<qint32>{115200, 921600, 460800, 230400, 57600, 38400, 19200, 9600, 4800, 2400, 1200};
    QTest::newRow("77G takes the 1000M list") << QVector<int>{int(RadarFamily::Radar77g)}
                                               << QVector<qint32>{115200, 3000000, 921600, 750000, 460800, 230400,
                                                                  57600, 56000, 38400, 19200, 9600};
    // For several families the rates are merged in order of first appearance: the 24G list, then
    // the rates of the other lists it lacks (3000000, 750000, 56000), with no rate repeated.
    QTest::newRow("every family, each rate once")
        << QVector<int>{int(RadarFamily::Radar24g), int(RadarFamily::Radar77g), int(RadarFamily::Radar1000m)}
        << QVector<qint32>{115200, 921600, 460800, 230400, 57600, 38400, 19200, 9600, 4800, 2400, 1200, 3000000,
                           750000, 56000};
}

void TestModelNames::searchRates()
{
    QFETCH(QVector<int>, families);
    QFETCH(QVector<qint32>, rates);
    QVector<RadarFamily> list;
    for (int family : families)
        list.append(RadarFamily(family));
    QCOMPARE(RadarFamilies::searchRates(list), rates);
}

QTEST_GUILESS_MAIN(TestModelNames)
#include "tst_modelnames.moc"
