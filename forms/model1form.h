#ifndef MODEL1FORM_H
#define MODEL1FORM_H

#include "basedialog.h"

// Device form of the 1000M radar family.
class Model1Form : public BaseDialog
{
    Q_OBJECT

public:
    explicit Model1Form(QWidget *parent = nullptr);
};

#endif // MODEL1FORM_H
