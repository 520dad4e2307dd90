#pragma once
// The one IssueActivityService of the container.

#include "core/database/database_provider.h"
#include "core/network/github_client.h"
#include "features/planning/data/issue_activity_service.h"
#include "platform/providers/providers.h"

#include <memory>

namespace kestrune {

// Its commit author cache starts empty and lives as long as the service.
inline const Provider<std::shared_ptr<IssueActivityService>> issueActivityServiceProvider{
    "issueActivityServiceProvider", [](Ref& ref) {
        auto database = ref.watch(databaseProvider);
        return std::make_shared<IssueActivityService>(std::move(database), ref.watch(githubClientProvider));
    }};

}  // namespace kestrune
