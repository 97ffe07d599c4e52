#ifndef PAGEDIALOG_H
#define PAGEDIALOG_H

#include <QDialog>

// A dialog that serves as a page inside another window: a device form in the
// main window's stack, a link page in a form's. Esc rejects a dialog, and a
// rejected dialog hides; a page must stay on screen, so it ignores reject().
// As a window of its own it is a dialog like any other.
class PageDialog : public QDialog
{
public:
    using QDialog::QDialog;

    void reject() override
    {
        if (isWindow())
            QDialog::reject();
    }
};

#endif // PAGEDIALOG_H
