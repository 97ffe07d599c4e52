#ifndef UPDATECONFIRMATION_H
#define UPDATECONFIRMATION_H

class UserPrompts;

// The confirmation every firmware update starts with: the question "是否升级",
// then, when a password is wanted, the password input and its verdict box.
// A No, a cancelled input or an empty password end silently.
class UpdateConfirmation
{
public:
    // True when the update may go on. The texts are translated in the asking
    // form's context (its class name), so a form without English stays Chinese.
    static bool confirm(UserPrompts &prompts, bool askPassword, const char *context);
};

#endif // UPDATECONFIRMATION_H
