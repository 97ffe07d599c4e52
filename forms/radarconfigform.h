#ifndef RADARCONFIGFORM_H
#define RADARCONFIGFORM_H

#include "advancedetectparamdialog.h"
#include "basedialog.h"
#include "firmwareblocktransfer.h"
#include "paintheightform.h"
#include "paintwavedatadialog.h"
#include "recorder.h"

#include <QByteArray>
#include <QHash>
#include <QLabel>
#include <QTimer>
#include <QVector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class ConfigStreamReceiver;
class UserPrompts;

// The widgets the shared logic reads and fills. The 24G and 77G form
// descriptions both have them, under these object names.
struct RadarConfigWidgets
{
    QLabel *labelModel = nullptr;
    QLineEdit *lineEditDesc = nullptr;
    QLineEdit *lineEditLocationDesc = nullptr;
    QPushButton *pushButtonDescGet = nullptr;

    QComboBox *comboBoxUartBaudRate = nullptr;
    QComboBox *comboBoxUartParity = nullptr;
    QComboBox *comboBox232BaudRate = nullptr;
    QComboBox *comboBox232Parity = nullptr;
    QComboBox *comboBox485BaudRate = nullptr;
    QComboBox *comboBox485Parity = nullptr;
    QComboBox *comboBoxCanBaudRate = nullptr;
    QLineEdit *lineEditCanId = nullptr;
    QPushButton *pushButtonBaudRateGet = nullptr;

    QSpinBox *spinBoxDeviceNo = nullptr;
    QSpinBox *spinBoxDetectPeriod = nullptr;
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

    // Progress of the 24G firmware update. Its object name differs between the
    // forms (the 77G form's is progressBar24G), so the concrete form sets it.
    QProgressBar *progressBar = nullptr;

    // Takes the widgets from a generated form description (Ui::Model2Form,
    // Ui::Model77gForm) after its setupUi().
    template <class GeneratedUi>
    static RadarConfigWidgets from(const GeneratedUi &ui);
};

// What the 24G and 77G device forms share: the "KL" configuration frames and
// their CAN messages, the radar information, port configuration, detection and
// advanced parameter groups, the device-information poll and the automatic
// settings read, the live heights, echo data and their recording, and the
// height plot, echo viewer and advanced-parameter dialog.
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
    using CanHandler = void (RadarConfigForm::*)(const QByteArray &payload);
    struct CanHandlerEntry
    {
        CanHandler handle = nullptr;
        // Replies with fewer payload bytes are dropped before the handler runs.
        int minPayload = 0;
    };
    // CAN reply identifier -> handler. Each concrete form class keeps one map
    // for all its instances.
    using CanHandlerMap = QHash<quint32, CanHandlerEntry>;

    ~RadarConfigForm() override;

    // Requests to the radar: a configuration frame on the byte-stream links
    // (sendData), a CAN message on the CAN link (sendCanFrame).
    void sendReadFrame(quint8 command);
    // payload begins with the write guard; totalLength is 9 + payload size.
    void sendWriteFrame(quint8 command, quint16 totalLength, const QByteArray &payload);
    void sendCanRequest(quint16 identifier, const QByteArray &payload = QByteArray());

    // Appends one received chunk to buffer and handles every configuration frame
    // and height frame found in it. channel 1 is the radar on the active link,
    // channel 2 the TCP server's other clients.
    void decodeReceived(QByteArray &buffer, const QByteArray &bytes, int channel);

    // Reports an 11-byte write acknowledgement; true if frame was one (the
    // reply handler then has nothing more to read).
    bool checkWriteAck(const QByteArray &frame);

    void closePlotWindows() override;

    PaintWaveDataDialog waveDataDialog;
    AdvanceDetectParamDialog advanceDialog;
    PaintHeightForm heightPlot;

    QTimer portReopenTimer;

    // The 24G firmware update (command 0x15): the transfer, its 200 ms resend
    // tick and the pause before the port follows the radar into its boot loader.
    FirmwareBlockTransfer firmwareTransfer;
    QTimer retransmitTimer;
    QTimer enterUpdateTimer;
    // The update password is asked once per run.
    bool passwordNeeded = true;

    // The boxes and the file chooser the form asks with; tests answer them from
    // a script. Prompts that are children of the form are deleted when
    // replaced, others stay the caller's.
    void setUserPrompts(UserPrompts *prompts);

    // Collects the blocks of a CAN basic-information read.
    QByteArray blockAccumulator;

    // Height and echo recordings of both channels.
    Recorder recorder;
    // Validity byte of the height being emitted, for its recording; only the
    // KLV output protocol has one.
    std::optional<int> emittedValidity;

    // Streams of the TCP server page's sendData1 (channel 1) and sendData2
    // (channel 2) signals.
    QByteArray serverBuffer1;
    QByteArray serverBuffer2;

signals:
    void showAdvanceParamSignal(ADVANCE_PARAM_t param);
    void showAdvanceParamSignal1(ADVANCE_PARAM_t param);
    void showAdvanceParamSignal2(ADVANCE_PARAM_t param);
    void showWaveDataSignal(QVector<quint16> yVector);
    void showWaveDataSignal2(QVector<quint16> yVector);
    void sendHeight2(double height);

public slots:
    void retranslate() override;
    void receiveData(QByteArray data) override;
    void receiveCanFrame(QCanBusFrame frame) override;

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
    void showHeight(double height);
    void showHeight2(double height);
    void on_checkBoxSaveHeight_stateChanged(int state);
    void on_checkBoxSaveWave_stateChanged(int state);

protected:
    // Fills canHandlers, the concrete form class's own map.
    RadarConfigForm(CanHandlerMap &canHandlers, QWidget *parent);

    // Called by the concrete form right after its setupUi().
    void bindWidgets(const RadarConfigWidgets &widgets);
    // Places one group of the concrete form below the link group.
    void addGroup(QWidget *group);

    // source translated in the context of the concrete form's class.
    QString formText(const char *source) const;

    // Re-shows the radar's values after the concrete form re-applied its
    // texts, which resets every label to its placeholder.
    void restoreShownValues();

    // The 24G update: confirmation and password, then the enter-update command.
    // Called by the concrete form's update button.
    void startFirmwareUpdate();

    RadarConfigWidgets w;

private:
    // Shows a value the radar sent in one of the form's value labels.
    void showValue(QLabel *label, const QString &text);

    void poll();
    void autoRead();
    void reopenSerialPort();

    // A device-information reply came from the radar's boot loader.
    void bootLoaderAnswered(const QByteArray &frame);
    void switchPortForBootLoader();
    void applyUpdateStep(const FirmwareBlockTransfer::Step &step);

    void handleEvents(ConfigStreamReceiver &receiver, QByteArray &buffer, int channel);
    void dispatchFrame(const QByteArray &frame, int channel);
    void emitHeight(int channel, double height);
    void reportChecksumError(const QString &argument);
    void reportGetFinished(quint8 command);
    void reportShortReply(const QByteArray &frame);
    // One line appended to a recording file.

    void handleBasicInfoReply(const QByteArray &frame);
    void handleDeviceInfoReply(const QByteArray &frame);
    void handlePortConfigReply(const QByteArray &frame);
    void handleDetectionReply(const QByteArray &frame);
    void handleAdvanceReply(const QByteArray &frame);
    void handleEchoReply(const QByteArray &frame, int channel);

    void handleCanHeightFrame(quint32 identifier, const QByteArray &payload);

    void handleDetectionRead(const QByteArray &payload);         // 0x30A
    void handleDetectionWrite(const QByteArray &payload);        // 0x30C
    void handleAdvanceFirstHalfRead(const QByteArray &payload);  // 0x30E
    void handleAdvanceWrite(const QByteArray &payload);          // 0x310, 0x314
    void handleAdvanceSecondHalfRead(const QByteArray &payload); // 0x312
    void handlePortConfigRead(const QByteArray &payload);        // 0x316
    void handlePortConfigWrite(const QByteArray &payload);       // 0x318, 0x31C
    void handleCanIdRead(const QByteArray &payload);             // 0x31A
    void handleBasicInfoReadStart(const QByteArray &payload);    // 0x31E
    void handleBasicInfoWriteStart(const QByteArray &payload);   // 0x320
    void handleBasicInfoReadEnd(const QByteArray &payload);      // 0x322
    void handleBasicInfoWriteEnd(const QByteArray &payload);     // 0x324
    void handleBasicInfoBlock(const QByteArray &payload);        // 0x326
    void handleBasicInfoBlockWritten(const QByteArray &payload); // 0x328
    void handleDeviceInfoCan(const QByteArray &payload);         // 0x32A

    RadarPayloads::PortConfig portConfigFromWidgets() const;
    void showPortConfig(const RadarPayloads::PortConfig &config);
    quint32 canIdFromWidget() const;
    RadarPayloads::DetectionParams detectionParamsFromWidgets() const;
    void showDetectionParams(const RadarPayloads::DetectionParams &params);

    const CanHandlerMap &canHandlers;
    UserPrompts *prompts = nullptr;
    QHash<QLabel *, QString> shownValues; // what the radar's values last put in each label
};

template <class GeneratedUi>
RadarConfigWidgets RadarConfigWidgets::from(const GeneratedUi &ui)
{
    RadarConfigWidgets w;
    w.labelModel = ui.labelModel;
    w.lineEditDesc = ui.lineEditDesc;
    w.lineEditLocationDesc = ui.lineEditLocationDesc;
    w.pushButtonDescGet = ui.pushButtonDescGet;
    w.comboBoxUartBaudRate = ui.comboBoxUartBaudRate;
    w.comboBoxUartParity = ui.comboBoxUartParity;
    w.comboBox232BaudRate = ui.comboBox232BaudRate;
    w.comboBox232Parity = ui.comboBox232Parity;
    w.comboBox485BaudRate = ui.comboBox485BaudRate;
    w.comboBox485Parity = ui.comboBox485Parity;
    w.comboBoxCanBaudRate = ui.comboBoxCanBaudRate;
    w.lineEditCanId = ui.lineEditCanId;
    w.pushButtonBaudRateGet = ui.pushButtonBaudRateGet;
    w.spinBoxDeviceNo = ui.spinBoxDeviceNo;
    w.spinBoxDetectPeriod = ui.spinBoxDetectPeriod;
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
    return w;
}

#endif // RADARCONFIGFORM_H
