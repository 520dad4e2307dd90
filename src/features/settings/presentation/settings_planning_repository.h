#pragma once
// The planning repository of the selected workspace as the settings screen's GitHub card shows it,
// following the database: a planning set-up pushed from the card shows on return.

#include "features/planning/data/planning_data_repository_provider.h"
#include "features/workspace/data/mapped_stream.h"
#include "features/workspace/presentation/workspace_providers.h"
#include "platform/providers/providers.h"

#include <optional>

namespace kestrune {

inline const StreamProvider<std::optional<PlanningRepositoryEntity>> settingsPlanningRepositoryProvider{
    "settingsPlanningRepositoryProvider", [](Ref& ref) {
        const std::optional<QString> workspaceId = ref.watch(selectedWorkspaceIdProvider);
        std::shared_ptr<PlanningDataRepository> planning = ref.watch(planningDataRepositoryProvider);
        if (!workspaceId)
            return singleValueStream(std::optional<PlanningRepositoryEntity>());
        return planning->watchPlanningRepositoryByWorkspace(*workspaceId);
    }};

}  // namespace kestrune
