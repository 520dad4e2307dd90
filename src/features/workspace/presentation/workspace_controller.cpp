/*
 * Carries out the setup screen's writes through the workspace repository. The controller has no
 * state of its own: results go back to the caller, and a new workspace's id goes to
 * selectedWorkspaceIdProvider. Each coroutine takes its keepAlive handle and its services before
 * the first co_await and holds them in locals until it ends.
 */
#include "features/workspace/presentation/workspace_controller.h"

#include <utility>

namespace kestrune {

QCoro::Task<WorkspaceEntity> WorkspaceController::createWorkspace(QString name)
{
    auto keep = keepAlive();
    std::shared_ptr<WorkspaceRepository> repository = ref().read(workspaceRepositoryProvider);
    WorkspaceEntity workspace = co_await repository->createWorkspace(std::move(name));
    // Reached only when the write did not throw. Setting the id makes the providers that watch it,
    // the selected workspace and its repositories, work out their values again.
    ref().notifier(selectedWorkspaceIdProvider)->set(std::optional<QString>(workspace.id()));
    co_return workspace;
}

QCoro::Task<RepositoryEntity> WorkspaceController::addRepository(QString workspaceId, qint64 githubId, QString name,
                                                                 QString fullName, QString url, QString defaultBranch,
                                                                 JsonMap rawMetadata)
{
    auto keep = keepAlive();
    std::shared_ptr<WorkspaceRepository> repository = ref().read(workspaceRepositoryProvider);
    co_return co_await repository->addRepository(std::move(workspaceId), githubId, std::move(name), std::move(fullName),
                                                 std::move(url), std::move(defaultBranch), std::move(rawMetadata));
}

QCoro::Task<> WorkspaceController::addRepositories(QString workspaceId, QList<RepositoryChoice> chosen,
                                                   std::function<void(qint64 githubId)> added)
{
    auto keep = keepAlive();
    std::shared_ptr<WorkspaceRepository> repository = ref().read(workspaceRepositoryProvider);
    // Lives in the coroutine's frame across each co_await, and is released when the function ends,
    // whether after the last repository or by an exception. Dropping this local would end the hold
    // at once.
    const AppDatabase::WatchHold held = ref().read(databaseProvider)->holdWatches();
    // The list was taken by value and lives in the frame, so the reference stays valid while an
    // add is awaited. workspaceId is copied on each pass because the next one needs it again.
    for (const RepositoryChoice& row : chosen) {
        co_await repository->addRepository(workspaceId, row.githubId, row.name, row.fullName, row.htmlUrl,
                                           row.defaultBranch.value_or(QStringLiteral("main")), JsonMap(row.raw));
        // Calling an empty std::function would throw, so the callback may be left out.
        if (added)
            added(row.githubId);
    }
}

}  // namespace kestrune

namespace kestrune {

const NotifierProvider<WorkspaceController> workspaceControllerProvider{"workspaceControllerProvider"};

}  // namespace kestrune
