#ifndef MODEL1FORM_H
#define MODEL1FORM_H

#include "basedialog.h"
#include "fieldcheck.h"
#include "initialvalues.h"
#include "liveheightlabels.h"
#include "paintheightform.h"
#include "radar1000mcontroller.h"
#include "repaintpacer.h"

#include <QHash>

#include <optional>

class QLabel;
class FirmwareUpdateView;
class UserPrompts;

namespace Ui {
class Model1Form;
}

// Device form of the 1000M radar family: radar information, detection and
// port settings, the live height with its plot window, and the firmware
// update. The radar itself — requests, replies, poll, automatic read, heights
// and the update sequence — is the widget-free Radar1000mController; this
// class maps its values to widgets and back and turns its outcomes into texts.
class Model1Form : public BaseDialog
{
    Q_OBJECT

public:
    explicit Model1Form(QWidget *parent = nullptr);
    ~Model1Form() override;

    void closePlotWindows() override;

    // The boxes and the file chooser the update asks with; tests answer them
    // from a script. Prompts that are children of the form are deleted when
    // replaced, others stay the caller's.
    void setUserPrompts(UserPrompts *prompts);

    Radar1000mController &radar;
    PaintHeightForm heightPlot;

public slots:
    void retranslate() override;

    void on_pushButtonGetInfo_clicked();
    void on_pushButtonDetectGet_clicked();
    void on_pushButtonDetectSet_clicked();
    void on_pushButtonBaudGet_clicked();
    void on_pushButtonBaudSet_clicked();
    void on_pushButtonHeightPaint_clicked();
    void on_pushButtonUpdate_clicked();
    void on_comboBoxProtoNum_currentIndexChanged(int index);

private:
    // Shows a value the radar sent in one of the form's value labels.
    void showValue(QLabel *label, const QString &text);
    void showRadarInfo(const QvPayloads::RadarInfo &info);
    void showDetectionSettings(const QvPayloads::DetectionSettings &settings);
    void showPortSettings(const QvPayloads::PortSettings &settings);
    void showHeight(double height);
    void showOutcome(Radar1000mController::Outcome outcome, const QString &argument);
    // Reports the first field of a write's group that holds no value the
    // radar takes; true when there is none, so the write may go out.
    bool fieldsValid(const FieldGroup &group);
    // A label back to its "nothing read" text.
    void showPlaceholder(QLabel *label);
    void clearHeights();
    // Nothing of the previous radar stays on the form.
    void clearRadarValues();

    Ui::Model1Form *ui;
    UserPrompts *prompts = nullptr;
    FirmwareUpdateView *updateView = nullptr;
    // The fields each write reads.
    FieldGroup detectionFields;
    FieldGroup portFields;
    QHash<QLabel *, QString> shownValues; // what the radar's values last put in each label
    // The height labels change with every height; the screen shows them at 20 Hz.
    RepaintPacer heightRepaints{50};
    LiveHeightLabels *liveHeights = nullptr;
    // The validity of the height about to be shown, where the protocol has one.
    std::optional<int> heightValidity;
    InitialValues settingsValues;
};

#endif // MODEL1FORM_H
