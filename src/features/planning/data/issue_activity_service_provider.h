#pragma once
// The one IssueActivityService of the container, and the contributors of one milestone of the
// selected workspace's planning repository.

#include "core/database/database_provider.h"
#include "core/network/github_client.h"
#include "features/planning/data/issue_activity_service.h"
#include "features/planning/data/selected_planning_repository.h"
#include "platform/providers/providers.h"

#include <memory>

namespace kestrune {

// Its commit author cache starts empty and lives as long as the service.
inline const Provider<std::shared_ptr<IssueActivityService>> issueActivityServiceProvider{
    "issueActivityServiceProvider", [](Ref& ref) {
        auto database = ref.watch(databaseProvider);
        return std::make_shared<IssueActivityService>(std::move(database), ref.watch(githubClientProvider));
    }};

// The contributors over the milestone's Must references, then its Stretch references; an empty
// list for a milestone that is not one of the selected workspace's or that has no references.
inline const Family<FutureProvider<QList<ContributorInfo>>> milestoneContributorsProvider{
    "milestoneContributorsProvider", [](Ref ref, QString milestoneId) -> QCoro::Task<QList<ContributorInfo>> {
        std::shared_ptr<IssueActivityService> service = ref.watch(issueActivityServiceProvider);
        std::shared_ptr<PlanningDataRepository> planning = ref.watch(planningDataRepositoryProvider);
        const std::optional<PlanningRepositoryEntity> repository = co_await selectedPlanningRepository(ref);
        if (!repository)
            co_return QList<ContributorInfo>();
        const std::optional<MilestoneEntity> milestone = co_await planning->getMilestoneById(milestoneId);
        if (!milestone || milestone->planningRepoId() != repository->id() || milestone->issueReferences().isEmpty())
            co_return QList<ContributorInfo>();
        QStringList ids;
        for (const IssueReferenceEntity& reference : milestone->mustHave())
            ids << reference.id();
        for (const IssueReferenceEntity& reference : milestone->stretch())
            ids << reference.id();
        co_return co_await service->getMilestoneContributors(ids);
    }};

}  // namespace kestrune
