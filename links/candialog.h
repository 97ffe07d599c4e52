#ifndef CANDIALOG_H
#define CANDIALOG_H

#include <QCanBusDevice>
#include <QCanBusFrame>
#include <QDialog>
#include <QPointer>

#include "linkpage.h"

namespace Ui {
class CanDialog;
}

// CAN link page. It hands every received frame to its device form unchanged
// and sends every frame the form emits; building the radar's frames is the
// form's business.
class CanDialog : public QDialog, public LinkPage
{
    Q_OBJECT

public:
    explicit CanDialog(QWidget *parent = nullptr);
    ~CanDialog() override;

    void closeCan();
    void retranslateUi();
    bool isOpen() const;

    bool isLinkOpen() const override;
    void closeLink() override;
    QString statusText() const override;
    QString statusStyle(bool replied) const override;

    Ui::CanDialog *ui;
    QPointer<QCanBusDevice> canDevice; // the plug-in device, null until the first connect
    QString linkText;                  // what the status bar shows for an open link

signals:
    void sendFrame(QCanBusFrame frame);
    void reportMessage(QString msg);

public slots:
    void writeFrame(QCanBusFrame frame);
    void dataReceived();
    void onErrorOccurred(QCanBusDevice::CanBusError error);

private slots:
    void on_pushButtonConnect_clicked();
    void on_comboBoxCanType_currentTextChanged(QString arg1);
    void on_pushButtonRefresh_clicked();

private:
    void listPluginDevices();
    void discardDevice();
};

#endif // CANDIALOG_H
