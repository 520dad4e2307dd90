/*
 * Serves the switcher's rows from one list and one current id. setWorkspaces() replaces both and
 * lets the base class's updateRows() match old and new rows by id, while valueOf() supplies role
 * values both to the view and to that comparison.
 */
#include "features/settings/presentation/workspace_switcher_list_model.h"

#include "features/demo/presentation/demo_provider.h"

#include <utility>

namespace kestrune {

int WorkspaceSwitcherListModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: rows have no children of their own.
    return parent.isValid() ? 0 : int(workspaces_.size());
}

QVariant WorkspaceSwitcherListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= workspaces_.size())
        return {};
    return valueOf(workspaces_.at(index.row()), currentId_, role);
}

QVariant WorkspaceSwitcherListModel::valueOf(const WorkspaceEntity& workspace, const std::optional<QString>& currentId,
                                             int role)
{
    switch (role) {
    case NameRole: return workspace.name();
    case IsDemoRole: return isDemoWorkspace(workspace.id());
    // An empty current id equals no workspace id, so without a selection each row answers false.
    case IsCurrentRole: return currentId == workspace.id();
    default: return {};
    }
}

QHash<int, QByteArray> WorkspaceSwitcherListModel::roleNames() const
{
    // A further role needs an entry here, a case in valueOf() and a place in setWorkspaces()'s
    // loop, or its changes go unreported.
    return {{NameRole, "name"}, {IsDemoRole, "isDemo"}, {IsCurrentRole, "isCurrent"}};
}

void WorkspaceSwitcherListModel::setWorkspaces(QList<WorkspaceEntity> workspaces, std::optional<QString> currentId)
{
    const int before = rowCount();
    // The new current one holds from the start, so that rows inserted on the way read it; a row
    // that stays compares what it showed under the old one.
    const std::optional<QString> wasCurrent = std::exchange(currentId_, std::move(currentId));
    const auto id = [](const WorkspaceEntity& workspace) { return workspace.id(); };
    updateRows(
        workspaces_, workspaces, id, id, [](const WorkspaceEntity& workspace) { return workspace; },
        [this, &wasCurrent](WorkspaceEntity& row, const WorkspaceEntity& workspace) {
            // When the current id moves from "a" to "b" and nothing else changes, rows "a" and "b"
            // each report IsCurrentRole and other rows report nothing.
            QList<int> roles;
            for (const int role : {NameRole, IsDemoRole, IsCurrentRole}) {
                if (valueOf(row, wasCurrent, role) != valueOf(workspace, currentId_, role))
                    roles << role;
            }
            // Only after the comparison, which still needs the old row.
            row = workspace;
            return roles;
        });
    if (rowCount() != before)
        emit countChanged();
}

}  // namespace kestrune
