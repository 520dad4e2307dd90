// A repository's commit activity of the last 30 days, its contributors' shares and its bus factor,
// from the rows the workspace sync stored.
#include "features/repository/presentation/repository_activity_providers.h"
#include "platform/async/task.h"
#include "support/fixed_clock.h"
#include "support/temp_documents.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace kestrune;
using namespace kestrune::test;

namespace {

// Builds a commit in "r1" with the time stored as milliseconds since the epoch. The message is the
// same in every row, so tests tell commits apart by sha, author and time.
Commit commitAt(const char* sha, const char* author, const QDateTime& at)
{
    return Commit{.sha = sha, .repositoryId = "r1", .author = author, .message = "m", .committedAt = at.toMSecsSinceEpoch()};
}

// Turns each number into one contributor of "r1", in the order given. The counter is raised before
// use, so {60, 30, 10} gives u1, u2 and u3; an empty list gives no rows.
std::vector<Contributor> contributorsWith(std::initializer_list<qint64> contributions)
{
    std::vector<Contributor> rows;
    int i = 0;
    for (qint64 c : contributions)
        rows.push_back(Contributor{.login = QStringLiteral("u%1").arg(++i), .repositoryId = "r1", .contributions = c});
    return rows;
}

TEST(RepositoryActivity, CountsTheCommitsOfTheLast30DaysPerLocalDay)
{
    const QDateTime now = localTime(2024, 4, 10, 12);
    const QDateTime newest = localTime(2024, 4, 10, 9);
    // The 30 days before noon on 10 April reach back to 11 March. c1, c2 and c3 lie inside; c4
    // sits on the boundary and c5, from 1 March, is older, so "eve" and "old" must not count as
    // authors.
    const std::vector<Commit> commits{
        commitAt("c1", "ada", newest),
        commitAt("c2", "bob", localTime(2024, 4, 10, 0, 30)),
        commitAt("c3", "ada", localTime(2024, 3, 31, 23, 30)),  // across the clock change, still the 31st
        commitAt("c4", "eve", now.addMSecs(-30 * kDayMs)),       // exactly at the cutoff: out
        commitAt("c5", "old", localTime(2024, 3, 1)),
    };

    const ActivitySummary summary = summarizeCommitActivity(commits, now);

    EXPECT_EQ(summary.commitCount(), 3);
    EXPECT_EQ(summary.authorCount(), 2);
    EXPECT_EQ(summary.activeDays(), 2);
    EXPECT_EQ(summary.lastCommitAt(), std::optional<QDateTime>(newest));
    // Stops the test on a wrong size, before the lookups below dereference what they find.
    ASSERT_EQ(summary.commitsByDay().size(), 2);
    // Days are keyed by their local midnight, so c1 at 09:00 and c2 at 00:30 fall under the same
    // key.
    EXPECT_EQ(*summary.commitsByDay().find(localTime(2024, 4, 10)), 2);
    EXPECT_EQ(*summary.commitsByDay().find(localTime(2024, 3, 31)), 1);

    // The last commit is taken from all the commits given, not just the recent ones: the count is
    // 0, yet 1 March is still reported.
    const ActivitySummary stale = summarizeCommitActivity({commitAt("c5", "old", localTime(2024, 3, 1))}, now);
    EXPECT_EQ(stale.commitCount(), 0);
    EXPECT_TRUE(stale.commitsByDay().isEmpty());
    EXPECT_EQ(stale.lastCommitAt(), std::optional<QDateTime>(localTime(2024, 3, 1)));
    const ActivitySummary none = summarizeCommitActivity({}, now);
    EXPECT_EQ(none.lastCommitAt(), std::nullopt);
    EXPECT_EQ(none.activeDays(), 0);
}

TEST(RepositoryActivity, SharesAndBusFactor)
{
    struct Case {
        std::initializer_list<qint64> contributions;
        std::vector<double> percentages;
        int busFactor;
    };
    // The bus factor is how many contributors, largest first, it takes to reach half of the
    // contributions. 40 falls short and 40 + 40 reaches it, giving 2; exactly 50 is enough, giving
    // 1. With only zeros the shares are 0 and half is never reached, so all 3 count; without
    // contributors it is 0.
    const Case cases[] = {
        {{60, 30, 10}, {60.0, 30.0, 10.0}, 1},
        {{40, 40, 20}, {40.0, 40.0, 20.0}, 2},
        {{50, 30, 20}, {50.0, 30.0, 20.0}, 1},
        {{0, 0, 0}, {0.0, 0.0, 0.0}, 3},
        {{}, {}, 0},
    };
    for (const Case& c : cases) {
        const QList<ContributorDistribution> distribution = contributorDistributionOf(contributorsWith(c.contributions));
        std::vector<double> percentages;
        for (const ContributorDistribution& entry : distribution)
            percentages.push_back(entry.percentage());
        // Compares length and order as well as the values, without a tolerance.
        EXPECT_EQ(percentages, c.percentages);
        EXPECT_EQ(busFactorOf(distribution), c.busFactor);
    }
}

TEST(RepositoryActivity, TheProvidersReadTheStoredRows)
{
    TempDocuments documents;
    // Holds the time at 10 April, so the commit of 9 April stays within the 30 days whenever the
    // test runs.
    FixedClock clock(localTime(2024, 4, 10, 12));
    auto database = std::make_shared<AppDatabase>();
    std::vector<CommitsCompanion> commits{CommitsCompanion{.sha = QString("c1"), .repositoryId = QString("r1"),
                                                           .author = QString("ada"), .message = QString("m"),
                                                           .committedAt = localTime(2024, 4, 9).toMSecsSinceEpoch()}};
    // Waits for the insert to finish, so the rows are stored before a provider reads them.
    async::waitFor(database->insertCommits(std::move(commits)));
    std::vector<ContributorsCompanion> contributors{
        ContributorsCompanion{.login = QString("ada"), .repositoryId = QString("r1"), .contributions = qint64(3)},
        ContributorsCompanion{.login = QString("bob"), .repositoryId = QString("r1"), .contributions = qint64(1)}};
    async::waitFor(database->insertContributors(std::move(contributors)));
    // The providers get this database in place of their own.
    ProviderContainer container({databaseProvider.overrideWithValue(database)});

    const ActivitySummary summary = async::waitFor(container.future(repositoryActivitySummaryProvider("r1")));
    EXPECT_EQ(summary.commitCount(), 1);
    const QList<ContributorDistribution> shares = async::waitFor(container.future(contributorDistributionProvider("r1")));
    ASSERT_EQ(shares.size(), 2);
    EXPECT_EQ(shares[0].login(), "ada");
    // 3 of 4 contributions are 75%, which alone passes half, hence the bus factor of 1 below.
    EXPECT_EQ(shares[0].percentage(), 75.0);
    EXPECT_EQ(async::waitFor(container.future(busFunctionProvider("r1"))), 1);
    // A repository without rows gives 0 rather than an error.
    EXPECT_EQ(async::waitFor(container.future(busFunctionProvider("none"))), 0);
}

}  // namespace
