#include "features/settings/presentation/workspace_switcher_list_model.h"

#include "features/demo/presentation/demo_provider.h"

#include <utility>

namespace kestrune {

int WorkspaceSwitcherListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(workspaces_.size());
}

QVariant WorkspaceSwitcherListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= workspaces_.size())
        return {};
    const WorkspaceEntity& workspace = workspaces_.at(index.row());
    switch (role) {
    case NameRole:
        return workspace.name();
    case IsDemoRole:
        return isDemoWorkspace(workspace.id());
    case IsCurrentRole:
        return currentId_ == workspace.id();
    default:
        return {};
    }
}

QHash<int, QByteArray> WorkspaceSwitcherListModel::roleNames() const
{
    return {{NameRole, "name"}, {IsDemoRole, "isDemo"}, {IsCurrentRole, "isCurrent"}};
}

void WorkspaceSwitcherListModel::setWorkspaces(QList<WorkspaceEntity> workspaces, std::optional<QString> currentId)
{
    bool sameIds = workspaces.size() == workspaces_.size();
    for (qsizetype i = 0; sameIds && i < workspaces.size(); ++i)
        sameIds = workspaces.at(i).id() == workspaces_.at(i).id();
    if (!sameIds) {
        beginResetModel();
        workspaces_ = std::move(workspaces);
        currentId_ = std::move(currentId);
        endResetModel();
        emit countChanged();
        return;
    }
    workspaces_ = std::move(workspaces);
    currentId_ = std::move(currentId);
    if (!workspaces_.isEmpty())
        emit dataChanged(index(0), index(int(workspaces_.size()) - 1));
}

}  // namespace kestrune
