#ifndef MODEL2FORM_H
#define MODEL2FORM_H

#include "basedialog.h"

// Device form of the 24G radar family.
class Model2Form : public BaseDialog
{
    Q_OBJECT

public:
    explicit Model2Form(QWidget *parent = nullptr);
};

#endif // MODEL2FORM_H
