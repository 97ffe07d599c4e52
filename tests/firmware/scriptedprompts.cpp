/*
 * Records every prompt as a kind, title and text, and answers questions and password inputs by
 * taking the next scripted answer off the front of its list. An empty list gives No for a question
 * and a cancelled input for a password. The file chooser only sets an open flag. pickFile or
 * cancelFileChoice stand in for the user: each clears that flag and then emits the chosen or
 * cancelled signal, so a test can finish a choice the form is waiting for.
 */
#include "scriptedprompts.h"

bool ScriptedPrompts::askYesNo(const QString &title, const QString &text)
{
    prompts.append({QStringLiteral("question"), title, text});
    // Each answer is used once; a question asked after the list has run out is answered No.
    return !yesNoAnswers.isEmpty() && yesNoAnswers.takeFirst();
}

std::optional<QString> ScriptedPrompts::askPassword(const QString &title, const QString &label)
{
    prompts.append({QStringLiteral("password"), title, label});
    // A scripted nullopt and an exhausted list both reach the caller as a cancelled input.
    return passwordAnswers.isEmpty() ? std::nullopt : passwordAnswers.takeFirst();
}

void ScriptedPrompts::inform(const QString &title, const QString &text)
{
    prompts.append({QStringLiteral("information"), title, text});
}

void ScriptedPrompts::warn(const QString &title, const QString &text)
{
    prompts.append({QStringLiteral("warning"), title, text});
}

void ScriptedPrompts::showFileChooser(const QString &caption, const QString &filter)
{
    prompts.append({QStringLiteral("file"), caption, filter});
    fileChooserOpen = true;
}

void ScriptedPrompts::pickFile(const QString &fileName)
{
    fileChooserOpen = false;
    // The flag is cleared before the signal, so a slot that asks again sees the chooser as closed.
    emit fileChosen(fileName);
}

void ScriptedPrompts::cancelFileChoice()
{
    fileChooserOpen = false;
    emit fileChoiceCancelled();
}
