/*
 * Flattens a QCPGraph's points into a vector of values or a vector of keys, in the container's key
 * order, so tests can compare whole curves with QCOMPARE.
 */
#ifndef GRAPHCONTENTS_H
#define GRAPHCONTENTS_H

#include <qcustomplot.h>

#include <QVector>

// What a graph holds, as plain vectors the tests compare.
inline QVector<double> values(const QCPGraph *graph)
{
    QVector<double> result;
    for (auto it = graph->data()->constBegin(); it != graph->data()->constEnd(); ++it)
        result.append(it->value);
    return result;
}

inline QVector<double> keys(const QCPGraph *graph)
{
    QVector<double> result;
    for (auto it = graph->data()->constBegin(); it != graph->data()->constEnd(); ++it)
        result.append(it->key);
    return result;
}

#endif // GRAPHCONTENTS_H
