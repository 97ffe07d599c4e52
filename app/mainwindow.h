#ifndef MAINWINDOW_H
#define MAINWINDOW_H

#include <QActionGroup>
#include <QLabel>
#include <QMainWindow>
#include <QTimer>
#include <QTranslator>

#include "model1form.h"
#include "model2form.h"
#include "model77gform.h"

namespace Ui {
class MainWindow;
}

// The tool's one window: device-family menu, connection menu (acting on all
// three device forms at once), log and language menus, and a status bar with
// the state of the form of the checked family. It never moves radar data.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    Ui::MainWindow *ui;
    Model1Form model1Form;
    Model77gForm model77gForm;
    Model2Form model2Form;
    QActionGroup *modelGroup;
    QActionGroup *linkGroup;
    QActionGroup *languageGroup;
    QTranslator translator;
    // Qt's own texts (button boxes, the file dialog) in Chinese while the
    // interface is Chinese.
    QTranslator qtTranslator;
    QTimer statusTimer;
    QLabel labelTime;
    QLabel labelOnline;
    QLabel labelDevice;
    QLabel labelReport;
    QTimer reportTimer;
    QLabel labelCom;
    QLabel labelNet;
    QLabel labelCan;
    QLabel labelNetServer;

public slots:
    void toModel1Form();
    void toModel77gForm();
    void toModel24gForm();
    void toComFormUART();
    void toComFormRS232();
    void toComFormRS485();
    void toNetForm();
    void toCanForm();
    void toNetFormServer();
    void showReport(QString msg);
    void drawStatusBar(BaseDialog &dialog);
    static void showStatus(QLabel &label, const QString &text, const QString &style);
    void logEnable();

private slots:
    // A box with the version, the build date and the Qt version; it does not
    // block, so tests can read and close it.
    void on_actionAbout_triggered();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QList<BaseDialog *> forms();
    // Every form shows the link's page; links of other kinds close.
    void toLink(LinkKind link);
    void refreshStatusBar();
    void switchLanguage(bool english);
    void showDevicePage(int index);
    // A radar search on one form's serial page found a radar of another
    // family: that family's form comes on screen with the port and rate chosen.
    void takeFoundRadar(RadarFamily family, const QString &port, qint32 baud, const QString &summary);
    void restoreLastChoices();
};

#endif // MAINWINDOW_H
