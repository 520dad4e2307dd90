#pragma once
// The planning repository of the selected workspace, for the planning providers that rest on it:
// the provider that calls it is rebuilt when the selection changes.

#include "features/planning/data/planning_data_repository_provider.h"
#include "features/workspace/presentation/workspace_providers.h"
#include "platform/providers/providers.h"

#include <QCoroTask>

#include <memory>
#include <optional>

namespace kestrune {

// Nothing without a selected workspace or without a planning repository of it; the read's failure
// (two planning repositories for the workspace) is passed on.
inline QCoro::Task<std::optional<PlanningRepositoryEntity>> selectedPlanningRepository(Ref ref)
{
    // Both watched before the first suspension.
    const std::optional<QString> workspaceId = ref.watch(selectedWorkspaceIdProvider);
    std::shared_ptr<PlanningDataRepository> planning = ref.watch(planningDataRepositoryProvider);
    if (!workspaceId)
        co_return std::nullopt;
    co_return co_await planning->getPlanningRepositoryByWorkspace(*workspaceId);
}

}  // namespace kestrune
