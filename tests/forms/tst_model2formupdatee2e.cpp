#include "formtesthelpers.h"
#include "model2form.h"
#include "radarsimprocess.h"
#include "scriptedprompts.h"

#include <QComboBox>
#include <QFile>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

namespace {

// Frames an update may send again on a clean line: the resend time-out follows
// the radar's answer times, and under load an answer can come late.
constexpr int kLateAnswerResends = 3;

} // namespace

// A firmware update of the 24G form into the radar simulator's boot loader over
// a real pseudo-terminal: the user's answers come from a script, the bytes and
// the timing from the form and the simulator.
class TestModel2FormUpdateEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void firmwareReachesTheRadar_data();
    void firmwareReachesTheRadar();

private:
    // Sends the form's device-information poll until done holds, waiting up to
    // a second for each answer, as the form's poll timer would.
};

void TestModel2FormUpdateEndToEnd::initTestCase()
{
    qRegisterMetaType<QCanBusFrame>();
}

void TestModel2FormUpdateEndToEnd::init()
{
    if (qEnvironmentVariableIsEmpty("VELMORO_RADARSIM"))
        QSKIP("the radar simulator is not built");
}

void TestModel2FormUpdateEndToEnd::firmwareReachesTheRadar_data()
{
    QTest::addColumn<QStringList>("faults");
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("resends");

    // The simulator ignores bytes at another rate than its own, so the port
    // must really follow the boot loader to 460800 baud and back.
    QTest::newRow("clean line, 5000 bytes") << QStringList{"--strict-baud"} << 5000 << false;
    // Seed 5 drops five replies of the transfer, three of them in a row for one
    // frame. Without --strict-baud the
    // simulator's normal firmware still answers an end frame resent at
    // 460800 baud after the boot loader's own answer was lost.
    QTest::newRow("a third of replies dropped, 600 bytes")
        << QStringList{"--drop", "0.33", "--seed", "5"} << 600 << true;
}

void TestModel2FormUpdateEndToEnd::firmwareReachesTheRadar()
{
    QFETCH(QStringList, faults);
    QFETCH(int, size);
    QFETCH(bool, resends);

    QTemporaryDir directory;
    QVERIFY(directory.isValid());
    const QString firmwarePath = directory.filePath(QStringLiteral("radar.vdp"));
    QByteArray firmware(size, '\0');
    for (int i = 0; i < size; ++i)
        firmware[i] = char((i * 131 + i / 64) & 0xFF);
    QFile file(firmwarePath);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(firmware), qint64(size));
    file.close();

    RadarSimProcess sim(QStringList{"--pty", "--baud", "115200", "--rate", "0"} + faults);
    QVERIFY2(sim.start(), qPrintable(sim.errorString()));

    ScriptedPrompts prompts;
    prompts.yesNoAnswers = {true};
    prompts.passwordAnswers = {QStringLiteral("2753")};
    Model2Form form;
    form.setUserPrompts(&prompts);
    // The test sends the poll itself and the automatic read stays off: with
    // replies dropped at random, which ones are lost then depends on the
    // simulator's seed alone and not on how the form's timers fall.
    form.controller->pollTimer.stop();
    form.controller->autoReadTimer.stop();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    Traffic traffic(&form);
    QVERIFY(connectSerial(form, sim.ptyPath()));
    QVERIFY(pollUntil(form, [&] { return form.controller->deviceText == QLatin1String("2.1.0.5"); }));

    // Yes, the password and the file; a second after the enter command the
    // port follows the boot loader, whose answer to the poll starts the transfer.
    formWidget<QPushButton>(form, "pushButtonUpdate")->click();
    QVERIFY(prompts.fileChooserOpen);
    prompts.pickFile(firmwarePath);
    QCOMPARE(traffic.reportTexts(), QStringList{QStringLiteral("等待进入升级模式!")});
    QTRY_VERIFY(!form.radar.update.enterTimer.isActive());
    QVERIFY(form.comForm.serialPort.isOpen());
    QCOMPARE(form.comForm.serialPort.baudRate(), 460800);
    QVERIFY(pollUntil(form, [&] { return form.controller->deviceText == QLatin1String("10.0.0.1"); }));

    QTRY_VERIFY_WITH_TIMEOUT(!form.radar.update.isRunning(), 60000);
    QCOMPARE(traffic.reportTexts().last(), QStringLiteral("升级成功!"));
    QVERIFY(!traffic.reportTexts().contains(QStringLiteral("升级超时!")));
    QCOMPARE(formWidget<QProgressBar>(form, "progressBar")->value(), 100);

    QFile image(sim.imagePath());
    QVERIFY(image.open(QIODevice::ReadOnly));
    QCOMPARE(image.readAll(), firmware);

    // Start frame, one frame per block, end frame, and the resends of frames
    // whose answer was lost. On a clean line an answer late under load may cost
    // a resend or two; a cascade would send every later frame twice.
    int blockFrames = 0;
    for (const QByteArray &request : sim.requests())
        blockFrames += request.size() > 2 && quint8(request.at(2)) == 0x15;
    const int blocks = (size - 1) / 64 + 1;
    if (resends)
        QVERIFY2(blockFrames > blocks + 2, qPrintable(QString::number(blockFrames)));
    else
        QVERIFY2(blockFrames >= blocks + 2 && blockFrames <= blocks + 2 + kLateAnswerResends,
                 qPrintable(QString::number(blockFrames)));

    // The page reopened the port at its own rate, where the new firmware answers.
    QCOMPARE(form.comForm.serialPort.baudRate(), 115200);
    form.controller->deviceText.clear();
    QVERIFY(pollUntil(form, [&] { return form.controller->deviceText == QLatin1String("2.1.0.5"); }));
    QCOMPARE(prompts.prompts.last().text, QStringLiteral("成功! 版本: 2.1.0.5"));
}

QTEST_MAIN(TestModel2FormUpdateEndToEnd)
#include "tst_model2formupdatee2e.moc"
