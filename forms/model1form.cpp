#include "model1form.h"

#include "baudlists.h"

Model1Form::Model1Form(QWidget *parent)
    : BaseDialog(parent)
{
    comForm.setBaudList(baudList1000M());
    comForm.restoreSettings();
}
