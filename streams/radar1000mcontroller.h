#ifndef RADAR1000MCONTROLLER_H
#define RADAR1000MCONTROLLER_H

#include "firmware1000mprocedure.h"
#include "firmwareupdate.h"
#include "qvpayloads.h"
#include "qvstreamreceiver.h"
#include "radarcontroller.h"

// The 1000M radar as the tool talks to it: requests as QV frames on the
// byte-stream links (nothing goes out on CAN; CAN frames only mark the radar
// online), every reply decoded into a typed signal whenever it arrives
// (requests are never matched to replies), the height output of the chosen
// protocol number and the 1000M firmware update.
class Radar1000mController : public RadarController
{
    Q_OBJECT

public:
    // Outcomes a form reports; the argument is given with each.
    enum class Outcome {
        DetectionReadFinished, // argument "20"
        DetectionWritten,      // argument "20"
        DetectionWriteRefused, // argument the radar's status in decimal
        ChecksumError,         // argument the command (lower-case hex) or "KLV"/"NRA24"/"TF03"/"VER2"
    };
    Q_ENUM(Outcome)

    // Settings groups, as bits for refusesUnreadWrite().
    enum SettingsGroup : quint32 { DetectionGroup = 0x01, PortSettingsGroup = 0x02 };

    explicit Radar1000mController(QObject *parent = nullptr);
    ~Radar1000mController() override;

    // The radar's output protocol number (0 to 11), which picks the height decoder.
    void setProtocolNumber(int number);
    int protocolNumber() const { return protocol; }

    void readRadarInfo();
    void readDetection();
    // The four further detection bytes of the last read reply go back unchanged
    // (zero until one has arrived).
    void writeDetection(quint8 protocolNumber, quint8 detectPeriod);
    void readPortSettings();
    void writePortSettings(quint8 baudIndex, quint8 deviceNumber);

    void receiveBytes(const QByteArray &bytes) override;

    // The last detection read reply; its reserved bytes feed the next write.
    QvPayloads::DetectionSettings detection;

    FirmwareUpdate update;
    Firmware1000mProcedure &updateProcedure();

    // Hands a reply of the update commands (0x1B to 0x1E) to update; false for
    // every other command.
    static bool passUpdateReply(FirmwareUpdate &update, const QByteArray &frame);

signals:
    void radarInfoReceived(const QvPayloads::RadarInfo &info);
    void detectionSettingsReceived(const QvPayloads::DetectionSettings &settings);
    void portSettingsReceived(const QvPayloads::PortSettings &settings);
    void heightReceived(double height);
    // The KLV frames' validity byte, just before the height of the same frame.
    void heightValidityReceived(quint8 validity);
    void outcome(Radar1000mController::Outcome outcome, const QString &argument);
    // A frame failed its check: the record for "./checksum.txt".
    void checksumErrorRecorded(const ChecksumRecord &record);

protected:
    void pollRadar() override;
    // The port settings first, then the detection settings.
    void readAllSettings() override;
    quint32 settingsGroups() const override;
    void forgetRadar() override;

private:
    void dispatchFrame(const QByteArray &frame);
    void handleRadarInfo(const QByteArray &frame);
    void handleDetection(const QByteArray &frame);
    void handlePortSettings(const QByteArray &frame);

    QvStreamReceiver receiver;
    int protocol = 0;
};

#endif // RADAR1000MCONTROLLER_H
