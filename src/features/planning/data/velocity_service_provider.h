#pragma once
// The one VelocityService of the container, over the GitHub client and the planning data
// repository.

#include "core/network/github_client.h"
#include "features/planning/data/planning_data_repository_provider.h"
#include "features/planning/data/velocity_service.h"
#include "platform/providers/providers.h"

#include <memory>

namespace kestrune {

extern const Provider<std::shared_ptr<VelocityService>> velocityServiceProvider;

}  // namespace kestrune
