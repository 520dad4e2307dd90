// The providers declared in milestone_contributors_provider.h.

#include "features/planning/presentation/milestone_contributors_provider.h"

namespace kestrune {

// Watches the service and the milestone before its first co_await, then asks the service for all
// references in one call. A change to the milestone starts it again.
const Family<FutureProvider<QList<ContributorInfo>>> milestoneContributorsProvider{
    "milestoneContributorsProvider", [](Ref ref, QString milestoneId) -> QCoro::Task<QList<ContributorInfo>> {
        std::shared_ptr<IssueActivityService> service = ref.watch(issueActivityServiceProvider);
        // The outer optional is empty before any value has arrived, the inner one when no
        // milestone has this id; both become nullopt here.
        const std::optional<MilestoneEntity> milestone =
            ref.watch(milestoneByIdProvider(milestoneId)).valueOrPrevious().value_or(std::nullopt);
        if (!milestone || milestone->issueReferences().isEmpty())
            co_return QList<ContributorInfo>();
        // Ids are appended without a duplicate check, so one listed in both sections is passed
        // twice.
        QStringList ids;
        for (const IssueReferenceEntity& reference : milestone->mustHave())
            ids << reference.id();
        for (const IssueReferenceEntity& reference : milestone->stretch())
            ids << reference.id();
        co_return co_await service->getMilestoneContributors(ids);
    }};

}  // namespace kestrune
