#pragma once
// The one IssueActivityService of the container.

#include "core/database/database_provider.h"
#include "core/network/github_client.h"
#include "features/planning/data/issue_activity_service.h"
#include "platform/providers/providers.h"

#include <memory>

namespace kestrune {

// Its commit author cache starts empty and lives as long as the service.
extern const Provider<std::shared_ptr<IssueActivityService>> issueActivityServiceProvider;

}  // namespace kestrune
