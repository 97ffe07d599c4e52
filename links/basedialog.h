#ifndef BASEDIALOG_H
#define BASEDIALOG_H

#include <QByteArray>
#include <QCanBusFrame>
#include <QString>
#include <QTimer>

#include <memory>

#include "candialog.h"
#include "comform.h"
#include "heightdecoders.h"
#include "linkkind.h"
#include "netform.h"
#include "netserverdialog.h"
#include "pagedialog.h"
#include "radarcontroller.h"
#include "rollingfile.h"

namespace Ui {
class BaseDialog;
}

// Common base of the three device forms. It owns the form's four link pages,
// shows the one the main window picks, routes what the form's controller sends
// to every page (each page writes only while its own link is open) and hands
// what the pages receive to the controller through the virtual receive
// operations. The controller keeps the radar's state: online and reply flags,
// version text, poll and automatic read.
class BaseDialog : public PageDialog
{
    Q_OBJECT

public:
    // A base with a controller that only keeps the link state.
    explicit BaseDialog(QWidget *parent = nullptr);
    // Takes ownership of the family's controller.
    BaseDialog(RadarController *controller, QWidget *parent);
    ~BaseDialog() override;

    void showComPage();
    void showNetPage();
    void showCanPage();
    void showNetServerPage();
    // Shows the link's page and makes it the link the form's bookkeeping follows.
    void useLink(LinkKind kind);
    // Whether the link the form uses is open.
    bool isLinkOpen() const;

    // Height decoders of the compatible output protocols: each takes at most
    // one frame out of the buffer (bytes before it stay) and returns
    // 0 decoded, 1 no usable frame yet, 2 checksum error (record written).
    int decodeKlv(QByteArray &buffer, double *height, quint8 *valid);
    int decode48(QByteArray &buffer, double *height);
    int decodeNra24(QByteArray &buffer, double *height);
    int decodeTf03(QByteArray &buffer, double *height);

    // Closes the form's own top-level plot windows (the main window calls it
    // when it closes).
    virtual void closePlotWindows();

    // Appends a six-line checksum-error record to "./checksum.txt" and to the log.
    // The forms share that file, kept open while any form lives.
    void logChecksumError(QString tag, uint checksum, uint checksumActual, QByteArray frame);

    ComForm comForm;
    NetForm netForm;
    CanDialog canDialog;
    NetServerDialog netServerDialog;

    // The radar's state: online, comReplied, canReplied, autoReadPending,
    // deviceText, dataBuffer and their timers.
    RadarController *const controller;
    LinkKind link = LinkKind::Uart; // set by the main window through useLink

    Ui::BaseDialog *ui;

private:
    std::shared_ptr<RollingFile> sharedChecksumFile;

public:
    RollingFile &checksumFile;

public slots:
    virtual void retranslate();
    virtual void receiveData(QByteArray data);
    virtual void receiveCanFrame(QCanBusFrame frame);

signals:
    void sendData(QByteArray array);
    void sendCanFrame(QCanBusFrame frame);
    void reportMessage(QString msg);
    void sendHeight(double height);

private:
    void showLinkPage(QWidget *page);
    // The TCP server's current device changed (on this form's page or another's).
    void followCurrentDevice(int device);
    // Writes the record of a decoder's checksum error; passes its result on.
    int recordChecksumError(int result, const ChecksumRecord &record);
};

#endif // BASEDIALOG_H
