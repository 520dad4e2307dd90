#pragma once
// What the workspace sync stored about one repository's commits and contributors, summarised for
// the repository screen: the activity of the last 30 days, each contributor's share and the bus
// factor. One member per repository id, kept for the container's life; they read the database
// only, and follow the repository's sync (the workspace sync invalidates them once it has worked
// on the repository).

#include "core/database/database_provider.h"
#include "features/repository/domain/activity_summary.h"
#include "features/repository/domain/contributor_distribution.h"
#include "features/sync/presentation/follows_repository_sync.h"
#include "platform/base/clock.h"
#include "platform/providers/providers.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>
#include <vector>

namespace kestrune {

// The repository's newest 100 commits, newest first.
inline const Family<FutureProvider<std::vector<Commit>>> repositoryCommitsProvider{
    "repositoryCommitsProvider", [](Ref ref, QString repositoryId) -> QCoro::Task<std::vector<Commit>> {
        std::shared_ptr<AppDatabase> database = ref.watch(databaseProvider);
        co_return co_await database->getCommitsByRepository(repositoryId);
    },
    followsRepositorySync};

// The commits (newest first) made after `now` minus 30 days of 24 hours, counted per local day and
// author; the last commit time is the first commit's, whatever its age.
ActivitySummary activitySummaryOf(const std::vector<Commit>& commits, const QDateTime& now);

inline const Family<FutureProvider<ActivitySummary>> repositoryActivitySummaryProvider{
    "repositoryActivitySummaryProvider", [](Ref ref, QString repositoryId) -> QCoro::Task<ActivitySummary> {
        const auto commitsOfRepository = repositoryCommitsProvider(repositoryId);
        const std::vector<Commit> commits = co_await ref.watchFuture(commitsOfRepository);
        co_return activitySummaryOf(commits, clock::now());
    },
    followsRepositorySync};

// Most contributions first.
inline const Family<FutureProvider<std::vector<Contributor>>> repositoryContributorsProvider{
    "repositoryContributorsProvider", [](Ref ref, QString repositoryId) -> QCoro::Task<std::vector<Contributor>> {
        std::shared_ptr<AppDatabase> database = ref.watch(databaseProvider);
        co_return co_await database->getContributorsByRepository(repositoryId);
    },
    followsRepositorySync};

// One entry per contributor row, in the rows' order.
QList<ContributorDistribution> contributorDistributionOf(const std::vector<Contributor>& contributors);

inline const Family<FutureProvider<QList<ContributorDistribution>>> contributorDistributionProvider{
    "contributorDistributionProvider",
    [](Ref ref, QString repositoryId) -> QCoro::Task<QList<ContributorDistribution>> {
        const auto contributorsOfRepository = repositoryContributorsProvider(repositoryId);
        const std::vector<Contributor> contributors = co_await ref.watchFuture(contributorsOfRepository);
        co_return contributorDistributionOf(contributors);
    },
    followsRepositorySync};

// How many of the largest contributors (the list's order) make up at least half of all
// contributions: 0 without contributors, all of them when there are no contributions.
int busFactorOf(const QList<ContributorDistribution>& distribution);

inline const Family<FutureProvider<int>> busFunctionProvider{
    "busFunctionProvider", [](Ref ref, QString repositoryId) -> QCoro::Task<int> {
        const auto distributionOfRepository = contributorDistributionProvider(repositoryId);
        const QList<ContributorDistribution> distribution = co_await ref.watchFuture(distributionOfRepository);
        co_return busFactorOf(distribution);
    },
    followsRepositorySync};

}  // namespace kestrune
