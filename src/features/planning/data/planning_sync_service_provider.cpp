// The providers declared in planning_sync_service_provider.h.

#include "features/planning/data/planning_sync_service_provider.h"

namespace kestrune {

// Builds the sync service from what the container holds. Each dependency is taken with ref.watch,
// so a change in one of them rebuilds the service, and newId is left at its default of random
// UUIDs.
const Provider<std::shared_ptr<PlanningSyncService>> planningSyncServiceProvider{
    "planningSyncServiceProvider", [](Ref& ref) {
        auto github = ref.watch(githubClientProvider);
        auto planning = ref.watch(planningDataRepositoryProvider);
        auto activities = ref.watch(issueActivityServiceProvider);
        return std::make_shared<PlanningSyncService>(std::move(github), std::move(planning), std::move(activities),
                                                     ref.watch(databaseProvider));
    }};

}  // namespace kestrune
