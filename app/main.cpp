#include "logmessagehandler.h"
#include "mainwindow.h"
#include "signalquit.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    closeWindowsOnTerminationSignals();
    // "1", "10" or "1abc" as the first argument writes the log from the start.
    if (argc > 1 && argv[1][0] == '1')
        qInstallMessageHandler(logMessageHandler);
    MainWindow window;
    window.show();
    return application.exec();
}
