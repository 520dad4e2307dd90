#include "features/workspace/presentation/workspace_controller.h"

#include <utility>

namespace kestrune {

QCoro::Task<WorkspaceEntity> WorkspaceController::createWorkspace(QString name)
{
    auto keep = keepAlive();
    std::shared_ptr<WorkspaceRepository> repository = ref().read(workspaceRepositoryProvider);
    WorkspaceEntity workspace = co_await repository->createWorkspace(std::move(name));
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

}  // namespace kestrune

namespace kestrune {

const NotifierProvider<WorkspaceController> workspaceControllerProvider{"workspaceControllerProvider"};

}  // namespace kestrune
