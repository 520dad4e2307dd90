#pragma once
// The one PlanningDataRepository of the container, over the application's database.

#include "core/database/database_provider.h"
#include "features/planning/data/planning_data_repository.h"
#include "platform/providers/providers.h"

#include <memory>

namespace kestrune {

extern const Provider<std::shared_ptr<PlanningDataRepository>> planningDataRepositoryProvider;

}  // namespace kestrune
