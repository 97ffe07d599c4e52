/*
 * Drives DialogPrompts against real Qt dialogs. whenShown polls for the next modal dialog of a
 * given type and answers it from inside that dialog's event loop. Meanwhile it records the title,
 * text, buttons, echo mode or icon, which the test compares once the blocking call has returned.
 * The question, the password input and the two message boxes all block, so whenShown must be armed
 * before the call. The file chooser is a non-modal QFileDialog owned by the form and reports
 * through the fileChosen and fileChoiceCancelled signals.
 */
#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryFile>
#include <QTimer>
#include <QtTest>

#include <functional>

#include "userprompts.h"

// Lets QFETCH carry these types through the data rows.
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(QMessageBox::StandardButton)

namespace {

// Hands the next modal dialog of type T to answer once its event loop runs.
template <typename T>
void whenShown(std::function<void(T *)> answer)
{
    // The timer has no parent; it deletes itself once it has found its dialog. It polls every 5
    // ms, and only while an event loop runs, here the blocking dialog's own.
    auto *poll = new QTimer;
    poll->setInterval(5);
    // Using poll as the context object drops the connection when the timer is deleted.
    QObject::connect(poll, &QTimer::timeout, poll, [poll, answer] {
        // The active modal widget is the dialog only once its exec loop is running. The cast skips
        // modal widgets of any other type.
        if (auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget())) {
            // The timer is stopped before answering, so no later tick can reach the dialog while
            // answer closes it.
            poll->stop();
            poll->deleteLater();
            answer(dialog);
        }
    });
    poll->start();
}

} // namespace

class TestUserPrompts : public QObject
{
    Q_OBJECT

private slots:
    void askYesNo_data();
    void askYesNo();
    void askPassword_data();
    void askPassword();
    void boxes_data();
    void boxes();
    void fileChooser();
};

void TestUserPrompts::askYesNo_data()
{
    QTest::addColumn<QMessageBox::StandardButton>("button");
    QTest::addColumn<bool>("answer");

    QTest::newRow("Yes") << QMessageBox::Yes << true;
    QTest::newRow("No") << QMessageBox::No << false;
}

void TestUserPrompts::askYesNo()
{
    QFETCH(QMessageBox::StandardButton, button);
    QFETCH(bool, answer);

    QWidget form;
    DialogPrompts prompts(&form);
    QString title, text;
    QMessageBox::StandardButtons buttons;
    whenShown<QMessageBox>([&](QMessageBox *box) {
        title = box->windowTitle();
        text = box->text();
        buttons = box->standardButtons();
        // Clicking the row's button ends the dialog's loop, and askYesNo returns with that answer.
        box->button(button)->click();
    });
    QCOMPARE(prompts.askYesNo(QStringLiteral("是否升级"), QStringLiteral("升级")), answer);
    QCOMPARE(title, QStringLiteral("是否升级"));
    QCOMPARE(text, QStringLiteral("升级"));
    // The box must offer exactly Yes and No.
    QCOMPARE(buttons, QMessageBox::Yes | QMessageBox::No);
}

void TestUserPrompts::askPassword_data()
{
    QTest::addColumn<bool>("accept");
    QTest::addColumn<std::optional<QString>>("answer");

    // The typed text comes back unchanged, blanks included; trimming is left to the password
    // check.
    QTest::newRow("typed, blanks kept") << true << std::optional<QString>(QStringLiteral(" 2753 "));
    // Accepting with nothing typed gives an engaged optional holding an empty string, which is
    // distinct from the nullopt of a cancel.
    QTest::newRow("nothing typed") << true << std::optional<QString>(QString());
    QTest::newRow("cancelled") << false << std::optional<QString>();
}

void TestUserPrompts::askPassword()
{
    QFETCH(bool, accept);
    QFETCH(std::optional<QString>, answer);

    QWidget form;
    DialogPrompts prompts(&form);
    QString title, label, initialText;
    // Starts at Normal, so a dialog that never appeared fails the Password comparison.
    QLineEdit::EchoMode echo = QLineEdit::Normal;
    whenShown<QInputDialog>([&](QInputDialog *dialog) {
        title = dialog->windowTitle();
        label = dialog->labelText();
        initialText = dialog->textValue();
        echo = dialog->textEchoMode();
        if (accept) {
            dialog->setTextValue(answer.value_or(QString()));
            dialog->accept();
        } else {
            // Text typed before a cancel must not reach the result; the row expects nullopt.
            dialog->setTextValue(QStringLiteral("typed then cancelled"));
            dialog->reject();
        }
    });
    const std::optional<QString> result = prompts.askPassword(QStringLiteral("密码验证"), QStringLiteral("请输入密码:"));
    QCOMPARE(result, answer);
    QCOMPARE(title, QStringLiteral("密码验证"));
    QCOMPARE(label, QStringLiteral("请输入密码:"));
    QVERIFY(initialText.isEmpty());
    QCOMPARE(echo, QLineEdit::Password);
}

void TestUserPrompts::boxes_data()
{
    QTest::addColumn<bool>("warning");
    QTest::addColumn<QMessageBox::Icon>("icon");

    QTest::newRow("information") << false << QMessageBox::Information;
    QTest::newRow("warning") << true << QMessageBox::Warning;
}

void TestUserPrompts::boxes()
{
    QFETCH(bool, warning);
    QFETCH(QMessageBox::Icon, icon);

    QWidget form;
    DialogPrompts prompts(&form);
    QString title, text;
    // Starts at NoIcon, so a box that never appeared fails the comparison.
    QMessageBox::Icon shownIcon = QMessageBox::NoIcon;
    whenShown<QMessageBox>([&](QMessageBox *box) {
        title = box->windowTitle();
        text = box->text();
        shownIcon = box->icon();
        // Accepting closes the box, which lets the blocking warn or inform call return.
        box->accept();
    });
    if (warning)
        prompts.warn(QStringLiteral("错误"), QStringLiteral("密码错误！"));
    else
        prompts.inform(QStringLiteral("成功"), QStringLiteral("密码正确！"));
    QCOMPARE(shownIcon, icon);
    QCOMPARE(title, warning ? QStringLiteral("错误") : QStringLiteral("成功"));
    QCOMPARE(text, warning ? QStringLiteral("密码错误！") : QStringLiteral("密码正确！"));
}

// The chooser does not wait: it answers through signals, and repeated requests
// while it is open keep one dialog.
void TestUserPrompts::fileChooser()
{
    // The X's are replaced with random characters. The file must exist, because the chooser's mode
    // is ExistingFile; the .vdp suffix matches the first filter.
    QTemporaryFile firmware(QDir::temp().filePath(QStringLiteral("XXXXXX.vdp")));
    QVERIFY(firmware.open());

    QWidget form;
    DialogPrompts prompts(&form);
    QSignalSpy chosen(&prompts, &UserPrompts::fileChosen);
    QSignalSpy cancelled(&prompts, &UserPrompts::fileChoiceCancelled);
    const QString filter = QStringLiteral("VDP文件 (*.vdp);;HEX文件 (*.hex);;所有文件 (*)");

    QVERIFY(!prompts.isFileChooserOpen());
    // Calling twice while the chooser is open must still leave a single dialog.
    prompts.showFileChooser(QString(), filter);
    prompts.showFileChooser(QString(), filter);
    QVERIFY(prompts.isFileChooserOpen());
    // The dialog is a child of the form given to DialogPrompts, so the form can find it.
    const QList<QFileDialog *> dialogs = form.findChildren<QFileDialog *>();
    QCOMPARE(dialogs.size(), 1);
    QFileDialog *dialog = dialogs.first();
    QVERIFY(dialog->isVisible());
    // Non-modal, so showFileChooser returns at once and the test goes on without a nested event
    // loop.
    QVERIFY(!dialog->isModal());
    QCOMPARE(dialog->fileMode(), QFileDialog::ExistingFile);
    QCOMPARE(dialog->nameFilters(),
             (QStringList{QStringLiteral("VDP文件 (*.vdp)"), QStringLiteral("HEX文件 (*.hex)"),
                          QStringLiteral("所有文件 (*)")}));

    // Selecting and accepting a file emits fileChosen synchronously, which the spy counts
    // immediately.
    dialog->selectFile(firmware.fileName());
    static_cast<QDialog *>(dialog)->accept(); // as the dialog's Open button does
    QCOMPARE(chosen.count(), 1);
    // Compared as canonical paths, because the dialog may spell the temporary file's path
    // differently from the file name.
    QCOMPARE(QFileInfo(chosen.at(0).at(0).toString()).canonicalFilePath(),
             QFileInfo(firmware.fileName()).canonicalFilePath());
    QVERIFY(!dialog->isVisible());
    QVERIFY(!prompts.isFileChooserOpen());

    // Reopening shows the same dialog object again instead of creating a new one.
    prompts.showFileChooser(QString(), filter);
    QVERIFY(dialog->isVisible());
    dialog->reject();
    QCOMPARE(cancelled.count(), 1);
    QVERIFY(!prompts.isFileChooserOpen());
    QCOMPARE(chosen.count(), 1);
    // After a choice and a cancel there is still only the first dialog.
    QCOMPARE(form.findChildren<QFileDialog *>().size(), 1);
}

// QTEST_MAIN, because the dialogs need a QApplication.
QTEST_MAIN(TestUserPrompts)
#include "tst_userprompts.moc"
