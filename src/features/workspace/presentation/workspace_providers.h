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

extern const Provider<std::shared_ptr<WorkspaceRepository>> workspaceRepositoryProvider;

// The workspace the user works in; in memory only, so null at every start until a screen sets it.
extern const StateProvider<std::optional<QString>> selectedWorkspaceIdProvider;

extern const StreamProvider<QList<WorkspaceEntity>> workspacesProvider;

// Without a selected workspace, one empty list and no query.
extern const StreamProvider<QList<RepositoryEntity>> workspaceRepositoriesProvider;

// The selected workspace; null without a selection or a loaded list (also after the list failed)
// and for an empty list. A stale id falls back to the first workspace of the list.
std::optional<WorkspaceEntity> selectedWorkspaceFrom(const std::optional<QString>& selectedId,
                                                     const AsyncValue<QList<WorkspaceEntity>>& workspaces);

extern const Provider<std::optional<WorkspaceEntity>> selectedWorkspaceProvider;

}  // namespace kestrune
