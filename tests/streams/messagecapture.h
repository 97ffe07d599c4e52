#ifndef MESSAGECAPTURE_H
#define MESSAGECAPTURE_H

#include <QString>
#include <QStringList>
#include <QtGlobal>

// Collects the debug lines of the "velmoro.*" logging categories while it lives;
// other messages go on to the previous handler.
class MessageCapture
{
public:
    MessageCapture() : previous(qInstallMessageHandler(&MessageCapture::handle)) { current = this; }
    ~MessageCapture()
    {
        qInstallMessageHandler(previous);
        current = nullptr;
    }
    MessageCapture(const MessageCapture &) = delete;
    MessageCapture &operator=(const MessageCapture &) = delete;

    QStringList lines;

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (current && context.category && QByteArray(context.category).startsWith("velmoro.")) {
            current->lines << message;
            return;
        }
        if (current && current->previous)
            current->previous(type, context, message);
    }

    static inline MessageCapture *current = nullptr;
    QtMessageHandler previous;
};

#endif // MESSAGECAPTURE_H
