#pragma once
// The one PlanningSyncService of the container, over the GitHub client, the planning data
// repository, the issue activity service and the database; it makes its own parser.

#include "core/database/database_provider.h"
#include "core/network/github_client.h"
#include "features/planning/data/issue_activity_service_provider.h"
#include "features/planning/data/planning_data_repository_provider.h"
#include "features/planning/data/planning_sync_service.h"
#include "platform/providers/providers.h"

#include <memory>

namespace kestrune {

extern const Provider<std::shared_ptr<PlanningSyncService>> planningSyncServiceProvider;

}  // namespace kestrune
