// The providers declared in velocity_service_provider.h.

#include "features/planning/data/velocity_service_provider.h"

namespace kestrune {

// Builds the velocity service over the GitHub client and planning data repository that other
// providers supply.
const Provider<std::shared_ptr<VelocityService>> velocityServiceProvider{
    "velocityServiceProvider", [](Ref& ref) {
        auto github = ref.watch(githubClientProvider);
        // With no id source passed, new snapshots get random UUIDs.
        return std::make_shared<VelocityService>(std::move(github), ref.watch(planningDataRepositoryProvider));
    }};

}  // namespace kestrune
