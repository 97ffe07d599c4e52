#include "logmessagehandler.h"
#include "mainwindow.h"
#include "signalquit.h"
#include "startupconnection.h"
#include "startupoptions.h"
#include "wheelguard.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    closeWindowsOnTerminationSignals();
    // Qt's own options (-platform, -style ...) are gone from the arguments by now.
    const StartupOptions options = StartupOptions::parse(QApplication::arguments());
    if (options.outcome == StartupOptions::Outcome::Help) {
        std::fputs(options.message.toLocal8Bit().constData(), stdout);
        return 0;
    }
    if (options.outcome == StartupOptions::Outcome::Error) {
        std::fprintf(stderr, "velmoro: %s\nTry 'velmoro --help'.\n", options.message.toLocal8Bit().constData());
        return 2;
    }

    // "1", "10" or "1abc" as the first argument writes the log from the start;
    // without it only warnings and errors reach stderr.
    setFileLogEnabled(options.log);
    WheelGuard wheelGuard;
    application.installEventFilter(&wheelGuard);
    MainWindow window;
    const QString refused = applyStartupOptions(window, options);
    if (!refused.isEmpty()) {
        std::fprintf(stderr, "velmoro: %s\n", refused.toLocal8Bit().constData());
        return 2;
    }
    window.show();
    return application.exec();
}
