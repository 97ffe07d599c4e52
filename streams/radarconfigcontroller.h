#ifndef RADARCONFIGCONTROLLER_H
#define RADARCONFIGCONTROLLER_H

#include "configstreamreceiver.h"
#include "firmware24gprocedure.h"
#include "firmwareupdate.h"
#include "radarcontroller.h"
#include "radarpayloads.h"

#include <QHash>
#include <QVector>

// The radar of the 24G and 77G families as the tool talks to it: every
// request as a "KL" configuration frame for the byte-stream links and as CAN
// messages, and every reply decoded into a typed signal, whenever it arrives
// (requests are never matched to replies). It also takes the height stream
// that shares the links, the echo data and the 24G firmware update.
//
// Channel 1 is the radar on the active link; channel 2 the TCP server's other
// clients, each with a receive buffer of its own. Of channel 2 only heights and
// echo data count: a settings reply there comes from a radar the form does not
// show (often the previous current device answering late).
class RadarConfigController : public RadarController
{
    Q_OBJECT

public:
    // Outcomes a form reports; the argument is given with each.
    enum class Outcome {
        ReadFinished,       // a serial read reply: argument the command, upper-case hex
        WriteAcknowledged,  // argument as the write acknowledgement gives it
        WriteRefused,       // the same, the radar refused
        ChecksumError,      // argument the command (lower-case hex) or "KLV"/"NRA24"/"TF03"/"4B4C03"
        CanBasicInfoReading,
        CanBasicInfoReadDone,
        CanBasicInfoReadFailed,
        CanBasicInfoWriting,
        CanBasicInfoWriteDone,
        CanBasicInfoWriteFailed,
        CanPortReadDone,
        CanPortReadFailed,
        CanPortWriteDone,
        CanPortWriteFailed,
        CanDetectionReadDone,
        CanDetectionReadFailed,
        CanDetectionWriteDone,
        CanDetectionWriteFailed,
        CanAdvanceWriteDone,
        CanAdvanceWriteFailed,
    };
    Q_ENUM(Outcome)

    // Which of the six advanced values a reply carried.
    enum class AdvancePart { All, FirstHalf, SecondHalf };
    Q_ENUM(AdvancePart)

    // Settings groups, as bits for refusesUnreadWrite(). The CAN identifier
    // and the two halves of the advanced values come in replies of their own on CAN.
    enum SettingsGroup : quint32 {
        BasicInfoGroup = 0x01,
        PortConfigGroup = 0x02,
        CanIdGroup = 0x04,
        DetectionGroup = 0x08,
        AdvanceFirstHalfGroup = 0x10,
        AdvanceSecondHalfGroup = 0x20,
    };

    // The height frames the radar sends on CAN.
    enum class CanHeightProtocol { None, Nra24, Klv };
    // "CAN_NRA24" -> Nra24, "CAN_KLV" -> Klv; every other CAN protocol name -> None.
    static CanHeightProtocol canHeightProtocolForText(const QString &text);

    // A CAN basic-information read whose blocks keep going missing is started
    // again at most this many times.
    static constexpr int MaxBasicInfoRestarts = 3;

    using CanHandler = void (RadarConfigController::*)(const QByteArray &payload);
    struct CanHandlerEntry
    {
        CanHandler handle = nullptr;
        // Replies with fewer payload bytes are dropped before the handler runs.
        int minPayload = 0;
    };
    using CanHandlerMap = QHash<quint32, CanHandlerEntry>;
    // CAN reply identifier -> handler: 17 entries, one map for every controller.
    static const CanHandlerMap &canHandlers();

    explicit RadarConfigController(QObject *parent = nullptr);
    ~RadarConfigController() override;

    // The output protocol of the byte-stream height frames; clears the link
    // buffer, whose bytes belong to the previous protocol, unless a reply being
    // decoded brought the change.
    void setHeightProtocol(HeightProtocol protocol);
    HeightProtocol heightProtocol() const { return comProtocol; }
    void setCanHeightProtocol(CanHeightProtocol protocol) { canProtocol = protocol; }

    // Requests: each goes out as a frame and as CAN messages.
    void readBasicInfo();
    void writeBasicInfo(const QString &description, const QString &location);
    void readPortConfig();
    void writePortConfig(const RadarPayloads::PortConfig &config, quint32 canId);
    void readDetection();
    // A positive acknowledgement makes params.deviceNumber the radar's number.
    void writeDetection(const RadarPayloads::DetectionParams &params);
    void readAdvance();          // the frame
    void readAdvanceFirstHalf(); // CAN
    void readAdvanceSecondHalf();
    void writeAdvance(const ADVANCE_PARAM_t &param); // the frame
    void writeAdvanceFirstHalf(const ADVANCE_PARAM_t &param);
    void writeAdvanceSecondHalf(const ADVANCE_PARAM_t &param);
    void requestEcho();

    void sendReadFrame(quint8 command);
    void sendWriteFrame(quint8 command, quint16 totalLength, const QByteArray &payload);
    void sendCanRequest(quint16 identifier, const QByteArray &payload = QByteArray());

    void receiveBytes(const QByteArray &bytes) override;
    // The TCP server page's channel-1 stream beside the link's (its sendData1).
    void receiveServerCurrent(const QByteArray &bytes);
    // Bytes of another TCP server client, identified by client.
    void receiveOtherClient(const QByteArray &bytes, int client);
    void forgetOtherClient(int client);
    void receiveCanFrame(const QCanBusFrame &frame) override;

    // Handles every configuration frame and height frame of one chunk appended
    // to buffer.
    void decodeReceived(QByteArray &buffer, const QByteArray &bytes, int channel);

    FirmwareUpdate update;
    Firmware24gProcedure &updateProcedure();

    // Blocks of a CAN basic-information read collected so far.
    QByteArray blockAccumulator;
    QByteArray serverBuffer1;
    // Buffers of the other TCP server clients, by client.
    QHash<int, QByteArray> otherClientBuffers;

signals:
    void basicInfoReceived(const RadarPayloads::BasicInfo &info);          // frame
    void descriptionsReceived(const QString &description, const QString &location); // CAN
    void deviceInfoReceived(const RadarPayloads::DeviceInfo &info);
    void portConfigReceived(const RadarPayloads::PortConfig &config);
    void canIdReceived(quint32 canId);
    void detectionParamsReceived(const RadarPayloads::DetectionParams &params);
    void advanceParamsReceived(const ADVANCE_PARAM_t &param, RadarConfigController::AdvancePart part);
    // frame is the whole echo reply, as recorded.
    void echoReceived(const QVector<quint16> &samples, const QByteArray &frame, int channel);
    void heightReceived(double height, int channel);
    // The KLV frames' validity byte, just before the height of the same frame.
    void heightValidityReceived(quint8 validity, int channel);
    void outcome(RadarConfigController::Outcome outcome, const QString &argument = QString());
    // A frame failed its check: the record for "./checksum.txt".
    void checksumErrorRecorded(const ChecksumRecord &record);

protected:
    void pollRadar() override;
    void readAllSettings() override;
    quint32 settingsGroups() const override;
    void handOverBuffers(int previous, int device) override;
    void forgetRadar() override;

    // Frames of another kind that share the stream for a while: their two-byte
    // header while they are taken (nullptr otherwise), and the step that takes
    // them out of a buffer between the configuration frames and the heights.
    virtual const char *sharedFrameHeader() const { return nullptr; }
    virtual void takeSharedFrames(QByteArray &buffer, int channel);

    void recordChecksumError(const ChecksumRecord &record, const QString &argument);

private:
    void handleEvents(ConfigStreamReceiver &receiver, QByteArray &buffer, int channel);
    void dispatchFrame(const QByteArray &frame, int channel);
    bool checkWriteAck(const QByteArray &frame);
    void reportShortReply(const QByteArray &frame);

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

    void requestBasicInfoOverCan();

    HeightProtocol comProtocol = HeightProtocol::None;
    CanHeightProtocol canProtocol = CanHeightProtocol::None;
    // The text block of the last description write, sent in blocks once the
    // radar accepts the CAN write start.
    QByteArray descriptionBlock;
    // The device number of the last detection write, the radar's once acknowledged.
    quint16 writtenDeviceNumber = 0;
    int basicInfoRestarts = 0;
    // Received bytes are being decoded (a reply may change the protocol).
    bool decoding = false;
    // The TCP server client whose bytes are being decoded, -1 off the server.
    int decodingClient = -1;
};

#endif // RADARCONFIGCONTROLLER_H
