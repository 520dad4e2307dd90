#pragma once
// The workspace values the screens follow: the repository service, the selected workspace's id,
// the list of workspaces, the selected workspace's repositories and the selected workspace. Each
// lives as long as the container once made.

#include "core/database/database_provider.h"
#include "features/workspace/data/mapped_stream.h"
#include "features/workspace/data/workspace_repository.h"
#include "platform/providers/providers.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace kestrune {

inline const Provider<std::shared_ptr<WorkspaceRepository>> workspaceRepositoryProvider{
    "workspaceRepositoryProvider",
    [](Ref& ref) { return std::make_shared<WorkspaceRepository>(ref.watch(databaseProvider)); }};

// The workspace the user works in; in memory only, so null at every start until a screen sets it.
inline const StateProvider<std::optional<QString>> selectedWorkspaceIdProvider{
    "selectedWorkspaceIdProvider", [](Ref&) { return std::optional<QString>(); }};

inline const StreamProvider<QList<WorkspaceEntity>> workspacesProvider{
    "workspacesProvider", [](Ref& ref) { return ref.watch(workspaceRepositoryProvider)->watchAllWorkspaces(); }};

// Without a selected workspace, one empty list and no query.
inline const StreamProvider<QList<RepositoryEntity>> workspaceRepositoriesProvider{
    "workspaceRepositoriesProvider", [](Ref& ref) {
        const std::optional<QString> selected = ref.watch(selectedWorkspaceIdProvider);
        std::shared_ptr<WorkspaceRepository> repository = ref.watch(workspaceRepositoryProvider);
        if (!selected)
            return singleValueStream(QList<RepositoryEntity>());
        return repository->watchRepositoriesByWorkspace(*selected);
    }};

// The selected workspace; null without a selection or a loaded list (also after the list failed)
// and for an empty list. A stale id falls back to the first workspace of the list.
std::optional<WorkspaceEntity> selectedWorkspaceFrom(const std::optional<QString>& selectedId,
                                                     const AsyncValue<QList<WorkspaceEntity>>& workspaces);

inline const Provider<std::optional<WorkspaceEntity>> selectedWorkspaceProvider{
    "selectedWorkspaceProvider", [](Ref& ref) {
        const std::optional<QString> selected = ref.watch(selectedWorkspaceIdProvider);
        return selectedWorkspaceFrom(selected, ref.watch(workspacesProvider));
    }};

}  // namespace kestrune
