#pragma once
// What the workspace setup screen does: create a workspace (which becomes the selected one) and
// add GitHub repositories to it. Reads the repository service at each call.

#include "features/workspace/presentation/workspace_providers.h"

#include <QCoroTask>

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
};

extern const NotifierProvider<WorkspaceController> workspaceControllerProvider;

}  // namespace kestrune
