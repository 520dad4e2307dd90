#pragma once
// What the workspace setup screen does: create a workspace (which becomes the selected one) and
// add GitHub repositories to it. Reads the repository service at each call.

#include "features/workspace/presentation/repository_choice_list_model.h"
#include "features/workspace/presentation/workspace_providers.h"

#include <QCoroTask>
#include <QList>

#include <functional>
#include <variant>

namespace kestrune {

class WorkspaceController : public Notifier<std::monostate> {
public:
    std::monostate build(Ref&) override { return {}; }

    // Selects the new workspace once it is stored; a failed creation leaves the selection alone.
    QCoro::Task<WorkspaceEntity> createWorkspace(QString name);
    // WorkspaceRepository::addRepository, arguments passed on unchanged.
    QCoro::Task<RepositoryEntity> addRepository(QString workspaceId, qint64 githubId, QString name, QString fullName,
                                                QString url, QString defaultBranch, JsonMap rawMetadata);
    // Adds the chosen repositories in order, one after another ("main" for one without a default
    // branch), telling `added` the GitHub id of each once it is stored; the first failure ends it
    // and what was stored stays. One step: the lists that show the workspace's repositories see
    // them once, after the last, instead of once per repository.
    QCoro::Task<> addRepositories(QString workspaceId, QList<RepositoryChoice> chosen,
                                  std::function<void(qint64 githubId)> added);
};

extern const NotifierProvider<WorkspaceController> workspaceControllerProvider;

}  // namespace kestrune
