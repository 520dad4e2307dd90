#include "features/workspace/presentation/workspace_providers.h"

namespace kestrune {

std::optional<WorkspaceEntity> selectedWorkspaceFrom(const std::optional<QString>& selectedId,
                                                     const AsyncValue<QList<WorkspaceEntity>>& workspaces)
{
    if (!selectedId || workspaces.hasError())
        return std::nullopt;
    const std::optional<QList<WorkspaceEntity>>& list = workspaces.valueOrPrevious();
    if (!list || list->isEmpty())
        return std::nullopt;
    for (const WorkspaceEntity& workspace : *list) {
        if (workspace.id() == *selectedId)
            return workspace;
    }
    return list->first();
}

}  // namespace kestrune
