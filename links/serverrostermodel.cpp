/*
 * Shows a ServerRoster as a read-only table for Qt views. The roster's listAboutToChange and
 * listChanged signals bracket a full model reset, so rows may be added, removed or reordered in
 * between. Its refreshed signal only marks every cell as changed, so views repaint values and the
 * "last seen" time without rebuilding rows. data() picks grey, bold and alignment per role and
 * leaves the wording to text().
 */
#include "serverrostermodel.h"

#include "serverroster.h"

#include <QBrush>
#include <QDateTime>
#include <QFont>

namespace {
// The header texts are marked for translation here and translated in headerData at display time,
// so retranslate() only has to tell views to ask again. Their order must follow the Column enum;
// the static_assert checks only the count.
const char *const kHeaders[] = {
    QT_TRANSLATE_NOOP("ServerRosterModel", "设备"),
    QT_TRANSLATE_NOOP("ServerRosterModel", "地址"),
    QT_TRANSLATE_NOOP("ServerRosterModel", "状态"),
    QT_TRANSLATE_NOOP("ServerRosterModel", "高度(m)"),
    QT_TRANSLATE_NOOP("ServerRosterModel", "有效值"),
    QT_TRANSLATE_NOOP("ServerRosterModel", "高度/秒"),
    QT_TRANSLATE_NOOP("ServerRosterModel", "校验错误"),
    QT_TRANSLATE_NOOP("ServerRosterModel", "最后收到"),
};
static_assert(sizeof kHeaders / sizeof kHeaders[0] == ServerRosterModel::ColumnCount, "one header per column");
} // namespace

ServerRosterModel::ServerRosterModel(const ServerRoster &roster, QObject *parent)
    : QAbstractTableModel(parent)
    , roster(roster)
{
    // Between these two signals views must not ask for rows, because the roster's list may be out
    // of step with the row count.
    connect(&roster, &ServerRoster::listAboutToChange, this, &ServerRosterModel::beginResetModel);
    connect(&roster, &ServerRoster::listChanged, this, &ServerRosterModel::endResetModel);
    connect(&roster, &ServerRoster::refreshed, this, &ServerRosterModel::valuesChanged);
}

int ServerRosterModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: only the invisible root has children.
    return parent.isValid() ? 0 : int(roster.radars().size());
}

int ServerRosterModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ServerRosterModel::data(const QModelIndex &index, int role) const
{
    // This catches an index that a view kept from before a reset and that now points past the last
    // row.
    if (!index.isValid() || index.row() >= rowCount())
        return QVariant();
    const ServerRoster::Radar &radar = roster.radars()[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return text(index.row(), index.column());
    case Qt::ForegroundRole: {
        // Only the height and validity cells grey out when the height is stale, while a radar that
        // left greys its whole row.
        const bool heightCell = index.column() == Height || index.column() == Validity;
        const bool stale = heightCell && radar.freshness.isStale(HeightStaleness::clockMs());
        if (radar.state == ServerRoster::State::Left || stale)
            return QBrush(Qt::gray);
        return QVariant();
    }
    case Qt::FontRole:
        // A current device that has left is not bold, so at most one live row stands out.
        if (radar.device == roster.currentDevice() && radar.state != ServerRoster::State::Left) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return QVariant();
    case Qt::TextAlignmentRole:
        // Address, state and time read as text and align left; the numbers align right so their
        // digits line up.
        if (index.column() == Address || index.column() == State || index.column() == LastSeen)
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        return int(Qt::AlignRight | Qt::AlignVCenter);
    default:
        return QVariant();
    }
}

QVariant ServerRosterModel::text(int row, int column) const
{
    const ServerRoster::Radar &radar = roster.radars()[size_t(row)];
    switch (column) {
    case Device:
        return QString::number(radar.device);
    case Address:
        return radar.address;
    case State:
        switch (radar.state) {
        case ServerRoster::State::Online:
            return tr("联机");
        case ServerRoster::State::NoData:
            return tr("无数据");
        case ServerRoster::State::Left:
            return tr("已断开");
        }
        return QVariant();
    case Height:
        // The cell stays empty until a height has been decoded; 12.5 shows as "12.500".
        return radar.height ? QString::number(*radar.height, 'f', 3) : QString();
    case Validity:
        return radar.validity ? QString::number(*radar.validity) : QString();
    case HeightsPerSecond:
        return QString::number(radar.heightsPerSecond, 'f', 1);
    case ChecksumErrors:
        return QString::number(radar.checksumErrors);
    // A negative time means no bytes yet. Otherwise the age is moved onto the wall clock: bytes
    // seen 3000 ms before the monotonic now show as the time of day three seconds ago.
    case LastSeen:
        if (radar.seenAtMs < 0)
            return QString();
        // Seen on the monotonic clock; shown as the time of day it was.
        return QDateTime::currentDateTime()
            .addMSecs(radar.seenAtMs - HeightStaleness::clockMs())
            .toString(QStringLiteral("hh:mm:ss"));
    default:
        return QVariant();
    }
}

QVariant ServerRosterModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and other roles fall back to the base class.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    return tr(kHeaders[section]);
}

void ServerRosterModel::retranslate()
{
    // Headers first, then every cell, because the state column holds translated words too.
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
    valuesChanged();
}

void ServerRosterModel::valuesChanged()
{
    // With no rows, index(-1, ...) would be invalid, so nothing is emitted.
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
}
