#ifndef USERPROMPTS_H
#define USERPROMPTS_H

#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

class QFileDialog;
class QWidget;

// The questions and boxes a device form puts to the user, behind one seam so
// that tests can answer them without a person. The form passes its own
// translated texts; the prompts add none.
class UserPrompts : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Question with the buttons Yes and No; true only for Yes.
    virtual bool askYesNo(const QString &title, const QString &text) = 0;
    // Text input with password echo and empty initial text; no value when cancelled.
    virtual std::optional<QString> askPassword(const QString &title, const QString &label) = 0;
    virtual void inform(const QString &title, const QString &text) = 0;
    virtual void warn(const QString &title, const QString &text) = 0;

    // Shows the open-file chooser and returns at once; the answer arrives later
    // as fileChosen or fileChoiceCancelled. Showing it again while it is open
    // only raises it, so a request repeated by every poll reply opens one chooser.
    virtual void showFileChooser(const QString &caption, const QString &filter) = 0;
    // The chooser waits for the user's answer.
    virtual bool isFileChooserOpen() const = 0;

signals:
    void fileChosen(const QString &fileName);
    void fileChoiceCancelled();
};

// Message boxes, an input dialog and a non-modal file dialog, all with the
// given parent window.
class DialogPrompts : public UserPrompts
{
    Q_OBJECT

public:
    explicit DialogPrompts(QWidget *dialogParent);
    ~DialogPrompts() override;

    bool askYesNo(const QString &title, const QString &text) override;
    std::optional<QString> askPassword(const QString &title, const QString &label) override;
    void inform(const QString &title, const QString &text) override;
    void warn(const QString &title, const QString &text) override;
    void showFileChooser(const QString &caption, const QString &filter) override;
    bool isFileChooserOpen() const override;

private:
    QWidget *dialogParent;
    QPointer<QFileDialog> fileDialog; // made on first use
};

#endif // USERPROMPTS_H
