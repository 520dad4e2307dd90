#include "features/planning/presentation/screens/milestone_tile_list_model.h"

#include <QSet>

#include <utility>

namespace kestrune {

MilestoneTileListModel::MilestoneTileListModel(ProviderContainer* container,
                                               std::function<void(const QString&)> open, QObject* parent)
    : QAbstractListModel(parent), container_(container), open_(std::move(open))
{
}

int MilestoneTileListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant MilestoneTileListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= count())
        return {};
    MilestoneProgressTileViewModel* tile = tiles_.at(index.row());
    switch (role) {
    case TileRole:
        return QVariant::fromValue(static_cast<QObject*>(tile));
    case MilestoneIdRole:
        return tile->milestoneId();
    default:
        return {};
    }
}

QHash<int, QByteArray> MilestoneTileListModel::roleNames() const
{
    return {{TileRole, "tile"}, {MilestoneIdRole, "milestoneId"}};
}

QList<MilestoneEntity> MilestoneTileListModel::milestones() const
{
    QList<MilestoneEntity> list;
    list.reserve(tiles_.size());
    for (const MilestoneProgressTileViewModel* tile : tiles_)
        list.append(tile->milestone());
    return list;
}

MilestoneProgressTileViewModel* MilestoneTileListModel::makeTile(const MilestoneEntity& milestone)
{
    const QString id = milestone.id();
    return new MilestoneProgressTileViewModel(
        milestone, container_,
        [this, id] {
            if (open_)
                open_(id);
        },
        this);
}

int MilestoneTileListModel::rowOf(const QString& id, int from) const
{
    for (int row = from; row < count(); ++row) {
        if (tiles_.at(row)->milestoneId() == id)
            return row;
    }
    return -1;
}

void MilestoneTileListModel::setMilestones(const QList<MilestoneEntity>& milestones)
{
    const int before = count();
    QSet<QString> wanted;
    for (const MilestoneEntity& milestone : milestones)
        wanted.insert(milestone.id());

    // Rows whose milestone went, from the end so the rows still to visit keep their numbers.
    for (int row = count() - 1; row >= 0; --row) {
        if (wanted.contains(tiles_.at(row)->milestoneId()))
            continue;
        beginRemoveRows(QModelIndex(), row, row);
        MilestoneProgressTileViewModel* gone = tiles_.takeAt(row);
        endRemoveRows();
        // A delegate may still hold it until the view has caught up.
        gone->deleteLater();
    }

    // Then row by row: the milestone is in place, further down (moved up), or new (inserted).
    for (int row = 0; row < static_cast<int>(milestones.size()); ++row) {
        const MilestoneEntity& milestone = milestones.at(row);
        const int found = rowOf(milestone.id(), row);
        if (found < 0) {
            beginInsertRows(QModelIndex(), row, row);
            tiles_.insert(row, makeTile(milestone));
            endInsertRows();
            continue;
        }
        if (found != row) {
            beginMoveRows(QModelIndex(), found, found, QModelIndex(), row);
            tiles_.move(found, row);
            endMoveRows();
        }
        // Tiles are worked out once from their milestone: a changed milestone gets a new tile.
        if (!(tiles_.at(row)->milestone() == milestone)) {
            MilestoneProgressTileViewModel* old = std::exchange(tiles_[row], makeTile(milestone));
            emit dataChanged(index(row), index(row), {TileRole});
            old->deleteLater();
        }
    }
    if (count() != before)
        emit countChanged();
}

}  // namespace kestrune
