// The providers declared in issue_activity_service_provider.h.

#include "features/planning/data/issue_activity_service_provider.h"

namespace kestrune {

// No id source is passed, so new activities get the constructor's default random UUIDs; the
// database and the client come from their own providers.
const Provider<std::shared_ptr<IssueActivityService>> issueActivityServiceProvider{
    "issueActivityServiceProvider", [](Ref& ref) {
        auto database = ref.watch(databaseProvider);
        return std::make_shared<IssueActivityService>(std::move(database), ref.watch(githubClientProvider));
    }};

}  // namespace kestrune
