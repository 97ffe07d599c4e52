#ifndef SCRIPTEDPROMPTS_H
#define SCRIPTEDPROMPTS_H

#include <QList>
#include <QString>

#include <optional>

#include "userprompts.h"

// Answers a form's questions from a script and records every prompt, so a test
// can drive an update without a person. A question without a scripted answer
// gets No, a password input without one is cancelled.
class ScriptedPrompts : public UserPrompts
{
    Q_OBJECT

public:
    struct Prompt {
        QString kind; // "question", "password", "information", "warning" or "file"
        QString title;
        QString text;
        bool operator==(const Prompt &other) const
        {
            return kind == other.kind && title == other.title && text == other.text;
        }
    };

    bool askYesNo(const QString &title, const QString &text) override;
    std::optional<QString> askPassword(const QString &title, const QString &label) override;
    void inform(const QString &title, const QString &text) override;
    void warn(const QString &title, const QString &text) override;
    void showFileChooser(const QString &caption, const QString &filter) override;
    bool isFileChooserOpen() const override { return fileChooserOpen; }

    // The user's side of the open chooser.
    void pickFile(const QString &fileName);
    void cancelFileChoice();

    QList<bool> yesNoAnswers;
    QList<std::optional<QString>> passwordAnswers;
    QList<Prompt> prompts;
    bool fileChooserOpen = false;
};

#endif // SCRIPTEDPROMPTS_H
