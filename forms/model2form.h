#ifndef MODEL2FORM_H
#define MODEL2FORM_H

#include "radarconfigform.h"

namespace Ui {
class Model2Form;
}

// Device form of the 24G radar family ("500M 24G" to "100M 24G"): the shared
// configuration form with the 24G baud list and the 24G firmware update group.
class Model2Form : public RadarConfigForm
{
    Q_OBJECT

public:
    explicit Model2Form(QWidget *parent = nullptr);
    ~Model2Form() override;

public slots:
    void retranslate() override;
    void on_pushButtonUpdate_clicked();

private:
    Ui::Model2Form *ui;
};

#endif // MODEL2FORM_H
