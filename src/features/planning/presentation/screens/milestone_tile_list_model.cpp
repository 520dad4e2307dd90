/*
 * Feeds milestone tiles to a QML view and keeps them in step with a given list of milestones.
 * setMilestones hands the old tiles and the new milestones to updateRows of the base class, with
 * functions that read ids, build a tile and refresh a kept one. The read methods answer from
 * tiles_ alone; milestones() collects the entities back out of the tiles, so no second list has to
 * be kept in step.
 */
#include "features/planning/presentation/screens/milestone_tile_list_model.h"

#include "platform/qml/view_model_share.h"

#include <QPointer>

#include <utility>

namespace kestrune {

MilestoneTileListModel::MilestoneTileListModel(ProviderContainer* container, std::function<void(const QString&)> open,
                                               QObject* parent)
    : ui::KeyedListModel(parent), container_(container), open_(std::move(open))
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
    MilestoneProgressTileViewModel* tile = tiles_.at(index.row()).get();
    switch (role) {
    // The variant carries a bare pointer, which does not keep the tile alive.
    case TileRole: return QVariant::fromValue(static_cast<QObject*>(tile));
    case MilestoneIdRole: return tile->milestoneId();
    default: return {};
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
    for (const Tile& tile : tiles_)
        list.append(tile->milestone());
    return list;
}

MilestoneTileListModel::Tile MilestoneTileListModel::makeTile(const MilestoneEntity& milestone)
{
    // A tile tapped after the list has gone opens nothing.
    return qml::share(
        new MilestoneProgressTileViewModel(milestone, container_, [list = QPointer(this), id = milestone.id()] {
            if (list && list->open_)
                list->open_(id);
        }));
}

void MilestoneTileListModel::setMilestones(const QList<MilestoneEntity>& milestones)
{
    // Taken first because updateRows changes tiles_, which count() reads. Swapping one milestone
    // for another keeps 3 rows at 3, so countChanged stays silent although the rows changed.
    const int before = count();
    updateRows(
        tiles_, milestones, [](const Tile& tile) { return tile->milestoneId(); },
        [](const MilestoneEntity& milestone) { return milestone.id(); },
        [this](const MilestoneEntity& milestone) { return makeTile(milestone); },
        [this](Tile& tile, const MilestoneEntity& milestone) {
            // Tiles are worked out once from their milestone: a changed milestone gets a new tile.
            if (tile->milestone() == milestone)
                return QList<int>();
            // Rows are matched by id, so a replaced tile has the same id and only the tile role is
            // reported.
            tile = makeTile(milestone);
            return QList<int>{TileRole};
        });
    if (count() != before)
        emit countChanged();
}

}  // namespace kestrune
