#ifndef SERVERROSTERMODEL_H
#define SERVERROSTERMODEL_H

#include <QAbstractTableModel>

class ServerRoster;

// The TCP server's radars as a table, one row per device digit in order of
// arrival: digit, address, state, newest height and its validity, heights per
// second, checksum errors and when bytes last came. It follows the roster's
// refreshes (at most every 200 ms). The current device's row is bold; a
// height that is no longer live, and a radar that left, are grey.
class ServerRosterModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { Device, Address, State, Height, Validity, HeightsPerSecond, ChecksumErrors, LastSeen, ColumnCount };

    explicit ServerRosterModel(const ServerRoster &roster, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The headers and states in the current language.
    void retranslate();

private:
    QVariant text(int row, int column) const;
    void valuesChanged();

    const ServerRoster &roster;
};

#endif // SERVERROSTERMODEL_H
