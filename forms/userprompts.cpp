/*
 * Implements the prompts with standard Qt dialogs: blocking static boxes for questions and
 * messages, and one reused non-modal file dialog whose answer comes through signals.
 */
#include "userprompts.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>

DialogPrompts::DialogPrompts(QWidget *dialogParent)
    : UserPrompts(dialogParent)
    , dialogParent(dialogParent)
{
}

DialogPrompts::~DialogPrompts()
{
    delete fileDialog;
}

bool DialogPrompts::askYesNo(const QString &title, const QString &text)
{
    // Any result other than Yes gives false.
    return QMessageBox::question(dialogParent, title, text, QMessageBox::Yes | QMessageBox::No)
           == QMessageBox::Yes;
}

std::optional<QString> DialogPrompts::askPassword(const QString &title, const QString &label)
{
    bool ok = false;
    const QString answer = QInputDialog::getText(dialogParent, title, label, QLineEdit::Password, QString(), &ok);
    // ok is false only when the input was cancelled; an empty accepted answer still returns a
    // value.
    if (!ok)
        return std::nullopt;
    return answer;
}

void DialogPrompts::inform(const QString &title, const QString &text)
{
    QMessageBox::information(dialogParent, title, text);
}

void DialogPrompts::warn(const QString &title, const QString &text)
{
    QMessageBox::warning(dialogParent, title, text);
}

void DialogPrompts::showFileChooser(const QString &caption, const QString &filter)
{
    // Made once and kept. The QPointer turns null if the parent deletes the dialog first, and the
    // destructor's delete then does nothing.
    if (!fileDialog) {
        fileDialog = new QFileDialog(dialogParent);
        fileDialog->setFileMode(QFileDialog::ExistingFile);
        connect(fileDialog, &QFileDialog::fileSelected, this, &UserPrompts::fileChosen);
        connect(fileDialog, &QFileDialog::rejected, this, &UserPrompts::fileChoiceCancelled);
    }
    // While the dialog is open, its title and filter are left as they are; the repeat only brings
    // it forward.
    if (!fileDialog->isVisible()) {
        fileDialog->setWindowTitle(caption);
        fileDialog->setNameFilter(filter);
    }
    fileDialog->show();
    fileDialog->raise();
    fileDialog->activateWindow();
}

bool DialogPrompts::isFileChooserOpen() const
{
    return fileDialog && fileDialog->isVisible();
}
