#pragma once
// The contributors of one milestone of the selected workspace, from the milestone as the planning
// providers hold it.

#include "features/planning/data/issue_activity_service_provider.h"
#include "features/planning/presentation/planning_providers.h"
#include "platform/providers/providers.h"

#include <QStringList>

#include <memory>

namespace kestrune {

// The contributors over the milestone's Must references, then its Stretch references; an empty
// list while the milestone is not known (also while the milestones load) or has no references.
inline const Family<FutureProvider<QList<ContributorInfo>>> milestoneContributorsProvider{
    "milestoneContributorsProvider", [](Ref ref, QString milestoneId) -> QCoro::Task<QList<ContributorInfo>> {
        std::shared_ptr<IssueActivityService> service = ref.watch(issueActivityServiceProvider);
        const std::optional<MilestoneEntity> milestone =
            ref.watch(milestoneByIdProvider(milestoneId)).valueOrPrevious().value_or(std::nullopt);
        if (!milestone || milestone->issueReferences().isEmpty())
            co_return QList<ContributorInfo>();
        QStringList ids;
        for (const IssueReferenceEntity& reference : milestone->mustHave())
            ids << reference.id();
        for (const IssueReferenceEntity& reference : milestone->stretch())
            ids << reference.id();
        co_return co_await service->getMilestoneContributors(ids);
    }};

}  // namespace kestrune
