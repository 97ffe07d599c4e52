#ifndef MODEL77GFORM_H
#define MODEL77GFORM_H

#include "basedialog.h"

// Device form of the 77G radar family.
class Model77gForm : public BaseDialog
{
    Q_OBJECT

public:
    explicit Model77gForm(QWidget *parent = nullptr);
};

#endif // MODEL77GFORM_H
