#ifndef RADARCONFIGFORM_H
#define RADARCONFIGFORM_H

#include "advancedetectparamdialog.h"
#include "basedialog.h"
#include "fieldcheck.h"
#include "initialvalues.h"
#include "liveheightlabels.h"
#include "radarconfigcontroller.h"
#include "paintheightform.h"
#include "paintwavedatadialog.h"
#include "recorder.h"
#include "repaintpacer.h"

#include <QByteArray>
#include <QHash>
#include <QLabel>
#include <QTimer>
#include <QVector>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class FirmwareUpdateView;
class UserPrompts;

// The widgets the shared logic reads and fills. The 24G and 77G form
// descriptions both have them, under these object names.
struct RadarConfigWidgets
{
    QLabel *labelModel = nullptr;
    QLabel *labelDescTitle = nullptr;
    QLineEdit *lineEditDesc = nullptr;
    QLabel *labelLocationDesc = nullptr;
    QLineEdit *lineEditLocationDesc = nullptr;
    QLabel *labelLocationDescBytes = nullptr;
    QPushButton *pushButtonDescGet = nullptr;

    // Row and column labels of the port configuration.
    QLabel *labelUart = nullptr;
    QLabel *label232 = nullptr;
    QLabel *label485 = nullptr;
    QLabel *labelCan = nullptr;
    QLabel *labelUartBaudRate = nullptr;
    QLabel *labelUartParity = nullptr;
    QLabel *label232BaudRate = nullptr;
    QLabel *label232Parity = nullptr;
    QLabel *label485BaudRate = nullptr;
    QLabel *label485Parity = nullptr;
    QLabel *labelCanBaudRate = nullptr;
    QLabel *labelCanId = nullptr;

    QComboBox *comboBoxUartBaudRate = nullptr;
    QComboBox *comboBoxUartParity = nullptr;
    QComboBox *comboBox232BaudRate = nullptr;
    QComboBox *comboBox232Parity = nullptr;
    QComboBox *comboBox485BaudRate = nullptr;
    QComboBox *comboBox485Parity = nullptr;
    QComboBox *comboBoxCanBaudRate = nullptr;
    QLineEdit *lineEditCanId = nullptr;
    QPushButton *pushButtonBaudRateGet = nullptr;

    QLabel *labelDeviceNo = nullptr;
    QSpinBox *spinBoxDeviceNo = nullptr;
    QLabel *labelDetectPeriod = nullptr;
    QSpinBox *spinBoxDetectPeriod = nullptr;
    QLabel *labelProtocolNo = nullptr;
    QLabel *labelProtocolNoCan = nullptr;
    QComboBox *comboBoxProtocolNo = nullptr;
    QComboBox *comboBoxProtocolNoCan = nullptr;
    QRadioButton *radioButtonHigh = nullptr;
    QRadioButton *radioButtonLow = nullptr;
    QRadioButton *radioButtonDouble = nullptr;
    QCheckBox *checkBoxUART = nullptr;
    QCheckBox *checkBoxRS485 = nullptr;
    QCheckBox *checkBoxRS232 = nullptr;
    QPushButton *pushButtonDetectParamGet = nullptr;

    QLabel *labelFinalHeight = nullptr;
    QLabel *labelFinalHeight2 = nullptr;
    QLabel *labelFinalHeightValid = nullptr;
    QLabel *labelFinalHeightValid2 = nullptr;
    QCheckBox *checkBoxSaveHeight = nullptr;
    QCheckBox *checkBoxSaveWave = nullptr;
    QLabel *labelRecording = nullptr;

    // Progress of the 24G firmware update. Its object name differs between the
    // forms (the 77G form's is progressBar24G), so the concrete form sets it.
    QProgressBar *progressBar = nullptr;

    // Takes the widgets from a generated form description (Ui::Model2Form,
    // Ui::Model77gForm) after its setupUi().
    template <class GeneratedUi>
    static RadarConfigWidgets from(const GeneratedUi &ui);
};

// What the 24G and 77G device forms share on the screen: the radar
// information, port configuration, detection and advanced parameter groups,
// the live heights, echo data and their recording, the firmware update's
// questions and progress, and the height plot, echo viewer and
// advanced-parameter dialog. The radar itself — requests, replies, poll,
// automatic read, heights and the update sequence — is the widget-free
// RadarConfigController; this class maps its values to widgets and back and
// turns its outcomes into texts.
//
// On the TCP server every radar has its own curve in the height plot and its
// own row in the server page's roster; the second height label shows the
// newest height of any radar but the current device. When the radar behind
// the link changes, the settings groups show no values until read again.
//
// A concrete form builds its own form description on this dialog, hands the
// widgets over with bindWidgets() and moves its groups into the base layout.
// Its on_<widget>_<signal> slots are declared here and connected by the
// concrete form's setupUi(). Texts that this class shows are translated in the
// concrete form's context, so a form without English texts stays in Chinese.
class RadarConfigForm : public BaseDialog
{
    Q_OBJECT

public:
    ~RadarConfigForm() override;

    void closePlotWindows() override;

    RadarConfigController &radar;

    PaintWaveDataDialog waveDataDialog;
    AdvanceDetectParamDialog advanceDialog;
    PaintHeightForm heightPlot;

    // The serial page follows a port-configuration write once the radar has
    // switched its rate.
    QTimer portReopenTimer;

    // The boxes and the file chooser the form asks with; tests answer them from
    // a script. Prompts that are children of the form are deleted when
    // replaced, others stay the caller's.
    void setUserPrompts(UserPrompts *prompts);

    // Height and echo recordings of both channels.
    Recorder recorder;
    // Shows a folder in the desktop's file manager; tests answer it.
    std::function<void(const QString &path)> openFolder;

signals:
    void showAdvanceParamSignal(ADVANCE_PARAM_t param);
    void showAdvanceParamSignal1(ADVANCE_PARAM_t param);
    void showAdvanceParamSignal2(ADVANCE_PARAM_t param);
    void showWaveDataSignal(QVector<quint16> yVector);
    void showWaveDataSignal2(QVector<quint16> yVector);
    void sendHeight2(double height);

public slots:
    void retranslate() override;

    void on_pushButtonShowWavData_clicked();
    void on_pushButtonDetectParamAdvance_clicked();
    void on_pushButtonDescGet_clicked();
    void on_pushButtonDescSet_clicked();
    void on_pushButtonBaudRateGet_clicked();
    void on_pushButtonBaudRateSet_clicked();
    void on_pushButtonDetectParamGet_clicked();
    void on_pushButtonDetectParamSet_clicked();
    void getAdvanceParamSlot();
    void getAdvanceParamSlot1();
    void getAdvanceParamSlot2();
    void setAdvanceParamSlot(ADVANCE_PARAM_t param);
    void setAdvanceParamSlot1(ADVANCE_PARAM_t param);
    void setAdvanceParamSlot2(ADVANCE_PARAM_t param);
    void getWaveDataSlot();
    void on_pushButtonHeightPaint_clicked();
    void handleSelectedFile(const QString &file);
    void handleDialogCancel();
    void on_comboBoxProtocolNo_currentTextChanged(const QString &text);
    void on_comboBoxProtocolNoCan_currentTextChanged(const QString &text);
    void showHeight(double height);
    void showHeight2(double height);
    void on_checkBoxSaveHeight_stateChanged(int state);
    void on_checkBoxSaveWave_stateChanged(int state);
    void on_labelRecording_linkActivated(const QString &link);

protected:
    // Takes ownership of the family's controller.
    RadarConfigForm(RadarConfigController *controller, QWidget *parent);

    // Called by the concrete form right after its setupUi().
    void bindWidgets(const RadarConfigWidgets &widgets);
    // Places one group of the concrete form below the link group.
    void addGroup(QWidget *group);

    // source translated in the context of the concrete form's class.
    QString formText(const char *source) const;

    // Re-shows the radar's values and the texts the form puts together after
    // the concrete form re-applied its texts, which resets every label to its
    // placeholder.
    void restoreShownValues();

    // The 24G update's button. Called by the concrete form's update button.
    void startFirmwareUpdate();
    // A further update of the concrete form: it shares the chooser, and only one
    // of the form's updates runs at a time.
    void addUpdateView(FirmwareUpdateView *view);

    RadarConfigWidgets w;

    UserPrompts &userPrompts() const { return *prompts; }

private:
    // Shows a value the radar sent in one of the form's value labels.
    void showValue(QLabel *label, const QString &text);
    void reopenSerialPort();
    void showOutcome(RadarConfigController::Outcome outcome, const QString &argument);
    void showAdvanceParams(const ADVANCE_PARAM_t &param, RadarConfigController::AdvancePart part);
    void showEcho(const QVector<quint16> &samples, const QByteArray &frame, int channel);
    void showHeightOnChannel(double height, int channel);
    void showValidity(quint8 validity, int channel);
    // Reports the first field of a write's group that holds no value the
    // radar takes; true when there is none, so the write may go out.
    bool fieldsValid(const FieldGroup &group);
    void reportInvalidParameter(const QString &fieldName);
    void showBytesLeft();
    void showRecording();
    // A label back to its "nothing read" text.
    void showPlaceholder(QLabel *label);
    // The channel's height and validity labels show no height.
    void clearHeights(int channel);
    // Nothing of the previous radar stays in the settings groups.
    void clearRadarValues();
    // How long the echo viewer waits for a reply on the link in use.
    int echoReplyTimeoutMs() const;

    RadarPayloads::PortConfig portConfigFromWidgets() const;
    void showPortConfig(const RadarPayloads::PortConfig &config);
    RadarPayloads::DetectionParams detectionParamsFromWidgets() const;
    void showDetectionParams(const RadarPayloads::DetectionParams &params);

    // The fields each write reads.
    FieldGroup basicInfoFields;
    FieldGroup portFields;
    FieldGroup detectionFields;

    UserPrompts *prompts = nullptr;
    FirmwareUpdateView *update24gView = nullptr;
    // Every update of the form; the chooser's answer goes to the one that asked.
    QList<FirmwareUpdateView *> updateViews;
    QHash<QLabel *, QString> shownValues; // what the radar's values last put in each label
    // The height labels change with every height; the screen shows them at 20 Hz.
    RepaintPacer heightRepaints{50};
    // Validity byte of the height being shown, for its recording; only the KLV
    // output protocol has one.
    std::optional<int> emittedValidity;
    // Device digit of the TCP server radar whose height is being shown.
    std::optional<int> emittedDevice;
    // The radar whose height the second label shows.
    std::optional<int> channel2Device;
    std::unique_ptr<LiveHeightLabels> liveHeights1;
    std::unique_ptr<LiveHeightLabels> liveHeights2;
    InitialValues settingsValues;
};

template <class GeneratedUi>
RadarConfigWidgets RadarConfigWidgets::from(const GeneratedUi &ui)
{
    RadarConfigWidgets w;
    w.labelModel = ui.labelModel;
    w.labelDescTitle = ui.labelDescTitle;
    w.lineEditDesc = ui.lineEditDesc;
    w.labelLocationDesc = ui.label_3;
    w.lineEditLocationDesc = ui.lineEditLocationDesc;
    w.labelLocationDescBytes = ui.labelLocationDescBytes;
    w.pushButtonDescGet = ui.pushButtonDescGet;
    w.labelUart = ui.labelUart;
    w.label232 = ui.label232;
    w.label485 = ui.label485;
    w.labelCan = ui.labelCan;
    w.labelUartBaudRate = ui.labelUartBaudRate;
    w.labelUartParity = ui.labelUartParity;
    w.label232BaudRate = ui.label232BaudRate;
    w.label232Parity = ui.label232Parity;
    w.label485BaudRate = ui.label485BaudRate;
    w.label485Parity = ui.label485Parity;
    w.labelCanBaudRate = ui.labelCanBaudRate;
    w.labelCanId = ui.labelCanId;
    w.comboBoxUartBaudRate = ui.comboBoxUartBaudRate;
    w.comboBoxUartParity = ui.comboBoxUartParity;
    w.comboBox232BaudRate = ui.comboBox232BaudRate;
    w.comboBox232Parity = ui.comboBox232Parity;
    w.comboBox485BaudRate = ui.comboBox485BaudRate;
    w.comboBox485Parity = ui.comboBox485Parity;
    w.comboBoxCanBaudRate = ui.comboBoxCanBaudRate;
    w.lineEditCanId = ui.lineEditCanId;
    w.pushButtonBaudRateGet = ui.pushButtonBaudRateGet;
    w.labelDeviceNo = ui.labelDeviceNo;
    w.spinBoxDeviceNo = ui.spinBoxDeviceNo;
    w.labelDetectPeriod = ui.labelDetectPeriod;
    w.spinBoxDetectPeriod = ui.spinBoxDetectPeriod;
    w.labelProtocolNo = ui.labelProtocolNo;
    w.labelProtocolNoCan = ui.labelProtocolNoCan;
    w.comboBoxProtocolNo = ui.comboBoxProtocolNo;
    w.comboBoxProtocolNoCan = ui.comboBoxProtocolNoCan;
    w.radioButtonHigh = ui.radioButtonHigh;
    w.radioButtonLow = ui.radioButtonLow;
    w.radioButtonDouble = ui.radioButtonDouble;
    w.checkBoxUART = ui.checkBoxUART;
    w.checkBoxRS485 = ui.checkBoxRS485;
    w.checkBoxRS232 = ui.checkBoxRS232;
    w.pushButtonDetectParamGet = ui.pushButtonDetectParamGet;
    w.labelFinalHeight = ui.labelFinalHeight;
    w.labelFinalHeight2 = ui.labelFinalHeight2;
    w.labelFinalHeightValid = ui.labelFinalHeightValid;
    w.labelFinalHeightValid2 = ui.labelFinalHeightValid2;
    w.checkBoxSaveHeight = ui.checkBoxSaveHeight;
    w.checkBoxSaveWave = ui.checkBoxSaveWave;
    w.labelRecording = ui.labelRecording;
    return w;
}

#endif // RADARCONFIGFORM_H
