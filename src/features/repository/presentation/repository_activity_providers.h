#pragma once
// A repository's stored commits and contributors for its detail screen: the commit activity of the
// last 30 days, each contributor's share and the bus factor. Database only; one member per
// repository id, kept until the workspace sync invalidates it after working on that repository.

#include "core/database/database.h"
#include "core/database/database_provider.h"
#include "features/repository/domain/repository_activity.h"
#include "platform/base/clock.h"
#include "platform/providers/providers.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <vector>

namespace kestrune {

// The summary of the commits (newest first) as of `now`: those after now less 30 × 24 hours.
ActivitySummary summarizeCommitActivity(const std::vector<Commit>& commits, const QDateTime& now);
// One entry per contributor row, in the rows' order.
QList<ContributorDistribution> contributorDistributionOf(const std::vector<Contributor>& contributors);
// How many contributors, most contributions first, make up at least half of all contributions;
// every contributor when none contributed; 0 without contributors.
int busFactorOf(const QList<ContributorDistribution>& distribution);

// The newest 100 commits, newest first.
inline const Family<FutureProvider<std::vector<Commit>>> repositoryCommitsProvider{
    "repositoryCommitsProvider", [](Ref ref, QString repositoryId) -> QCoro::Task<std::vector<Commit>> {
        std::shared_ptr<AppDatabase> database = ref.watch(databaseProvider);
        co_return co_await database->getCommitsByRepository(repositoryId);
    }};

inline const Family<FutureProvider<ActivitySummary>> repositoryActivitySummaryProvider{
    "repositoryActivitySummaryProvider", [](Ref ref, QString repositoryId) -> QCoro::Task<ActivitySummary> {
        const std::vector<Commit> commits = co_await ref.watchFuture(repositoryCommitsProvider(repositoryId));
        co_return summarizeCommitActivity(commits, clock::now());
    }};

// Most contributions first.
inline const Family<FutureProvider<std::vector<Contributor>>> repositoryContributorsProvider{
    "repositoryContributorsProvider", [](Ref ref, QString repositoryId) -> QCoro::Task<std::vector<Contributor>> {
        std::shared_ptr<AppDatabase> database = ref.watch(databaseProvider);
        co_return co_await database->getContributorsByRepository(repositoryId);
    }};

inline const Family<FutureProvider<QList<ContributorDistribution>>> contributorDistributionProvider{
    "contributorDistributionProvider",
    [](Ref ref, QString repositoryId) -> QCoro::Task<QList<ContributorDistribution>> {
        const std::vector<Contributor> contributors =
            co_await ref.watchFuture(repositoryContributorsProvider(repositoryId));
        co_return contributorDistributionOf(contributors);
    }};

inline const Family<FutureProvider<int>> busFunctionProvider{
    "busFunctionProvider", [](Ref ref, QString repositoryId) -> QCoro::Task<int> {
        const QList<ContributorDistribution> distribution =
            co_await ref.watchFuture(contributorDistributionProvider(repositoryId));
        co_return busFactorOf(distribution);
    }};

}  // namespace kestrune
