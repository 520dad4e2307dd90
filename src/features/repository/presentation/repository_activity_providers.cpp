/*
 * Turns stored commits and contributors into the figures of the repository screen. Two providers
 * read the database; the summary and the distribution are computed from those, and the bus factor
 * from the distribution, so data runs in one direction along two chains. The calculations are free
 * functions without a container or clock of their own. Both chains depend on row order: the last
 * commit time is taken from the first commit, and the bus factor counts contributors from the
 * front of the list.
 */
#include "features/repository/presentation/repository_activity_providers.h"

#include <QSet>
#include <QTime>

#include <limits>

namespace kestrune {

namespace {

// 30 days come to 2,592,000,000 ms, more than a 32-bit int holds, hence the LL on the first
// factor.
constexpr qint64 kActivityWindowMs = 30LL * 86'400'000;

// Stored counts come from outside; a sum of absurd ones must not overflow.
qint64 saturatingAdd(qint64 a, qint64 b)
{
    qint64 sum = 0;
    // An addition can only overflow when both operands have the same sign, so the sign of b alone
    // tells which end of the range to return.
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return sum;
}

}  // namespace

ActivitySummary activitySummaryOf(const std::vector<Commit>& commits, const QDateTime& now)
{
    if (commits.empty()) {
        return ActivitySummary({.commitCount = 0,
                                .authorCount = 0,
                                .commitsByDay = OrderedMap<QDateTime, int>(),
                                .lastCommitAt = std::nullopt,
                                .activeDays = 0});
    }
    // The window is a fixed span counted back from `now`, so its start usually falls in the middle
    // of a local day and the oldest day may be counted in part.
    const qint64 cutoff = now.toMSecsSinceEpoch() - kActivityWindowMs;
    int commitCount = 0;
    QSet<QString> authors;
    OrderedMap<QDateTime, int> commitsByDay;
    for (const Commit& commit : commits) {
        // A commit exactly on the cutoff is left out. Older commits are skipped rather than ending
        // the loop, so the count does not depend on the order of the list.
        if (commit.committedAt <= cutoff)
            continue;
        ++commitCount;
        authors.insert(commit.author);
        // The key is 00:00 local time of the commit's day, so commits at 09:10 and 23:50 share one
        // entry. commitsOn looks days up by this same instant, so the two must change together.
        const QDateTime day(QDateTime::fromMSecsSinceEpoch(commit.committedAt).date(), QTime(0, 0), Qt::LocalTime);
        const int* counted = commitsByDay.find(day);
        // The day's first commit stores 1 and each later one stores the old count plus one, which
        // relies on insert replacing the value of a key that is already there.
        commitsByDay.insert(day, counted ? *counted + 1 : 1);
    }
    // Taken before the map is moved into the summary below; afterwards its size could no longer be
    // relied on.
    const auto activeDays = static_cast<int>(commitsByDay.size());
    return ActivitySummary({.commitCount = commitCount,
                            .authorCount = static_cast<int>(authors.size()),
                            .commitsByDay = std::move(commitsByDay),
                            .lastCommitAt = QDateTime::fromMSecsSinceEpoch(commits.front().committedAt),
                            .activeDays = activeDays});
}

QList<ContributorDistribution> contributorDistributionOf(const std::vector<Contributor>& contributors)
{
    double total = 0.0;
    for (const Contributor& contributor : contributors)
        total += static_cast<double>(contributor.contributions);
    QList<ContributorDistribution> distribution;
    distribution.reserve(static_cast<qsizetype>(contributors.size()));
    for (const Contributor& contributor : contributors) {
        // Contributions of 3 and 1 give a total of 4 and shares of 75 and 25. A total below 1
        // gives every row 0 instead of dividing by zero.
        const double percentage = total < 1.0 ? 0.0 : static_cast<double>(contributor.contributions) / total * 100.0;
        distribution.append(ContributorDistribution(
            {.login = contributor.login, .contributions = contributor.contributions, .percentage = percentage}));
    }
    return distribution;
}

int busFactorOf(const QList<ContributorDistribution>& distribution)
{
    if (distribution.isEmpty())
        return 0;
    qint64 total = 0;
    for (const ContributorDistribution& entry : distribution)
        total = saturatingAdd(total, entry.contributions());
    // With nothing contributed no one stands out, so the whole list counts: three contributors
    // with 0 each give 3.
    if (total < 1)
        return static_cast<int>(distribution.size());
    // "Half of the total" compared on the whole counts: summed percentages round, and six equal
    // contributors would add up to just below 50 after three of them.
    qint64 taken = 0;
    int count = 0;
    for (const ContributorDistribution& entry : distribution) {
        taken = saturatingAdd(taken, entry.contributions());
        ++count;
        // Comparing with the remainder avoids doubling `taken`, which could overflow; with total
        // at least 1 and taken not negative, the subtraction cannot overflow either. Counts 4, 3,
        // 3 have a total of 10: after the first, 4 is less than 6; after the second, 7 is at least
        // 3, so the result is 2. Exactly half is enough: 5, 3, 2 gives 1.
        if (taken >= 0 && taken >= total - taken)
            return count;
    }
    return count;
}

}  // namespace kestrune

namespace kestrune {

const Family<FutureProvider<std::vector<Commit>>> repositoryCommitsProvider{
    "repositoryCommitsProvider",
    [](Ref ref, QString repositoryId) -> QCoro::Task<std::vector<Commit>> {
        std::shared_ptr<AppDatabase> database = ref.watch(databaseProvider);
        co_return co_await database->getCommitsByRepository(repositoryId);
    },
    followsRepositorySync};

// Built on the commits provider instead of its own query, so the summary follows whatever that
// provider loads. The 30 days end at the clock's time when this body runs and do not move until it
// runs again.
const Family<FutureProvider<ActivitySummary>> repositoryActivitySummaryProvider{
    "repositoryActivitySummaryProvider",
    [](Ref ref, QString repositoryId) -> QCoro::Task<ActivitySummary> {
        const auto commitsOfRepository = repositoryCommitsProvider(repositoryId);
        const std::vector<Commit> commits = co_await ref.watchFuture(commitsOfRepository);
        co_return activitySummaryOf(commits, clock::now());
    },
    followsRepositorySync};

const Family<FutureProvider<std::vector<Contributor>>> repositoryContributorsProvider{
    "repositoryContributorsProvider",
    [](Ref ref, QString repositoryId) -> QCoro::Task<std::vector<Contributor>> {
        std::shared_ptr<AppDatabase> database = ref.watch(databaseProvider);
        co_return co_await database->getContributorsByRepository(repositoryId);
    },
    followsRepositorySync};

// Keeps the order of the contributor rows, which busFactorOf needs further down the chain.
const Family<FutureProvider<QList<ContributorDistribution>>> contributorDistributionProvider{
    "contributorDistributionProvider",
    [](Ref ref, QString repositoryId) -> QCoro::Task<QList<ContributorDistribution>> {
        const auto contributorsOfRepository = repositoryContributorsProvider(repositoryId);
        const std::vector<Contributor> contributors = co_await ref.watchFuture(contributorsOfRepository);
        co_return contributorDistributionOf(contributors);
    },
    followsRepositorySync};

// Last step of the contributor chain: it works on the whole counts carried by the distribution
// entries, not on their percentages.
const Family<FutureProvider<int>> busFunctionProvider{"busFunctionProvider",
                                                      [](Ref ref, QString repositoryId) -> QCoro::Task<int> {
                                                          const auto distributionOfRepository =
                                                              contributorDistributionProvider(repositoryId);
                                                          const QList<ContributorDistribution> distribution =
                                                              co_await ref.watchFuture(distributionOfRepository);
                                                          co_return busFactorOf(distribution);
                                                      },
                                                      followsRepositorySync};

}  // namespace kestrune
