#ifndef TRANSPORT_H
#define TRANSPORT_H

#include <QObject>

// Where the radar meets its peer. A transport reports ready with the text of the
// ENDPOINT line (its kind and address) once the peer can reach it.
class Transport : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void start() = 0;

signals:
    void ready(const QString &endpoint);
    void failed(const QString &reason);
    void note(const QString &text);
};

#endif // TRANSPORT_H
