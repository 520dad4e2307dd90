/*
 * Serves a fixed list of destinations to QML views, which take the names from roleNames and ask
 * data for each row by role.
 */
#include "core/routing/navigation_destination_list_model.h"

#include <utility>

namespace kestrune {

NavigationDestinationListModel::NavigationDestinationListModel(QList<NavigationDestination> destinations,
                                                               QObject* parent)
    : QAbstractListModel(parent), destinations_(std::move(destinations))
{
}

int NavigationDestinationListModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : static_cast<int>(destinations_.size());
}

QVariant NavigationDestinationListModel::data(const QModelIndex& index, int role) const
{
    // With three destinations, rows 0 to 2 pass; row 3 gives an invalid QVariant, as does an
    // unknown role.
    if (!index.isValid() || index.row() < 0 || index.row() >= destinations_.size())
        return {};
    const NavigationDestination& destination = destinations_[index.row()];
    switch (role) {
    case LabelRole: return destination.label;
    case IconRole: return destination.icon;
    case SelectedIconRole: return destination.selectedIcon;
    default: return {};
    }
}

QHash<int, QByteArray> NavigationDestinationListModel::roleNames() const
{
    return {{LabelRole, "label"}, {IconRole, "icon"}, {SelectedIconRole, "selectedIcon"}};
}

}  // namespace kestrune
