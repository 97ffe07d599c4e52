#include "model2form.h"

#include "baudlists.h"

Model2Form::Model2Form(QWidget *parent)
    : BaseDialog(parent)
{
    comForm.setBaudList(baudList24G());
    comForm.restoreSettings();
}
