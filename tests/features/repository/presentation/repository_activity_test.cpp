// The repository activity providers over stored commits and contributors on a temporary file: the
// 30-day activity summary at its cut-off, the contributors' shares and the bus factor.
#include "features/repository/presentation/repository_activity_providers.h"

#include "platform/async/task.h"
#include "support/fixed_clock.h"
#include "support/temp_data_folder.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

using namespace kestrune;
using namespace kestrune::test;

namespace {

// Fixture that writes commits and contributors into a database and reads the results back through
// the repository providers. The container overrides databaseProvider with the same AppDatabase
// object the store helpers write to, so a test stores its rows first and then asks for a
// provider's future. Time stands still at now, from which the expected windows and days are worked
// out. Members are built in the order declared and destroyed in reverse, so now must stay above
// clock, dataFolder above database, and database above container.
class RepositoryActivityTest : public ::testing::Test {
protected:
    // Commits of one repository, each at its time, by its author.
    void storeCommits(const QString& repositoryId, const QList<std::pair<QDateTime, QString>>& commits)
    {
        std::vector<CommitsCompanion> rows;
        for (const auto& [at, author] : commits) {
            // The row count is read before the push, so r1 gets sha-r1-0, sha-r1-1 and so on. With
            // the repository id in it, the sha also differs between repositories stored in one
            // test.
            rows.push_back(CommitsCompanion{.sha = QStringLiteral("sha-%1-%2").arg(repositoryId).arg(rows.size()),
                                            .repositoryId = repositoryId,
                                            .author = author,
                                            .message = "Change",
                                            .committedAt = at.toMSecsSinceEpoch()});
        }
        // Waits for the insert, so the rows are there before a summary is asked for.
        async::waitFor(database->insertCommits(std::move(rows)));
    }

    // Logins run from dev0 in the order of the counts. BusFactorAndShares compares the shares by
    // index, so its cases list contributions from largest to smallest.
    void storeContributors(const QString& repositoryId, const QList<qint64>& contributions)
    {
        std::vector<ContributorsCompanion> rows;
        for (qint64 count : contributions) {
            rows.push_back(ContributorsCompanion{.login = QStringLiteral("dev%1").arg(rows.size()),
                                                 .repositoryId = repositoryId,
                                                 .contributions = count});
        }
        async::waitFor(database->insertContributors(std::move(rows)));
    }

    ActivitySummary summaryOf(const QString& repositoryId)
    {
        return async::waitFor(container.future(repositoryActivitySummaryProvider(repositoryId)));
    }

    // Just after a daylight-saving change in the test zone (Europe/Berlin, 31 March 2024), so 30 days
    // of 24 hours back end an hour earlier on the wall clock than 30 calendar days would.
    const QDateTime now = localTime(2024, 4, 10, 12, 0);
    FixedClock clock{now};
    TempDataFolder dataFolder;
    std::shared_ptr<AppDatabase> database = std::make_shared<AppDatabase>();
    ProviderContainer container{{databaseProvider.overrideWithValue(database)}};
};

TEST_F(RepositoryActivityTest, CountsTheCommitsOfTheLast30DaysByLocalDay)
{
    // 11:50 on 10 April. It is stored third of four, so neither the first nor the last row stored
    // gives the right last commit time.
    const QDateTime newest = now.addSecs(-600);
    storeCommits("r1", {{now.addMSecs(-31 * kDayMs), "carol"},
                        {localTime(2024, 4, 10, 0, 30), "alice"},
                        {newest, "bob"},
                        {localTime(2024, 4, 9, 23, 30), "alice"}});

    const ActivitySummary summary = summaryOf("r1");

    EXPECT_EQ(summary.commitCount(), 3);
    // alice has two commits in the window and counts once; carol's only commit is 31 days old and
    // adds no author.
    EXPECT_EQ(summary.authorCount(), 2);
    // Keys are local midnights. 00:30 on 10 April in Berlin is 22:30 UTC on the 9th, so grouping
    // by UTC day would swap the two counts.
    EXPECT_EQ(summary.commitsByDay(),
              (OrderedMap<QDateTime, int>{{localTime(2024, 4, 10), 2}, {localTime(2024, 4, 9), 1}}));
    EXPECT_EQ(summary.activeDays(), 2);
    EXPECT_EQ(summary.lastCommitAt(), newest);
}

TEST_F(RepositoryActivityTest, TheCutOffIs30TimesTwentyFourHoursBack)
{
    // 30 times 24 hours is 2,592,000,000 ms, more than a 32-bit int holds, so kDayMs has to be of
    // a 64-bit type.
    const QDateTime cutoff = now.addMSecs(-30 * kDayMs);
    // Noon on 10 April is 10:00 UTC, and 10:00 UTC on 11 March is 11:00 in Berlin, still on winter
    // time. In another zone the cases below would mean something else, so the test stops here.
    ASSERT_EQ(cutoff, localTime(2024, 3, 11, 11, 0));
    const struct {
        const char* name;
        QDateTime at;
        int counted;
    } cases[] = {
        {"31 days ago", now.addMSecs(-31 * kDayMs), 0},
        {"exactly at the cut-off", cutoff, 0},
        {"just after the cut-off", cutoff.addMSecs(1), 1},
        // 30 calendar days back would end at noon and leave this one out.
        {"30 days ago on the wall clock, before noon", localTime(2024, 3, 11, 11, 30), 1},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own repository, so commits of earlier cases can't add to its count.
        const QString repositoryId = QStringLiteral("r%1").arg(++index);
        storeCommits(repositoryId, {{c.at, "alice"}});

        const ActivitySummary summary = summaryOf(repositoryId);

        // The window is open at its old end: a commit exactly at the cut-off is out, one a
        // millisecond later is in. With one commit per repository, the same number serves for
        // commits and active days.
        EXPECT_EQ(summary.commitCount(), c.counted);
        EXPECT_EQ(summary.activeDays(), c.counted);
        // The last commit time ignores the window, so it is set even where nothing is counted.
        EXPECT_EQ(summary.lastCommitAt(), c.at);
    }
}

TEST_F(RepositoryActivityTest, OnlyOldCommitsKeepTheLastCommitTime)
{
    const QDateTime newest = now.addMSecs(-40 * kDayMs);
    storeCommits("r1", {{now.addMSecs(-90 * kDayMs), "alice"}, {newest, "bob"}});

    const ActivitySummary old = summaryOf("r1");
    // No row was ever stored for this id; the summary is still a value and not an error.
    const ActivitySummary none = summaryOf("r-empty");

    EXPECT_EQ(old, ActivitySummary({.commitCount = 0,
                                    .authorCount = 0,
                                    .commitsByDay = OrderedMap<QDateTime, int>(),
                                    .lastCommitAt = newest,
                                    .activeDays = 0}));
    // The two summaries differ only in the last commit time, so copyWith has to take nullopt as a
    // new value and not as "keep the old one".
    EXPECT_EQ(none, old.copyWith({.lastCommitAt = std::nullopt}));
}

TEST_F(RepositoryActivityTest, BusFactorAndShares)
{
    // The bus factor is how many of the largest contributors it takes to reach half of all
    // contributions. For 40, 40, 20 the first has 40 of 100, too few, and the first two have 80,
    // so it is 2.
    const struct {
        QList<qint64> contributions;
        QList<double> percentages;
        int busFactor;
    } cases[] = {
        {{60, 30, 10}, {60.0, 30.0, 10.0}, 1},
        {{40, 40, 20}, {40.0, 40.0, 20.0}, 2},
        // Exactly half is enough.
        {{50, 30, 20}, {50.0, 30.0, 20.0}, 1},
        // No contributions at all: every share is 0, and the bus factor is everyone.
        {{0, 0, 0}, {0.0, 0.0, 0.0}, 3},
        // Three of six equal shares are exactly half, though the rounded percentages sum to less.
        {{1, 1, 1, 1, 1, 1}, {100.0 / 6, 100.0 / 6, 100.0 / 6, 100.0 / 6, 100.0 / 6, 100.0 / 6}, 3},
        {{}, {}, 0},
    };
    int index = 0;
    for (const auto& c : cases) {
        const QString repositoryId = QStringLiteral("r%1").arg(++index);
        SCOPED_TRACE(repositoryId.toStdString());
        storeContributors(repositoryId, c.contributions);

        const QList<ContributorDistribution> distribution =
            async::waitFor(container.future(contributorDistributionProvider(repositoryId)));
        const int busFactor = async::waitFor(container.future(busFunctionProvider(repositoryId)));

        // The loop indexes the expected lists by the actual size, so a different length has to end
        // the test before it reads past them.
        ASSERT_EQ(distribution.size(), c.percentages.size());
        for (qsizetype i = 0; i < distribution.size(); ++i) {
            EXPECT_EQ(distribution[i].contributions(), c.contributions[i]);
            EXPECT_NEAR(distribution[i].percentage(), c.percentages[i], 1e-9);
        }
        EXPECT_EQ(busFactor, c.busFactor);
    }
}

TEST_F(RepositoryActivityTest, AFailedQueryFailsEveryProviderBuiltOnIt)
{
    ProviderContainer failing{
        {repositoryContributorsProvider.overrideWith([](Ref, QString) -> QCoro::Task<std::vector<Contributor>> {
            throw std::runtime_error("no such table: contributors");
            // Never reached, but the co_return makes the lambda a coroutine. Without it the
            // exception would leave the call itself instead of being carried by the task.
            co_return std::vector<Contributor>();
        })}};

    EXPECT_THROW(async::waitFor(failing.future(contributorDistributionProvider("r1"))), std::runtime_error);
    EXPECT_THROW(async::waitFor(failing.future(busFunctionProvider("r1"))), std::runtime_error);
    // Reading without waiting shows the error kept as the provider's state, which is what a screen
    // would see.
    EXPECT_TRUE(failing.read(busFunctionProvider("r1")).hasError());
}

}  // namespace
