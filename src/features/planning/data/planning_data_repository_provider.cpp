// The providers declared in planning_data_repository_provider.h.

#include "features/planning/data/planning_data_repository_provider.h"

namespace kestrune {

// Builds the repository from the watched database alone, leaving the id source at its default, so
// new rows get random UUIDs.
const Provider<std::shared_ptr<PlanningDataRepository>> planningDataRepositoryProvider{
    "planningDataRepositoryProvider",
    [](Ref& ref) { return std::make_shared<PlanningDataRepository>(ref.watch(databaseProvider)); }};

}  // namespace kestrune
