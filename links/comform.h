#ifndef COMFORM_H
#define COMFORM_H

#include <QDialog>
#include <QSerialPort>
#include <QSettings>
#include <QStringList>

namespace Ui {
class ComForm;
}

// Serial link page: lists the machine's ports, opens the chosen one (8 data
// bits, one stop bit, no flow control) and passes every received chunk to its
// device form unchanged. The last successful choice is kept between runs.
class ComForm : public QDialog
{
    Q_OBJECT

public:
    explicit ComForm(QWidget *parent = nullptr);
    ~ComForm() override;

    void setBaudList(QStringList rates);
    void setBaudIndex(quint8 index);
    void restoreSettings();
    void closeCom();
    // Reopens the open port at baud without changing the rate chosen on the
    // page (a radar's boot loader talks at its own rate for a while).
    void reopenAtRate(qint32 baud);
    // Reopens the port at the rate chosen on the page.
    void reopenAtChosenRate();
    void retranslateUi();

    QSerialPort serialPort;
    Ui::ComForm *ui;
    QSettings settings;

signals:
    void sendData(QByteArray array);
    void reportMessage(QString msg);

public slots:
    void comWrite(QByteArray data);
    void comError(QSerialPort::SerialPortError error);
    void dataReceived();
    void on_pushButtonComPotConnect_clicked();
    void pushButtonComPortDisconnect_clicked();

private slots:
    void on_pushButtonComPortRefresh_clicked();
    void on_comboBoxComPortNum_updateComDeviceSignal();

private:
    void enumeratePorts();
    void fillParityList();
    void showConnectState();
};

#endif // COMFORM_H
