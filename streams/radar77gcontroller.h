#ifndef RADAR77GCONTROLLER_H
#define RADAR77GCONTROLLER_H

#include "firmware1000mprocedure.h"
#include "radarconfigcontroller.h"

// The 77G radar: a 24G radar in every request and reply, except that its
// firmware update is the 1000M one. The update's replies come as 1000M frames
// (51 56) inside the configuration stream; they are taken out of each buffer
// after the configuration frames and before the heights.
//
// The 24G update of the base (command 0x15) is still there for a radar that
// reports its boot loader.
class Radar77gController : public RadarConfigController
{
    Q_OBJECT

public:
    explicit Radar77gController(QObject *parent = nullptr);
    ~Radar77gController() override;

    FirmwareUpdate qvUpdate;
    Firmware1000mProcedure &qvUpdateProcedure();

protected:
    // Only while the update waits for a reply: outside it no 1000M frame is
    // due, and a 51 56 inside a height frame must not take the heights with it.
    const char *sharedFrameHeader() const override;
    void takeSharedFrames(QByteArray &buffer, int channel) override;
};

#endif // RADAR77GCONTROLLER_H
