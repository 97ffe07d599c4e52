/*
 * Tests updatePasswordMatches against the UpdatePassword key of the KLV/Velmoro settings. Each row
 * writes or removes the key, then checks one input. The rows pin the rules: an absent key accepts
 * 2753, a stored value replaces that default, whitespace around the input is ignored, letter case
 * matters, and an empty stored value accepts nothing. initTestCase requires XDG_CONFIG_HOME to be
 * set and the settings file to lie under it before any row writes.
 */
#include <QSettings>
#include <QtTest>

#include "updatepassword.h"

class TestUpdatePassword : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void matches_data();
    void matches();
};

// The store must be the test's own, never the user's.
void TestUpdatePassword::initTestCase()
{
    const QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    QVERIFY(!configHome.isEmpty());
    // The settings path must start with the test's config directory; otherwise the rows would
    // write to a store outside it.
    QVERIFY(QSettings(QStringLiteral("KLV"), QStringLiteral("Velmoro")).fileName().startsWith(configHome));
}

void TestUpdatePassword::matches_data()
{
    QTest::addColumn<QVariant>("setting"); // invalid: key absent
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("match");

    const QVariant unset;
    QTest::newRow("default, 2753") << unset << "2753" << true;
    QTest::newRow("default, blanks around") << unset << " \t2753 \n" << true;
    QTest::newRow("default, 2754") << unset << "2754" << false;
    QTest::newRow("default, 27530") << unset << "27530" << false;
    QTest::newRow("default, blank inside") << unset << "27 53" << false;
    QTest::newRow("default, empty") << unset << "" << false;
    QTest::newRow("changed, new password") << QVariant("Kx-91") << "Kx-91" << true;
    QTest::newRow("changed, blanks around") << QVariant("Kx-91") << "  Kx-91 " << true;
    QTest::newRow("changed, other case") << QVariant("Kx-91") << "kx-91" << false;
    QTest::newRow("changed, old default") << QVariant("Kx-91") << "2753" << false;
    // An empty stored value matches no input, not even an empty one.
    QTest::newRow("emptied, empty") << QVariant("") << "" << false;
    QTest::newRow("emptied, blanks") << QVariant("") << "   " << false;
    QTest::newRow("emptied, 2753") << QVariant("") << "2753" << false;
}

void TestUpdatePassword::matches()
{
    QFETCH(QVariant, setting);
    QFETCH(QString, input);
    QFETCH(bool, match);

    {
        QSettings settings(QStringLiteral("KLV"), QStringLiteral("Velmoro"));
        if (setting.isValid())
            settings.setValue(QStringLiteral("UpdatePassword"), setting);
        else
            settings.remove(QStringLiteral("UpdatePassword"));
    }
    QCOMPARE(updatePasswordMatches(input), match);
}

QTEST_GUILESS_MAIN(TestUpdatePassword)
#include "tst_updatepassword.moc"
