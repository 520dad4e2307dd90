#pragma once
// What the workspace sync stored about one repository's commits and contributors, summarised for
// the repository screen: the activity of the last 30 days, each contributor's share and the bus
// factor. One member per repository id, kept for the container's life; they read the database
// only, and follow the repository's sync (the workspace sync invalidates them once it has worked
// on the repository).

#include "core/database/database_provider.h"
#include "features/repository/domain/activity_summary.h"
#include "features/repository/domain/contributor_distribution.h"
#include "features/workspace/presentation/follows_repository_sync.h"
#include "platform/base/clock.h"
#include "platform/providers/providers.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>
#include <vector>

namespace kestrune {

// The repository's newest 100 commits, newest first.
extern const Family<FutureProvider<std::vector<Commit>>> repositoryCommitsProvider;

// The commits (newest first) made after `now` minus 30 days of 24 hours, counted per local day and
// author; the last commit time is the first commit's, whatever its age.
ActivitySummary activitySummaryOf(const std::vector<Commit>& commits, const QDateTime& now);

extern const Family<FutureProvider<ActivitySummary>> repositoryActivitySummaryProvider;

// Most contributions first.
extern const Family<FutureProvider<std::vector<Contributor>>> repositoryContributorsProvider;

// One entry per contributor row, in the rows' order.
QList<ContributorDistribution> contributorDistributionOf(const std::vector<Contributor>& contributors);

extern const Family<FutureProvider<QList<ContributorDistribution>>> contributorDistributionProvider;

// How many of the largest contributors (the list's order) make up at least half of all
// contributions: 0 without contributors, all of them when there are no contributions.
int busFactorOf(const QList<ContributorDistribution>& distribution);

extern const Family<FutureProvider<int>> busFunctionProvider;

}  // namespace kestrune
