#pragma once
// The milestone cards of the milestone list as a list model, one row per shown milestone with its
// tile view model. A new list changes rows in place, matched by milestone id: rows of milestones
// that went are removed, new ones inserted, reordered ones moved, and only a milestone whose value
// changed gets a new tile; so a sync that changes one milestone changes one row.

#include "features/planning/domain/milestone.h"
#include "features/planning/presentation/widgets/milestone_progress_tile_view_model.h"
#include "platform/providers/container.h"
#include "platform/ui/keyed_list_model.h"

#include <QList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

namespace kestrune {

class MilestoneTileListModel : public ui::KeyedListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { TileRole = Qt::UserRole + 1, MilestoneIdRole };

    // `open` gets the id of a tapped milestone; `container` feeds the tiles' capacity indicators.
    MilestoneTileListModel(ProviderContainer* container, std::function<void(const QString&)> open,
                           QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return static_cast<int>(tiles_.size()); }
    QList<MilestoneEntity> milestones() const;
    MilestoneProgressTileViewModel* tileAt(int row) const { return tiles_.value(row).get(); }
    void setMilestones(const QList<MilestoneEntity>& milestones);

signals:
    void countChanged();

private:
    // Shared with the delegate items that show the tile: one may outlast its row, or the list.
    using Tile = std::shared_ptr<MilestoneProgressTileViewModel>;

    Tile makeTile(const MilestoneEntity& milestone);

    ProviderContainer* container_;
    std::function<void(const QString&)> open_;
    QList<Tile> tiles_;
};

}  // namespace kestrune
