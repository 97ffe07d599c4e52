#ifndef JSONFIELDS_H
#define JSONFIELDS_H

#include <QJsonObject>
#include <QJsonValue>
#include <QSet>
#include <QString>
#include <QStringList>

// Reads the values of a `set` from its JSON object onto a settings record:
// a field that is absent leaves the record's value; a field that is present
// must be valid. error() tells the first problem, including fields the group
// does not have, in one line. The stamp of a printed result (port, time, tool)
// is no field and passes.
class JsonFields
{
public:
    JsonFields(const QJsonObject &object, const QString &group);

    // A whole number from min to max.
    void takeNumber(const QString &name, int min, int max, int &value);
    void takeFlag(const QString &name, bool &value);
    // Text of at most maxBytes bytes of UTF-8, without NUL.
    void takeText(const QString &name, int maxBytes, QString &value);
    // Hexadecimal text of a number up to max.
    void takeHex(const QString &name, quint32 max, quint32 &value);
    // A list value: by its text (or, in a list of numbers, as the number) under
    // name or by its index under name + "Index" (or the code under codeName with
    // codes), both agreeing when both are given.
    void takeChoice(const QString &name, const QStringList &texts, int &index);
    void takeCodedChoice(const QString &name, const QStringList &texts, const QList<int> &codes, int &code);

    // Empty when every field was valid and known.
    QString error() const;

private:
    bool has(const QString &name);
    void takeListValue(const QString &name, const QString &codeName, const QStringList &texts,
                       const QList<int> &codes, int &code);
    void fail(const QString &reason);

    QJsonObject object;
    QString group;
    QSet<QString> taken;
    QString firstError;
};

#endif // JSONFIELDS_H
