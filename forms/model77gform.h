#ifndef MODEL77GFORM_H
#define MODEL77GFORM_H

#include "radar77gcontroller.h"
#include "radarconfigform.h"

class FirmwareUpdateView;

namespace Ui {
class Model77gForm;
}

// Device form of the 77G radar family ("1000M 77G", "800M 77G"): the shared
// configuration form with the 77G baud lists, only the UART and CAN rows of the
// port configuration on screen, no English texts, and two update groups — the
// visible one runs the 1000M update, the hidden one the 24G update.
class Model77gForm : public RadarConfigForm
{
    Q_OBJECT

public:
    explicit Model77gForm(QWidget *parent = nullptr);
    ~Model77gForm() override;

    Radar77gController &radar77g;

public slots:
    void retranslate() override;
    void on_pushButtonUpdate24G_clicked();
    void on_pushButtonUpdate_clicked();

private:
    Ui::Model77gForm *ui;
    FirmwareUpdateView *updateView = nullptr;
};

#endif // MODEL77GFORM_H
