/*
 * Asks yes or no, then, if wanted, a password checked by updatePasswordMatches, with texts
 * translated in the caller's context.
 */
#include "updateconfirmation.h"

#include <QCoreApplication>

#include "updatepassword.h"
#include "userprompts.h"

bool UpdateConfirmation::confirm(UserPrompts &prompts, bool askPassword, const char *context)
{
    const auto text = [context](const char *source) { return QCoreApplication::translate(context, source); };

    if (!prompts.askYesNo(text("是否升级"), text("升级")))
        return false;
    if (!askPassword)
        return true;

    const std::optional<QString> answer = prompts.askPassword(text("密码验证"), text("请输入密码:"));
    // A blank or whitespace-only answer ends like a cancel, with no box; the untrimmed answer is
    // what gets checked.
    if (!answer || answer->trimmed().isEmpty())
        return false;
    if (!updatePasswordMatches(*answer)) {
        prompts.warn(text("错误"), text("密码错误！"));
        return false;
    }
    prompts.inform(text("成功"), text("密码正确！"));
    return true;
}
