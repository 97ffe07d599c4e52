/*
 * Tests UpdateConfirmation::confirm by scripting the answers of a ScriptedPrompts, then comparing
 * the returned go-on flag and the prompts that were shown, each flattened to "kind|title|text".
 * One data-driven test follows each path through the question and the password input. A second
 * test installs a translator that tags each text with its context, checking that all texts are
 * translated in the form context passed to confirm. The stored password is removed first, so every
 * row runs against an absent key.
 */
#include <QSettings>
#include <QTranslator>
#include <QtTest>

#include "scriptedprompts.h"
#include "updateconfirmation.h"

namespace {

// Shows which context each text was translated in.
class ContextMarker : public QTranslator
{
public:
    // Ignores any existing translation and returns "[context]source", so a compared prompt shows
    // the context each title and text were translated in; the disambiguation and count are not
    // used.
    QString translate(const char *context, const char *source, const char *, int) const override
    {
        return QLatin1Char('[') + QLatin1String(context) + QLatin1Char(']') + QString::fromUtf8(source);
    }
    // A QTranslator with no file loaded reports itself empty; this one answers every text, so it
    // says it is not.
    bool isEmpty() const override { return false; }
};

// Keeps the order in which the prompts were recorded, so a single list comparison checks both
// which prompts appeared and their sequence.
QStringList shown(const ScriptedPrompts &prompts)
{
    QStringList lines;
    for (const ScriptedPrompts::Prompt &prompt : prompts.prompts)
        lines << prompt.kind + QLatin1Char('|') + prompt.title + QLatin1Char('|') + prompt.text;
    return lines;
}

} // namespace

class TestUpdateConfirmation : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void confirm_data();
    void confirm();
    void textsInTheFormsContext();
};

void TestUpdateConfirmation::initTestCase()
{
    // With the key absent, the password check falls back to its default, 2753, as the password
    // test shows. The temporary QSettings writes the removal when it is destroyed at the end of
    // the statement.
    QSettings(QStringLiteral("KLV"), QStringLiteral("Velmoro")).remove(QStringLiteral("UpdatePassword"));
}

void TestUpdateConfirmation::confirm_data()
{
    QTest::addColumn<QList<bool>>("yesNo");
    QTest::addColumn<QStringList>("passwords"); // a null string cancels the input
    QTest::addColumn<bool>("askPassword");
    QTest::addColumn<bool>("goOn");
    QTest::addColumn<QStringList>("prompts");

    // The expected prompts, spelled the way shown() flattens them.
    const QString question = QStringLiteral("question|是否升级|升级");
    const QString password = QStringLiteral("password|密码验证|请输入密码:");
    const QString wrong = QStringLiteral("warning|错误|密码错误！");
    const QString right = QStringLiteral("information|成功|密码正确！");

    QTest::newRow("No") << QList<bool>{false} << QStringList{} << true << false << QStringList{question};
    // Nothing is scripted, so ScriptedPrompts answers No, as if the question had been closed, and
    // no password is asked.
    QTest::newRow("question closed") << QList<bool>{} << QStringList{} << true << false << QStringList{question};
    // With askPassword false, a Yes is enough to go on; no password input is shown.
    QTest::newRow("Yes, password already given") << QList<bool>{true} << QStringList{} << false << true
                                                 << QStringList{question};
    QTest::newRow("Yes, input cancelled") << QList<bool>{true} << QStringList{QString()} << true << false
                                          << QStringList{question, password};
    // An empty or blank-only input stops the update with no warning, unlike a wrong password,
    // which gets one.
    QTest::newRow("Yes, empty password") << QList<bool>{true} << QStringList{QStringLiteral("")} << true << false
                                         << QStringList{question, password};
    QTest::newRow("Yes, blank password") << QList<bool>{true} << QStringList{QStringLiteral("  ")} << true
                                         << false << QStringList{question, password};
    // 2735 is not the default 2753, so a warning follows the input.
    QTest::newRow("Yes, wrong password") << QList<bool>{true} << QStringList{QStringLiteral("2735")} << true
                                         << false << QStringList{question, password, wrong};
    // The blanks around the input do not stop the match; the password test shows that surrounding
    // whitespace is ignored.
    QTest::newRow("Yes, right password with blanks") << QList<bool>{true} << QStringList{QStringLiteral(" 2753 ")}
                                                     << true << true << QStringList{question, password, right};
}

void TestUpdateConfirmation::confirm()
{
    QFETCH(QList<bool>, yesNo);
    QFETCH(QStringList, passwords);
    QFETCH(bool, askPassword);
    QFETCH(bool, goOn);
    QFETCH(QStringList, prompts);

    ScriptedPrompts scripted;
    scripted.yesNoAnswers = yesNo;
    for (const QString &answer : passwords)
        scripted.passwordAnswers << (answer.isNull() ? std::nullopt : std::optional<QString>(answer));

    // The third argument is the translation context for all of confirm's texts.
    QCOMPARE(UpdateConfirmation::confirm(scripted, askPassword, "Model2Form"), goOn);
    QCOMPARE(shown(scripted), prompts);
}

void TestUpdateConfirmation::textsInTheFormsContext()
{
    ContextMarker marker;
    QCoreApplication::installTranslator(&marker);
    ScriptedPrompts scripted;
    // The answers are consumed across both confirm calls: the first call takes Yes and "0000", the
    // second takes Yes and "2753".
    scripted.yesNoAnswers = {true, true};
    scripted.passwordAnswers = {QStringLiteral("0000"), QStringLiteral("2753")};
    QVERIFY(!UpdateConfirmation::confirm(scripted, true, "Model77gForm"));
    QVERIFY(UpdateConfirmation::confirm(scripted, true, "Model1Form"));
    // Removed before the comparison; the recorded prompts already hold the tagged texts.
    QCoreApplication::removeTranslator(&marker);

    QCOMPARE(shown(scripted), (QStringList{
                                  QStringLiteral("question|[Model77gForm]是否升级|[Model77gForm]升级"),
                                  QStringLiteral("password|[Model77gForm]密码验证|[Model77gForm]请输入密码:"),
                                  QStringLiteral("warning|[Model77gForm]错误|[Model77gForm]密码错误！"),
                                  QStringLiteral("question|[Model1Form]是否升级|[Model1Form]升级"),
                                  QStringLiteral("password|[Model1Form]密码验证|[Model1Form]请输入密码:"),
                                  QStringLiteral("information|[Model1Form]成功|[Model1Form]密码正确！"),
                              }));
}

QTEST_GUILESS_MAIN(TestUpdateConfirmation)
#include "tst_updateconfirmation.moc"
