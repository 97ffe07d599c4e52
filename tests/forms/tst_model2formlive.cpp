/*
 * Drives a Model2Form through the ways data reaches it: heights emitted straight into it, radar
 * frames passed to receiveData, signals from its TCP server page, CAN frames, a pseudo-terminal
 * serial link and a local TCP peer. Each test then checks what the form shows and keeps: the
 * height labels, recording files in the working directory, the height plot and wave viewer, and
 * the reports caught by Traffic. init runs before every test, so each one starts with no old
 * recordings and with the global deviceNumber at 0. The helpers above the class build an echo
 * reply, read back recorded files, match time-stamped file names and read a graph's newest point.
 */
#include "devicenumber.h"
#include "englishtranslation.h"
#include "formtesthelpers.h"
#include "model2form.h"
#include "ptypair.h"
#include "ui_netserverdialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTime>
#include <QtTest>
#include <qcustomplot.h>

namespace {

// A 1033-byte echo reply whose sample k is k * 3 + 1.
QByteArray echoReply()
{
    // Each sample is stored low byte first, so 512 samples fill 1024 bytes; radarFrame adds 9 more
    // to make the 1033 that echoRecordingAndViewer checks.
    QByteArray samples;
    for (int k = 0; k < 512; ++k) {
        // The largest sample, k = 511, gives 1534, which needs both bytes: 1534 & 0xFF = 254 and
        // 1534 >> 8 = 5.
        const int value = k * 3 + 1;
        samples.append(char(value & 0xFF)).append(char(value >> 8));
    }
    return radarFrame(0x0C, samples);
}

// Returns an empty list when the file cannot be opened, so a QTRY on a file not yet written simply
// tries again. SkipEmptyParts drops the empty entry after the final newline.
QStringList linesOf(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Recordings of earlier runs share the working directory.
void removeRecordings()
{
    // Only names matching these patterns are removed, so the file counts in
    // heightLabelsAndRecording see just the current run.
    const QStringList old = QDir::current().entryList({"Height*.txt", "Height*.csv", "Wave*.txt"}, QDir::Files);
    for (const QString &name : old)
        QFile::remove(name);
}

// The recording name made when the box was checked between before and after.
bool namedAtCheckTime(const QString &fileName, const QString &prefix, const QTime &before, const QTime &after)
{
    // The prefix is escaped because it holds a dot; the captured group is the hh.mm.ss stamp
    // between the prefix and .txt.
    const QRegularExpression pattern(QStringLiteral("^%1(\\d\\d\\.\\d\\d\\.\\d\\d)\\.txt$").arg(QRegularExpression::escape(prefix)));
    const QRegularExpressionMatch match = pattern.match(fileName);
    if (!match.hasMatch())
        return false;
    const QTime stamp = QTime::fromString(match.captured(1), QStringLiteral("hh.mm.ss"));
    // The stamp has whole seconds only, so the lower bound drops the milliseconds of before;
    // otherwise a stamp taken in the same second could compare as earlier.
    const QTime low(before.hour(), before.minute(), before.second());
    return stamp.isValid() && stamp >= low && stamp <= after;
}

// Returns -1 for an empty graph, so a missing point never equals an expected height; otherwise it
// returns the value of the point with the largest key.
double lastValue(const QCPGraph *graph)
{
    const auto data = graph->data();
    return data->isEmpty() ? -1.0 : (data->constEnd() - 1)->value;
}

} // namespace

class TestModel2FormLive : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void echoRequestsPacedByTheLink_data();
    void echoRequestsPacedByTheLink();

    void heightLabelsAndRecording();
    void recordingIsShown();
    void staleHeightsGreyLostLinksEmpty_data();
    void staleHeightsGreyLostLinksEmpty();
    void echoRecordingAndViewer_data();
    void echoRecordingAndViewer();
    void echoOfWrongLengthDropped();
    void klvStream_data();
    void klvStream();
    void compatibleStreamsAroundFrames_data();
    void compatibleStreamsAroundFrames();
    void canHeightFrames_data();
    void canHeightFrames();
    void windowsShownAndClosed();
    void heightsReachThePlot();
    void valuesSurviveALanguageSwitch();
    void serverChoiceLeavesAFormOnAnotherLinkAlone();
};

// QSignalSpy can only store arguments whose types are registered, and the wave signals carry
// QVector<quint16>.
void TestModel2FormLive::initTestCase()
{
    qRegisterMetaType<QCanBusFrame>();
    qRegisterMetaType<QVector<quint16>>("QVector<quint16>");
}

void TestModel2FormLive::init()
{
    removeRecordings();
    // canHeightFrames sets the global device number, so every test starts again from device 0.
    deviceNumber = 0;
}

void TestModel2FormLive::heightLabelsAndRecording()
{
    Model2Form form;
    // The first height is sent before the box is checked, so it may change the label but must
    // never reach a file.
    auto *save = formWidget<QCheckBox>(form, "checkBoxSaveHeight");

    // Not recorded before the box is checked.
    emit form.sendHeight(1.0);
    QCOMPARE(formWidget<QLabel>(form, "labelFinalHeight")->text(), QStringLiteral("1.000m"));

    const QTime before = QTime::currentTime();
    save->setChecked(true);
    const QTime after = QTime::currentTime();
    // The name is read right after checking the box, while the before and after times still bound
    // the stamp it was made with.
    const QString heightName = form.recorder.heightFileName(1);
    const QString heightName2 = form.recorder.heightFileName(2);
    QVERIFY2(namedAtCheckTime(heightName, QStringLiteral("Height."), before, after), qPrintable(heightName));
    // "Height." is 7 characters, so mid(7) is the shared stamp and .txt; the second channel's file
    // differs only in its prefix.
    QCOMPARE(heightName2, QStringLiteral("Height2.") + heightName.mid(7));

    // 12.3456 is written with three decimals as 12.346, the same rounding the label uses.
    emit form.sendHeight(12.3456);
    emit form.sendHeight(0.5);
    emit form.sendHeight2(3.25);
    QCOMPARE(formWidget<QLabel>(form, "labelFinalHeight")->text(), QStringLiteral("0.500m"));
    QCOMPARE(formWidget<QLabel>(form, "labelFinalHeight2")->text(), QStringLiteral("3.250m"));
    // The files stay open while recording; their lines reach the disk within 200 ms.
    QTRY_COMPARE_WITH_TIMEOUT(linesOf(heightName), (QStringList{"12.346", "0.500"}), 5000);

    save->setChecked(false);
    emit form.sendHeight(9.0);

    // Unchecking the box stops recording, so the later 9.0 is missing from the file.
    QCOMPARE(linesOf(heightName), (QStringList{"12.346", "0.500"}));
    QCOMPARE(linesOf(heightName2), QStringList{"3.250"});
    // The .csv beside the .txt is expected to hold three lines for the two recorded heights.
    QCOMPARE(linesOf(QString(heightName).replace(QStringLiteral(".txt"), QStringLiteral(".csv"))).size(), 3);
    // Exactly two height files: unchecking and the later height made no new one.
    QCOMPARE(QDir::current().entryList({"Height*.txt"}, QDir::Files).size(), 2);
}

// While a box of 数据保存 is checked the form names the files it writes and
// counts their lines; the link opens their folder.
void TestModel2FormLive::recordingIsShown()
{
    Model2Form form;
    auto *label = formWidget<QLabel>(form, "labelRecording");
    QVERIFY(label->isHidden());
    QStringList opened;
    // Replacing openFolder records the requested path instead of opening a folder.
    form.openFolder = [&opened](const QString &path) { opened << path; };
    const QString link = QStringLiteral(" <a href=\"folder\">打开文件夹</a>");

    formWidget<QCheckBox>(form, "checkBoxSaveHeight")->setChecked(true);
    const QString heights = form.recorder.heightFileName(1);
    QVERIFY(!label->isHidden());
    // The height entry shows the name with /.csv appended, so one entry stands for both files of a
    // channel; the count starts at 0.
    QCOMPARE(label->text(), QStringLiteral("记录中: %1/.csv (0 行)").arg(heights) + link);

    emit form.sendHeight(1.0);
    emit form.sendHeight(2.0);
    QTRY_COMPARE(label->text(), QStringLiteral("记录中: %1/.csv (2 行)").arg(heights) + link);

    formWidget<QCheckBox>(form, "checkBoxSaveWave")->setChecked(true);
    const QString echoes = form.recorder.echoFileName(1);
    form.receiveData(echoReply());
    emit form.sendHeight2(3.0);
    const QString heights2 = form.recorder.heightFileName(2);
    // Entries appear in the order height 1, height 2, echo, joined by "; ", each with its own line
    // count.
    QTRY_COMPARE(label->text(), QStringLiteral("记录中: %1/.csv (2 行); %2/.csv (1 行); %3 (1 行)").arg(heights, heights2, echoes) + link);

    {
        // While this object lives, retranslate yields English text, where one line is written as
        // "line" and two as "lines".
        EnglishTranslation english;
        form.retranslate();
        QCOMPARE(label->text(), QStringLiteral("Recording: %1/.csv (2 lines); %2/.csv (1 line); %3 (1 line)"
                                               " <a href=\"folder\">Open Folder</a>").arg(heights, heights2, echoes));
    }
    // Outside the English scope, retranslate must restore the default language, which the later
    // Chinese comparisons rely on.
    form.retranslate();

    emit label->linkActivated(QStringLiteral("folder"));
    // The link opens the working directory, where the recordings are written.
    QCOMPARE(opened, QStringList{QDir::currentPath()});

    formWidget<QCheckBox>(form, "checkBoxSaveHeight")->setChecked(false);
    // With only echoes recorded, the entry loses the /.csv suffix and the label stays visible
    // until the last box is cleared.
    QCOMPARE(label->text(), QStringLiteral("记录中: %1 (1 行)").arg(echoes) + link);
    formWidget<QCheckBox>(form, "checkBoxSaveWave")->setChecked(false);
    QVERIFY(label->isHidden());
}

void TestModel2FormLive::staleHeightsGreyLostLinksEmpty_data()
{
    // Each row runs the same scenario over a different link kind.
    QTest::addColumn<int>("link");
    QTest::newRow("serial") << int(LinkKind::Uart);
    QTest::newRow("tcp client") << int(LinkKind::TcpClient);
}

// A radar sends one height and falls silent: its labels turn grey after 2 s,
// a new height makes them live again, and the lost link leaves them empty.
void TestModel2FormLive::staleHeightsGreyLostLinksEmpty()
{
    QFETCH(int, link);
    Model2Form form;
    form.useLink(LinkKind(link));
    auto *height = formWidget<QLabel>(form, "labelFinalHeight");
    auto *validity = formWidget<QLabel>(form, "labelFinalHeightValid");
    PtyPair pty;
    QTcpServer peer;
    QTcpSocket *radar = nullptr;
    // A serial link uses the pseudo-terminal's slave end; a TCP client link connects the form's
    // net page to a local server that stands in for the radar.
    if (isSerialLink(form.link)) {
        QVERIFY(connectSerial(form, pty.slavePath()));
    } else {
        QVERIFY(peer.listen(QHostAddress::LocalHost));
        form.netForm.findChild<QLineEdit *>(QStringLiteral("lineEditIP"))->setText(QStringLiteral("127.0.0.1"));
        form.netForm.findChild<QSpinBox *>(QStringLiteral("spinBoxNetPortNum"))->setValue(peer.serverPort());
        form.netForm.findChild<QPushButton *>(QStringLiteral("pushButtonNetConnect"))->click();
        // The connection is awaited before anything is sent, so the first frame cannot be lost.
        QVERIFY(peer.waitForNewConnection(5000));
        radar = peer.nextPendingConnection();
    }
    const auto send = [&](const QByteArray &bytes) {
        if (radar)
            radar->write(bytes);
        else
            pty.write(bytes);
    };

    // The timer starts just before the frame, so the elapsed time bounds how soon the label greys.
    QElapsedTimer sent;
    sent.start();
    send(hex("4B4C0D 00 003039 01 5ACE"));
    QTRY_COMPARE_WITH_TIMEOUT(height->text(), QStringLiteral("12.345m"), 5000);
    QVERIFY(height->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(!height->isEnabled(), 10000);
    // Greying must not come before 2 s; the 10 s wait only limits how long the test tries.
    QVERIFY2(sent.elapsed() >= 2000, qPrintable(QString::number(sent.elapsed())));
    QVERIFY(!validity->isEnabled());
    // A grey label keeps its last value rather than being cleared.
    QCOMPARE(height->text(), QStringLiteral("12.345m"));

    send(hex("4B4C0D 00 003039 01 5ACE"));
    QTRY_VERIFY_WITH_TIMEOUT(height->isEnabled(), 5000);
    QVERIFY(validity->isEnabled());

    if (radar)
        radar->close();
    else
        pty.hangUp();
    // On a lost link the value becomes the placeholder, the form goes offline and the label is
    // enabled again.
    QTRY_COMPARE_WITH_TIMEOUT(height->text(), QStringLiteral("空"), 5000);
    QCOMPARE(validity->text(), QStringLiteral("空"));
    QVERIFY(!form.controller->online);
    QVERIFY(height->isEnabled());
}

void TestModel2FormLive::echoRecordingAndViewer_data()
{
    QTest::addColumn<int>("channel");
    QTest::newRow("channel 1") << 1;
    QTest::newRow("channel 2") << 2;
}

void TestModel2FormLive::echoRecordingAndViewer()
{
    QFETCH(int, channel);
    Model2Form form;
    // Channel 1 is fed through receiveData and channel 2 through the server page's other-client
    // signal, so each row also checks that the wrong channel's signal stays silent.
    QSignalSpy waves(&form, channel == 1 ? &RadarConfigForm::showWaveDataSignal : &RadarConfigForm::showWaveDataSignal2);
    QSignalSpy otherWaves(&form, channel == 1 ? &RadarConfigForm::showWaveDataSignal2 : &RadarConfigForm::showWaveDataSignal);

    const QTime before = QTime::currentTime();
    formWidget<QCheckBox>(form, "checkBoxSaveWave")->setChecked(true);
    const QTime after = QTime::currentTime();
    // Both file names exist once the box is checked, and they share one stamp as the height names
    // do; "Wave." is 5 characters.
    const QString waveName = form.recorder.echoFileName(1);
    const QString waveName2 = form.recorder.echoFileName(2);
    QVERIFY(namedAtCheckTime(waveName, QStringLiteral("Wave."), before, after));
    QCOMPARE(waveName2, QStringLiteral("Wave2.") + waveName.mid(5));

    const QByteArray reply = echoReply();
    QCOMPARE(reply.size(), 1033);
    if (channel == 1)
        form.receiveData(reply);
    else
        emit form.netServerDialog.sendData2FromDevice(reply, 3);

    QCOMPARE(waves.size(), 1);
    QVERIFY(otherWaves.isEmpty());
    // The first argument of the first emission holds the decoded samples: sample 255 is 255 * 3 +
    // 1 = 766 and sample 511 is 1534.
    const auto samples = waves.first().first().value<QVector<quint16>>();
    QCOMPARE(samples.size(), 512);
    QCOMPARE(int(samples.first()), 1);
    QCOMPARE(int(samples.at(255)), 766);
    QCOMPARE(int(samples.last()), 1534);

    QTRY_COMPARE_WITH_TIMEOUT(linesOf(channel == 1 ? waveName : waveName2).size(), 1, 5000);
    const QStringList lines = linesOf(channel == 1 ? waveName : waveName2);
    // The line holds every byte of the reply, header included, as space-separated hex, one token
    // per byte.
    QCOMPARE(lines.first().split(QLatin1Char(' ')).size(), 1033);
    QCOMPARE(lines.first(), QString::fromLatin1(reply.toHex(' ')));
    // The other channel's file must be empty or missing; linesOf returns an empty list in both
    // cases.
    QVERIFY(linesOf(channel == 1 ? waveName2 : waveName).isEmpty());

    // The viewer draws the near half of the echo in the channel's graph.
    const auto *nearPlot = form.waveDataDialog.findChild<QCustomPlot *>(QStringLiteral("widgetNear"));
    QVERIFY(nearPlot);
    // The near half is samples 0 to 255, so its newest point is sample 255, 766; graph index is
    // channel minus one.
    QCOMPARE(lastValue(nearPlot->graph(channel - 1)), 766.0);
}

void TestModel2FormLive::echoOfWrongLengthDropped()
{
    Model2Form form;
    QSignalSpy waves(&form, &RadarConfigForm::showWaveDataSignal);
    formWidget<QCheckBox>(form, "checkBoxSaveWave")->setChecked(true);
    LogCapture debug;

    // A payload of 1000 bytes plus the 9 added by radarFrame gives the 1009 that the log must
    // name.
    form.receiveData(radarFrame(0x0C, QByteArray(1000, '\x01')));

    QVERIFY(waves.isEmpty());
    QVERIFY(debug.contains(QStringLiteral("invalid wave data length: 1009")));
    // Flushing first means the missing file is not just data still waiting in a buffer.
    form.recorder.flush();
    QVERIFY(!QFile::exists(form.recorder.echoFileName(1)));
    const auto *nearPlot = form.waveDataDialog.findChild<QCustomPlot *>(QStringLiteral("widgetNear"));
    QVERIFY(nearPlot->graph(0)->data()->isEmpty());
}

void TestModel2FormLive::klvStream_data()
{
    QTest::addColumn<QString>("stream");
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<double>("height");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("validity");
    QTest::addColumn<QStringList>("reports");

    // The two frames differ only in their last byte, so the bad one fails only its check.
    const QByteArray good = hex("4B4C0D 00 003039 01 5ACE");
    const QByteArray bad = hex("4B4C0D 00 003039 01 5ACF");
    for (const char *stream : {"link", "server sendData1", "server sendData2"}) {
        // The expected height passes through float, since the decoded value is compared exactly.
        QTest::addRow("%s 12.345 m", stream) << stream << good << double(float(12.345)) << "12.345m" << "1" << QStringList();
        // A frame that fails its check yields no height.
        QTest::addRow("%s bad CRC", stream) << stream << bad << qQNaN() << "空" << "空" << QStringList{"校验和错误(KLV)!"};
    }
}

void TestModel2FormLive::klvStream()
{
    QFETCH(QString, stream);
    QFETCH(QByteArray, frame);
    QFETCH(double, height);
    Model2Form form;
    QCOMPARE(formWidget<QComboBox>(form, "comboBoxProtocolNo")->currentText(), QStringLiteral("KLV_F"));
    // The TCP server's other clients are channel 2.
    const bool channel2 = stream == QLatin1String("server sendData2");
    QSignalSpy heights(&form, channel2 ? &RadarConfigForm::sendHeight2 : &BaseDialog::sendHeight);
    QSignalSpy otherHeights(&form, channel2 ? &BaseDialog::sendHeight : &RadarConfigForm::sendHeight2);
    Traffic traffic(&form);

    // A stray byte ahead of the frame can start no frame and leaves; a header's
    // first byte behind it waits in the stream's own buffer.
    const QByteArray chunk = hex("01") + frame + hex("4B");
    // Each input path has its own buffer: the controller's for the link, serverBuffer1 for
    // sendData1, and the other-client buffer keyed by device number, here 7.
    QByteArray *buffer = &form.controller->dataBuffer;
    if (stream == QLatin1String("link")) {
        form.receiveData(chunk);
    } else if (channel2) {
        emit form.netServerDialog.sendData2FromDevice(chunk, 7);
        buffer = &form.radar.otherClientBuffers[7];
    } else {
        emit form.netServerDialog.sendData1(chunk);
        buffer = &form.radar.serverBuffer1;
    }

    // A bad-check row must emit nothing; a good row emits once with the float-rounded height.
    QCOMPARE(heights.size(), qIsNaN(height) ? 0 : 1);
    QVERIFY(otherHeights.isEmpty());
    if (!heights.isEmpty())
        QCOMPARE(heights.first().first().toDouble(), height);
    QTEST(formWidget<QLabel>(form, channel2 ? "labelFinalHeight2" : "labelFinalHeight")->text(), "label");
    QTEST(formWidget<QLabel>(form, channel2 ? "labelFinalHeightValid2" : "labelFinalHeightValid")->text(), "validity");
    QTEST(traffic.reportTexts(), "reports");
    // All three paths leave exactly the trailing header byte behind, so a frame cut across two
    // chunks can still complete.
    QCOMPARE(*buffer, hex("4B"));
    // Only the radar on the link makes the form online, not another TCP client.
    QCOMPARE(form.controller->online, !channel2);
}

void TestModel2FormLive::compatibleStreamsAroundFrames_data()
{
    QTest::addColumn<QString>("protocol");
    QTest::addColumn<QByteArray>("heightFrame");
    QTest::addColumn<double>("height");

    // Each row pairs a protocol name from the combo box with a height frame of that protocol and
    // the height it must give.
    QTest::newRow("NRA24 5.00 m") << "NRA24" << hex("AAAA 0C07 0000 01F4 000000 F5 5555") << 5.0;
    QTest::newRow("TF03 3.00 m") << "TF03" << hex("5959 2C01 00000000 DF") << 3.0;
    QTest::newRow("48 0.40 m") << "48" << hex("48 10 00") << double(float(0.4));
}

void TestModel2FormLive::compatibleStreamsAroundFrames()
{
    QFETCH(QString, protocol);
    QFETCH(QByteArray, heightFrame);
    QFETCH(double, height);
    Model2Form form;
    formWidget<QComboBox>(form, "comboBoxProtocolNo")->setCurrentText(protocol);
    QSignalSpy heights(&form, &BaseDialog::sendHeight);

    // Height frames before, between and after configuration replies.
    const QByteArray portReply = radarFrame(0x06, hex("03 00 00 01 07 02 01 CDAB0000"));
    // Three height frames wrapped around two configuration replies: every height must still come
    // out, and the replies must be taken in between them.
    form.receiveData(heightFrame + portReply + heightFrame + radarFrame(0x3D, QByteArray(12, '\0')) + heightFrame);

    // The port reply's CAN id reaches the line edit even in the middle of height traffic.
    QCOMPARE(formWidget<QLineEdit>(form, "lineEditCanId")->text(), QStringLiteral("ABCD"));
    QCOMPARE(heights.size(), 3);
    for (const QList<QVariant> &emitted : heights)
        QCOMPARE(emitted.first().toDouble(), height);
    QCOMPARE(formWidget<QLabel>(form, "labelFinalHeight")->text(), QString::number(height, 'f', 3) + QLatin1Char('m'));
    // Nothing is left over, so no reply bytes were taken for the start of a frame.
    QVERIFY(form.controller->dataBuffer.isEmpty());
}

void TestModel2FormLive::canHeightFrames_data()
{
    QTest::addColumn<QString>("protocol");
    QTest::addColumn<int>("deviceNo");
    QTest::addColumn<int>("identifier");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QVariantList>("heights");
    QTest::addColumn<QStringList>("reports");

    // These rows accept 0x70C for device 0 and 0x72C for device 2 and reject 0x70C for device 2,
    // so the accepted identifier follows the device number.
    QTest::newRow("CAN_NRA24 device 2 id 0x72C") << "CAN_NRA24" << 2 << 0x72C << hex("1234 01F4") << QVariantList{5.0} << QStringList();
    QTest::newRow("CAN_NRA24 device 0 id 0x70C") << "CAN_NRA24" << 0 << 0x70C << hex("0000 0064 0000") << QVariantList{1.0} << QStringList();
    QTest::newRow("CAN_NRA24 other device's id") << "CAN_NRA24" << 2 << 0x70C << hex("1234 01F4") << QVariantList() << QStringList();
    // Short payloads and frames of a protocol not chosen give neither a height nor a report.
    QTest::newRow("CAN_NRA24 payload of 3") << "CAN_NRA24" << 2 << 0x72C << hex("1234 01") << QVariantList() << QStringList();
    QTest::newRow("CAN_NRA24 frame while CAN_KLV chosen") << "CAN_KLV" << 2 << 0x72C << hex("1234 01F4") << QVariantList() << QStringList();
    QTest::newRow("CAN_KLV 12.345 m") << "CAN_KLV" << 0 << 0x535 << hex("000000 003039 D409")
                                      << QVariantList{double(float(12.345))} << QStringList();
    // A frame that fails its check yields no height.
    QTest::newRow("CAN_KLV bad check value") << "CAN_KLV" << 0 << 0x535 << hex("000000 003039 D408")
                                             << QVariantList() << QStringList{"校验和错误(4B4C03)!"};
    QTest::newRow("CAN_KLV payload of 7") << "CAN_KLV" << 0 << 0x535 << hex("000000 003039 D4") << QVariantList() << QStringList();
    QTest::newRow("CAN_KLV frame while DISABLE chosen") << "DISABLE" << 0 << 0x535 << hex("000000 003039 D409")
                                                        << QVariantList() << QStringList();
}

void TestModel2FormLive::canHeightFrames()
{
    QFETCH(QString, protocol);
    QFETCH(int, deviceNo);
    QFETCH(int, identifier);
    QFETCH(QByteArray, payload);
    QFETCH(QVariantList, heights);
    // Removing the record file first means its content comes only from this row.
    QFile::remove(QStringLiteral("checksum.txt"));
    Model2Form form;
    formWidget<QComboBox>(form, "comboBoxProtocolNoCan")->setCurrentText(protocol);
    // Set after the form is built, so the form must read the global number when the frame arrives,
    // not only at construction.
    deviceNumber = quint16(deviceNo);
    QSignalSpy emitted(&form, &BaseDialog::sendHeight);
    Traffic traffic(&form);

    form.receiveCanFrame(canFrame(quint32(identifier), payload));

    QVariantList values;
    for (const QList<QVariant> &call : emitted)
        values << call.first();
    QCOMPARE(values, heights);
    QTEST(traffic.reportTexts(), "reports");
    if (!heights.isEmpty()) {
        QCOMPARE(formWidget<QLabel>(form, "labelFinalHeight")->text(),
                 QString::number(heights.first().toDouble(), 'f', 3) + QLatin1Char('m'));
    }
    // Flushing makes any record of this frame visible to the read below; the file must open in
    // every row, mismatch or not.
    form.checksumFile.flush();
    QFile records(QStringLiteral("checksum.txt"));
    QVERIFY(records.open(QIODevice::ReadOnly));
    const QByteArray text = records.readAll();
    const bool mismatch = !traffic.reports.isEmpty();
    // Only the row with a bad check value reports anything, so only that row may write the
    // mismatch record.
    QCOMPARE(text.contains("Checksum Error:CAN_KLV\nchecksum:8d4\nchecksumActual:9d4\nMsgArray Len:8\n"), mismatch);
}

void TestModel2FormLive::windowsShownAndClosed()
{
    Model2Form form;
    formWidget<QPushButton>(form, "pushButtonHeightPaint")->click();
    formWidget<QPushButton>(form, "pushButtonShowWavData")->click();
    formWidget<QPushButton>(form, "pushButtonDetectParamAdvance")->click();
    QVERIFY(form.heightPlot.isVisible());
    QVERIFY(form.waveDataDialog.isVisible());
    QVERIFY(form.advanceDialog.isVisible());

    // closePlotWindows hides the height plot and the wave viewer but not the advanced dialog,
    // which the test closes itself.
    form.closePlotWindows();
    QVERIFY(!form.heightPlot.isVisible());
    QVERIFY(!form.waveDataDialog.isVisible());
    // The advanced dialog is not a plot window.
    QVERIFY(form.advanceDialog.isVisible());
    form.advanceDialog.close();
}

void TestModel2FormLive::heightsReachThePlot()
{
    Model2Form form;
    formWidget<QPushButton>(form, "pushButtonHeightPaint")->click();
    const auto *plot = form.heightPlot.findChild<QCustomPlot *>();
    QVERIFY(plot);

    emit form.sendHeight(7.5);
    // Another TCP server radar's height reaches its own curve, named by its digit.
    emit form.netServerDialog.sendData2FromDevice(hex("4B4C0D 00 003039 01 5ACE"), 3);
    // Calling sampleTick directly takes the plot's sample without waiting for its timer.
    form.heightPlot.sampleTick();
    QCOMPARE(lastValue(plot->graph(0)), 7.5);
    QCOMPARE(lastValue(plot->graph(1)), double(float(12.345)));
    // The second curve is named after the device number 3 given to the other-client signal, and a
    // legend appears to tell the curves apart.
    QCOMPARE(plot->graph(1)->name(), QStringLiteral("3"));
    QVERIFY(plot->legend->visible());
    // The export holds each height once, with its validity, channel and device.
    form.receiveData(hex("4B4C0D 00 003039 01 5ACE"));
    // Each row reads height, validity, channel, device: the emitted 7.500 has no validity or
    // device, the server frame is channel 2 from device 3, and the link frame is channel 1 with no
    // device.
    QCOMPARE(exportedHeights(form.heightPlot), (QStringList{"7.500,,1,", "12.345,1,2,3", "12.345,1,1,"}));
    form.closePlotWindows();
}

void TestModel2FormLive::valuesSurviveALanguageSwitch()
{
    Model2Form form;
    auto *height = formWidget<QLabel>(form, "labelFinalHeight");
    auto *height2 = formWidget<QLabel>(form, "labelFinalHeight2");
    // The size is taken before any value arrives, so later values are compared against the empty
    // label.
    const QSize fixedSize = height->size();
    emit form.sendHeight(12.3456);
    form.retranslate();
    QCOMPARE(height->text(), QStringLiteral("12.346m"));
    QCOMPARE(height2->text(), QStringLiteral("空")); // no value yet: the placeholder stays
    // The height labels keep one size, so a new value never re-lays out the window.
    emit form.sendHeight(-12345.678);
    QCOMPARE(height->size(), fixedSize);
    QVERIFY(height->fontMetrics().horizontalAdvance(height->text()) <= height->contentsRect().width());
}

void TestModel2FormLive::echoRequestsPacedByTheLink_data()
{
    QTest::addColumn<QString>("baud");
    QTest::addColumn<int>("timeoutMs");

    // 1033 bytes of 10 bits, and half as much again: 1614 ms at 9600 baud.
    QTest::newRow("9600 baud") << "9600" << 1614;
    // 10330 bits at 38400 baud take about 269 ms, and times 1.5 gives 403.
    QTest::newRow("38400 baud") << "38400" << 403;
    // A fast line keeps the viewer's own pace.
    QTest::newRow("115200 baud") << "115200" << 200;
    QTest::newRow("no serial link") << QString() << 200;
}

void TestModel2FormLive::echoRequestsPacedByTheLink()
{
    QFETCH(QString, baud);
    PtyPair pty;
    QVERIFY(pty.isValid());
    Model2Form form;
    if (!baud.isEmpty()) {
        // The pseudo-terminal stands in for a serial device, so the form opens a real port at the
        // chosen baud.
        form.comForm.findChild<QComboBox *>(QStringLiteral("comboBoxComPortNum"))->setCurrentText(pty.slavePath());
        form.comForm.findChild<QComboBox *>(QStringLiteral("comboBoxComPortBaud"))->setCurrentText(baud);
        form.comForm.on_pushButtonComPotConnect_clicked();
        QVERIFY(form.comForm.serialPort.isOpen());
    }
    formWidget<QPushButton>(form, "pushButtonShowWavData")->click();
    // The timeout is read once the viewer is opened through its button.
    QTEST(form.waveDataDialog.replyTimeout(), "timeoutMs");
    form.waveDataDialog.close();
}

// The server page listens beside the serial link the form uses: a device
// chosen there is no new radar for this form, whose radar is on the port.
void TestModel2FormLive::serverChoiceLeavesAFormOnAnotherLinkAlone()
{
    Model2Form form;
    form.useLink(LinkKind::Uart);
    Traffic traffic(&form);
    // One height on the serial link gives the form a live radar before the server page is touched.
    form.receiveData(hex("4B4C0D 00 003039 01 5ACE"));
    QCOMPARE(formWidget<QLabel>(form, "labelFinalHeight")->text(), QStringLiteral("12.345m"));
    // The online state is saved so the test can check that the server choice leaves it unchanged.
    const bool online = form.controller->online;

    NetServerDialog &page = form.netServerDialog;
    page.ui->comboBoxIpAddr->setCurrentIndex(page.ui->comboBoxIpAddr->findText(QStringLiteral("127.0.0.1")));
    page.ui->spinBoxPort->setValue(0);
    page.ui->pushButtonOpen->click();
    QVERIFY(page.isLinkOpen());
    // The spy is attached only after the page is open, so it counts just the signal from the OK
    // click.
    QSignalSpy changed(&page, &NetServerDialog::currentDeviceChanged);
    page.ui->pushButtonOK->click();
    QCOMPARE(changed.size(), 1);

    QCOMPARE(formWidget<QLabel>(form, "labelFinalHeight")->text(), QStringLiteral("12.345m"));
    QCOMPARE(form.controller->online, online);
    // Reports from the earlier frame are cleared, so only those of the parameter-set click are
    // checked.
    traffic.clear();
    formWidget<QPushButton>(form, "pushButtonDetectParamSet")->click();
    QVERIFY2(!traffic.reportTexts().contains(QStringLiteral("请先读取参数!")), qPrintable(traffic.reportTexts().join('|')));
    // The click must still send its one frame over the serial port rather than refuse for lack of
    // read parameters.
    QCOMPARE(traffic.serialFrames().size(), 1);
    page.closeLink();
}

QTEST_MAIN(TestModel2FormLive)
#include "tst_model2formlive.moc"
