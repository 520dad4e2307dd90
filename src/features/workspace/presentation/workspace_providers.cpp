/*
 * Wires the workspace providers together and picks the selected workspace. The repository service
 * is built on the watched database, and both stream providers watch that service. The selected id
 * drives the repositories stream and, joined with the workspaces list in selectedWorkspaceFrom,
 * the selected workspace.
 */
#include "features/workspace/presentation/workspace_providers.h"

namespace kestrune {

std::optional<WorkspaceEntity> selectedWorkspaceFrom(const std::optional<QString>& selectedId,
                                                     const AsyncValue<QList<WorkspaceEntity>>& workspaces)
{
    // The error is tested before valueOrPrevious() is asked, so a list it may still hold from
    // before a failure is not used.
    if (!selectedId || workspaces.hasError())
        return std::nullopt;
    const std::optional<QList<WorkspaceEntity>>& list = workspaces.valueOrPrevious();
    if (!list || list->isEmpty())
        return std::nullopt;
    for (const WorkspaceEntity& workspace : *list) {
        if (workspace.id() == *selectedId)
            return workspace;
    }
    // With workspaces "a" and "b", the id "b" gives the second, and an id "c" found in neither
    // gives "a". Only the result falls back; the stored id is left alone.
    return list->first();
}

}  // namespace kestrune

namespace kestrune {

const Provider<std::shared_ptr<WorkspaceRepository>> workspaceRepositoryProvider{
    "workspaceRepositoryProvider",
    [](Ref& ref) { return std::make_shared<WorkspaceRepository>(ref.watch(databaseProvider)); }};

const StateProvider<std::optional<QString>> selectedWorkspaceIdProvider{"selectedWorkspaceIdProvider",
                                                                        [](Ref&) { return std::optional<QString>(); }};

const StreamProvider<QList<WorkspaceEntity>> workspacesProvider{
    "workspacesProvider", [](Ref& ref) { return ref.watch(workspaceRepositoryProvider)->watchAllWorkspaces(); }};

const StreamProvider<QList<RepositoryEntity>> workspaceRepositoriesProvider{
    "workspaceRepositoriesProvider", [](Ref& ref) {
        const std::optional<QString> selected = ref.watch(selectedWorkspaceIdProvider);
        // Watched before the early return, so the provider depends on the service even while
        // nothing is selected.
        std::shared_ptr<WorkspaceRepository> repository = ref.watch(workspaceRepositoryProvider);
        if (!selected)
            return singleValueStream(QList<RepositoryEntity>());
        return repository->watchRepositoriesByWorkspace(*selected);
    }};

const Provider<std::optional<WorkspaceEntity>> selectedWorkspaceProvider{
    "selectedWorkspaceProvider", [](Ref& ref) {
        const std::optional<QString> selected = ref.watch(selectedWorkspaceIdProvider);
        // Passes the whole AsyncValue, leaving the loading and error cases to the function.
        return selectedWorkspaceFrom(selected, ref.watch(workspacesProvider));
    }};

}  // namespace kestrune
