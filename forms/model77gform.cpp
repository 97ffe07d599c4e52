#include "model77gform.h"

#include "baudlists.h"

Model77gForm::Model77gForm(QWidget *parent)
    : BaseDialog(parent)
{
    comForm.setBaudList(baudList1000M());
    comForm.restoreSettings();
}
