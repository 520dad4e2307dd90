// ScoringService over a temporary database: what it reads, what it stores, and reading back.
#include "features/scoring/data/scoring_service.h"
#include "features/scoring/presentation/health_provider.h"

#include "evidence_text.h"
#include "platform/async/task.h"
#include "platform/base/paths.h"
#include "support/fixed_clock.h"
#include "support/temp_data_folder.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace kestrune;
using kestrune::test::evidenceLines;
using kestrune::test::kDayMs;
using kestrune::test::localTime;
using Lines = std::vector<std::string>;

namespace {

// Each test gets a new instance, hence its own folder, clock, database and service. The add
// helpers write rows directly through the database, so a test can set up the service's input, or
// stored scores that no calculation produced.
class ScoringServiceTest : public ::testing::Test {
protected:
    // Only the id, default branch and raw metadata vary. Two repositories added this way share
    // their name, full name and githubId, so the id alone tells them apart.
    void addRepository(const QString& id, const QString& defaultBranch, std::optional<QString> rawMetadata)
    {
        RepositoriesCompanion row{.id = id,
                                  .workspaceId = QString("w1"),
                                  .githubId = qint64(7),
                                  .name = QString("api"),
                                  .fullName = QString("acme/api"),
                                  .url = QString("https://github.com/acme/api"),
                                  .defaultBranch = defaultBranch,
                                  .rawMetadata = std::move(rawMetadata)};
        // Blocks until the insert has finished, so the row is there before the test goes on to
        // score it.
        async::waitFor(database->insertRepository(std::move(row)));
    }

    // Takes the dimension and evidence as plain text, which lets a test store an unknown key or
    // broken JSON and see how reading back treats it.
    void addScoreRow(const QString& repositoryId, const QString& dimension, double score,
                     std::optional<QString> evidence, qint64 calculatedAt)
    {
        RepositoryScoresCompanion row{.repositoryId = repositoryId,
                                      .dimension = dimension,
                                      .score = score,
                                      .evidence = std::move(evidence),
                                      .calculatedAt = calculatedAt};
        async::waitFor(database->upsertRepositoryScore(std::move(row)));
    }

    std::vector<RepositoryScore> storedRows(const QString& repositoryId)
    {
        return async::waitFor(database->getScoresForRepository(repositoryId));
    }

    // Keeps the order in which the summary holds its scores, so comparing this list checks the
    // order as well as the set of dimensions.
    static QList<HealthDimension> dimensionsOf(const RepositoryHealthSummary& summary)
    {
        return summary.scores().keys();
    }

    // Members are built in this order and destroyed in reverse, so the folder and the clock are in
    // place before the database and the service, and outlast them.
    test::TempDataFolder dataFolder;
    // The service is not handed this clock, yet its timestamps must equal clock.now(). The 250 ms
    // matter: a time cut to whole seconds on its way through the database would no longer compare
    // equal.
    test::FixedClock clock{localTime(2024, 3, 15, 12, 0, 0, 250)};
    std::shared_ptr<AppDatabase> database = std::make_shared<AppDatabase>();
    ScoringService service{database};
};

}  // namespace

// Only the repository row exists, so every score here comes from empty input. Missing data is not
// treated alike: no commits gives 0.0, no open pull requests or branches gives a full 1.0, and
// unknown contributors gives 0.3.
TEST_F(ScoringServiceTest, RepositoryWithNothingSyncedScoresAndStoresFourDimensions)
{
    addRepository("r1", "main", std::nullopt);

    const RepositoryHealthSummary summary = async::waitFor(service.calculateHealthScores("r1"));

    EXPECT_EQ(dimensionsOf(summary), (QList<HealthDimension>{HealthDimension::activity, HealthDimension::risk,
                                                             HealthDimension::ownership, HealthDimension::structure}));
    const auto& scores = summary.scores();
    EXPECT_EQ(scores.find(HealthDimension::activity)->score(), 0.0);
    EXPECT_EQ(evidenceLines(*scores.find(HealthDimension::activity)), Lines{"Commits|No commits found|null|negative"});
    EXPECT_EQ(scores.find(HealthDimension::risk)->score(), 1.0);
    EXPECT_EQ(evidenceLines(*scores.find(HealthDimension::risk)),
              (Lines{"Open PRs|0|null|positive", "Stale PRs (>14d)|0|null|positive", "Branches|0|null|positive"}));
    EXPECT_EQ(scores.find(HealthDimension::ownership)->score(), 0.3);
    EXPECT_EQ(evidenceLines(*scores.find(HealthDimension::ownership)), Lines{"Contributors|Unknown|null|neutral"});
    EXPECT_EQ(scores.find(HealthDimension::structure)->score(), 0.6);
    EXPECT_EQ(evidenceLines(*scores.find(HealthDimension::structure)), Lines{"Default branch|main|null|positive"});
    // The weighted sum is 0.0 * 0.35 + 1.0 * 0.30 + 0.3 * 0.25 + 0.6 * 0.10 = 0.30 + 0.075 + 0.06
    // = 0.435. It is compared with a tolerance because adding the products may round differently
    // from the literal.
    EXPECT_DOUBLE_EQ(summary.overallScore(), 0.435);
    EXPECT_EQ(summary.calculatedAt(), clock.now());
    for (const auto& [dimension, score] : scores)
        EXPECT_EQ(score.calculatedAt(), clock.now()) << dimension.key().toStdString();

    // One row per dimension, keyed by the dimension's key, all at the same instant.
    const std::vector<RepositoryScore> rows = storedRows("r1");
    ASSERT_EQ(rows.size(), 4u);
    // QMap sorts by key, so the expected keys are alphabetical whatever order the rows came in. A
    // repeated dimension would collapse into one entry and leave fewer than four keys.
    QMap<QString, RepositoryScore> byKey;
    for (const RepositoryScore& row : rows) {
        EXPECT_EQ(row.calculatedAt, clock.now().toMSecsSinceEpoch());
        byKey.insert(row.dimension, row);
    }
    EXPECT_EQ(byKey.keys(), (QStringList{"activity", "ownership", "risk", "structure"}));
    EXPECT_EQ(byKey["structure"].score, 0.6);
    EXPECT_EQ(byKey["structure"].evidence,
              QString(R"([{"label":"Default branch","value":"main","detail":null,"impact":"positive"}])"));
    EXPECT_EQ(byKey["activity"].evidence,
              QString(R"([{"label":"Commits","value":"No commits found","detail":null,"impact":"negative"}])"));
}

// The r2 rows are picked so that any that leaked in would change an r1 result: one more commit,
// dated today and by a third author, one more stale open pull request, a thirteenth branch and a
// contributor with 500 contributions.
TEST_F(ScoringServiceTest, ReadsOnlyTheRowsOfItsRepository)
{
    addRepository("r1", "develop", QString("{id: 7}"));
    addRepository("r2", "main", std::nullopt);
    const qint64 now = clock.now().toMSecsSinceEpoch();

    std::vector<CommitsCompanion> commits;
    // The commits are 2 to 13 days old, so all 12 fall within the 30 days and the newest gives "2d
    // ago". Even i is Grace and odd i is Ada, which makes two active authors.
    for (int i = 0; i < 12; ++i)
        commits.push_back({.sha = QString("a%1").arg(i),
                           .repositoryId = QString("r1"),
                           .author = QString(i % 2 ? "Ada" : "Grace"),
                           .message = QString("m"),
                           .committedAt = now - (i + 2) * kDayMs});
    commits.push_back({.sha = QString("other"),
                       .repositoryId = QString("r2"),
                       .author = QString("Linus"),
                       .message = QString("m"),
                       .committedAt = now});
    async::waitFor(database->insertCommits(std::move(commits)));

    std::vector<PullRequestsCompanion> prs;
    // Number 7 is closed, which leaves six open. Numbers 1 and 2 were created 20 days ago and
    // count as stale; the rest are one day old. All were updated just now, so staleness must
    // follow from createdAt and not from updatedAt.
    for (qint64 n = 1; n <= 7; ++n)
        prs.push_back({.number = n,
                       .repositoryId = QString("r1"),
                       .title = QString("t"),
                       .state = QString(n == 7 ? "closed" : "open"),
                       .author = QString("ada"),
                       .createdAt = now - (n <= 2 ? 20 : 1) * kDayMs,
                       .updatedAt = now});
    prs.push_back({.number = 99,
                   .repositoryId = QString("r2"),
                   .title = QString("t"),
                   .state = QString("open"),
                   .author = QString("x"),
                   .createdAt = now - 40 * kDayMs,
                   .updatedAt = now});
    async::waitFor(database->insertPullRequests(std::move(prs)));

    std::vector<BranchesCompanion> branches;
    for (int i = 0; i < 12; ++i)
        branches.push_back({.name = QString("b%1").arg(i), .repositoryId = QString("r1")});
    // The same branch name as one in r1: the two must be kept as separate rows, or r1 would not
    // count 12 branches.
    branches.push_back({.name = QString("b0"), .repositoryId = QString("r2")});
    async::waitFor(database->insertBranches(std::move(branches)));

    std::vector<ContributorsCompanion> contributors{
        {.login = QString("ada"), .repositoryId = QString("r1"), .contributions = qint64(30)},
        {.login = QString("grace"), .repositoryId = QString("r1"), .contributions = qint64(50)},
        {.login = QString("linus"), .repositoryId = QString("r1"), .contributions = qint64(20)},
        {.login = QString("solo"), .repositoryId = QString("r2"), .contributions = qint64(500)},
    };
    async::waitFor(database->insertContributors(std::move(contributors)));

    const RepositoryHealthSummary summary = async::waitFor(service.calculateHealthScores("r1"));
    const auto& scores = summary.scores();
    EXPECT_EQ(evidenceLines(*scores.find(HealthDimension::activity)),
              (Lines{"Last commit|2d ago|null|positive", "Commits (30d)|12|null|positive",
                     "Active authors (30d)|2|null|neutral"}));
    EXPECT_EQ(evidenceLines(*scores.find(HealthDimension::risk)),
              (Lines{"Open PRs|6|null|neutral", "Stale PRs (>14d)|2|null|neutral", "Branches|12|null|neutral"}));
    // About 0.7, written as two subtractions in this order because the comparison is exact and
    // another grouping could round differently.
    EXPECT_EQ(scores.find(HealthDimension::risk)->score(), (0.85 - 0.1) - 0.05);
    // Most contributions first: grace (50) and ada (30) reach 80 of 100.
    EXPECT_EQ(evidenceLines(*scores.find(HealthDimension::ownership)),
              (Lines{"Bus factor|2|null|neutral", "Total contributors|3|null|neutral",
                     "Distribution|Moderate|null|neutral"}));
    EXPECT_EQ(evidenceLines(*scores.find(HealthDimension::structure)), Lines{"Repository|Active|null|neutral"});
    EXPECT_EQ(scores.find(HealthDimension::structure)->score(), 0.5);

    // The weights add up to 1. The terms stand in the summary's own order, starting from 0.0,
    // since EXPECT_EQ allows no difference in the last bit; reordering them could break the test
    // without any change in meaning.
    EXPECT_EQ(summary.overallScore(), 0.0 + scores.find(HealthDimension::activity)->score() * 0.35
                                          + scores.find(HealthDimension::risk)->score() * 0.30
                                          + scores.find(HealthDimension::ownership)->score() * 0.25
                                          + scores.find(HealthDimension::structure)->score() * 0.10);
}

TEST_F(ScoringServiceTest, StoredScoresReadBackAsCalculated)
{
    addRepository("r1", "main", QString("{id: 7}"));
    // With no stored rows the answer is nullopt, not a summary without scores, so a caller can
    // tell "not scored yet" from a low score.
    EXPECT_FALSE(async::waitFor(service.getStoredScores("r1")).has_value());

    const RepositoryHealthSummary calculated = async::waitFor(service.calculateHealthScores("r1"));
    const std::optional<RepositoryHealthSummary> stored = async::waitFor(service.getStoredScores("r1"));
    ASSERT_TRUE(stored.has_value());
    ASSERT_EQ(stored->scores().size(), 4);
    for (const auto& [dimension, score] : calculated.scores()) {
        // find gives a null pointer for a missing dimension, hence the assertion before it is
        // used. As the sizes are equal, finding each calculated dimension also shows that nothing
        // extra was stored.
        const DimensionScore* back = stored->scores().find(dimension);
        ASSERT_NE(back, nullptr) << dimension.key().toStdString();
        EXPECT_EQ(back->score(), score.score());
        EXPECT_EQ(evidenceLines(*back), evidenceLines(score));
        EXPECT_EQ(back->calculatedAt(), clock.now());
        // Checked separately because QDateTime equality compares instants: a UTC value for the
        // same moment would pass the line above.
        EXPECT_EQ(back->calculatedAt().timeSpec(), Qt::LocalTime);
    }
    EXPECT_EQ(stored->calculatedAt(), clock.now());
    // The same four scores, though perhaps in another order: the sum may differ in its last bit.
    EXPECT_DOUBLE_EQ(stored->overallScore(), calculated.overallScore());
}

TEST_F(ScoringServiceTest, ScoringAgainReplacesTheFourRows)
{
    addRepository("r1", "main", std::nullopt);
    async::waitFor(service.calculateHealthScores("r1"));

    // Moves the second calculation an hour on, so a row left over from the first one would show by
    // its old calculatedAt.
    clock.advanceSecs(3600);
    const qint64 now = clock.now().toMSecsSinceEpoch();
    async::waitFor(database->insertCommits({{.sha = QString("s1"),
                                             .repositoryId = QString("r1"),
                                             .author = QString("Ada"),
                                             .message = QString("m"),
                                             .committedAt = now}}));
    async::waitFor(service.calculateHealthScores("r1"));

    const std::vector<RepositoryScore> rows = storedRows("r1");
    ASSERT_EQ(rows.size(), 4u);
    for (const RepositoryScore& row : rows) {
        EXPECT_EQ(row.calculatedAt, now);
        if (row.dimension == "activity") {
            // One commit made just now gives 0.4 + 0.12 + 0.08 = 0.6, where the first run had no
            // commits to score. The products are spelled out so that the sum rounds as the
            // calculated one does.
            EXPECT_EQ(row.score, 0.4 * 1.0 + 0.4 * 0.3 + 0.2 * 0.4);
        }
    }
}

TEST_F(ScoringServiceTest, UnreadableEvidenceAndUnknownKeysReadBackLeniently)
{
    // No repository row is added, so reading stored scores must work from the score rows alone.
    // Each row has its own calculatedAt, which shows later whose time the summary takes, and the
    // r2 row must stay out of the result.
    addScoreRow("r1", "risk", 0.85, QString("not json"), 2000);
    addScoreRow("r1", "quality", 0.9, QString(R"([{"label":"x","value":"1","detail":null,"impact":"neutral"}])"), 1000);
    addScoreRow("r1", "ownership", 0.2, std::nullopt, 3000);
    addScoreRow("r2", "activity", 0.1, std::nullopt, 4000);

    const std::optional<RepositoryHealthSummary> summary = async::waitFor(service.getStoredScores("r1"));
    ASSERT_TRUE(summary.has_value());
    EXPECT_EQ(summary->scores().size(), 3);

    // The database gives no order; what is read back follows the rows as they come.
    const std::vector<RepositoryScore> rows = storedRows("r1");
    QList<HealthDimension> expectedOrder;
    for (const RepositoryScore& row : rows)
        expectedOrder << HealthDimension::fromKeyOr(row.dimension, HealthDimension::activity);
    EXPECT_EQ(dimensionsOf(*summary), expectedOrder);
    // The summary takes the time of the first row returned, not the newest: if the risk row comes
    // first it is 2000, although ownership has 3000.
    EXPECT_EQ(summary->calculatedAt(), QDateTime::fromMSecsSinceEpoch(rows.front().calculatedAt));

    const DimensionScore* risk = summary->scores().find(HealthDimension::risk);
    ASSERT_NE(risk, nullptr);
    EXPECT_EQ(risk->score(), 0.85);
    EXPECT_TRUE(risk->evidence().isEmpty());
    EXPECT_EQ(risk->calculatedAt(), QDateTime::fromMSecsSinceEpoch(2000));

    // "quality" names no dimension and is read as activity.
    const DimensionScore* activity = summary->scores().find(HealthDimension::activity);
    ASSERT_NE(activity, nullptr);
    EXPECT_EQ(activity->score(), 0.9);
    EXPECT_EQ(evidenceLines(*activity), Lines{"x|1|null|neutral"});

    EXPECT_TRUE(summary->scores().find(HealthDimension::ownership)->evidence().isEmpty());
    EXPECT_FALSE(summary->scores().contains(HealthDimension::structure));
    // No structure row: the overall score is not scaled up for the missing weight.
    EXPECT_DOUBLE_EQ(summary->overallScore(), 0.85 * 0.30 + 0.9 * 0.35 + 0.2 * 0.25);
}

// Both "activity" and "Activity" are read as the activity dimension, so three rows make two
// scores.
TEST_F(ScoringServiceTest, RowsOfOneDimensionUnderTwoKeysKeepTheFirstPlaceAndTheLastValue)
{
    addScoreRow("r1", "activity", 0.1, std::nullopt, 1000);
    addScoreRow("r1", "Activity", 0.2, std::nullopt, 1000);
    addScoreRow("r1", "risk", 0.3, std::nullopt, 1000);

    const std::vector<RepositoryScore> rows = storedRows("r1");
    QList<HealthDimension> expectedOrder;
    double lastActivity = 0.0;
    // Works out the expected result from the actual row order. For rows activity 0.1, risk 0.3,
    // Activity 0.2, the order is activity, risk and the activity score is 0.2: the first row fixes
    // the place, the last one the value.
    for (const RepositoryScore& row : rows) {
        const HealthDimension d = HealthDimension::fromKeyOr(row.dimension, HealthDimension::activity);
        if (!expectedOrder.contains(d))
            expectedOrder << d;
        if (d == HealthDimension::activity)
            lastActivity = row.score;
    }

    const std::optional<RepositoryHealthSummary> summary = async::waitFor(service.getStoredScores("r1"));
    ASSERT_TRUE(summary.has_value());
    EXPECT_EQ(dimensionsOf(*summary), expectedOrder);
    EXPECT_EQ(summary->scores().find(HealthDimension::activity)->score(), lastActivity);
}

TEST_F(ScoringServiceTest, RepositoryHealthProviderKeepsTheSummaryItFirstLoaded)
{
    addRepository("r1", "main", std::nullopt);
    // Gives the container the fixture's database, so the providers see the repository added above
    // and the scores calculated below.
    ProviderContainer container({databaseProvider.overrideWithValue(database)});

    // This first read finds no scores, and that empty answer is what the provider keeps.
    EXPECT_FALSE(async::waitFor(container.future(repositoryHealthProvider("r1"))).has_value());

    auto scoring = container.read(scoringServiceProvider);
    async::waitFor(scoring->calculateHealthScores("r1"));
    // Not invalidated by scoring: the entry still holds what it first read.
    EXPECT_FALSE(async::waitFor(container.future(repositoryHealthProvider("r1"))).has_value());

    // Drops the kept answer, so the next read goes back to the database. Code that rescores a
    // repository has to do the same before the provider shows the new scores.
    container.invalidate(repositoryHealthProvider("r1"));
    const auto summary = async::waitFor(container.future(repositoryHealthProvider("r1")));
    ASSERT_TRUE(summary.has_value());
    EXPECT_DOUBLE_EQ(summary->overallScore(), 0.435);
}

// Does not use the fixture, which would already have made a database over a usable folder.
TEST(ScoringServiceFailure, ADatabaseThatCannotOpenFailsTheCalculation)
{
    test::TempDataFolder dataFolder;
    // A data "folder" that is a plain file: the database file cannot be made inside it.
    const QString blocked = dataFolder.filePath("not-a-folder");
    QFile file(blocked);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // Must come before the database is created below, so that the database is pointed at the
    // blocked path.
    paths::overrideDataDirectory(blocked);

    // Construction stands outside EXPECT_THROW: the failure is expected only when the tasks are
    // awaited.
    ScoringService service(std::make_shared<AppDatabase>());
    EXPECT_THROW(async::waitFor(service.calculateHealthScores("r1")), std::exception);
    // Reading fails as well rather than giving nullopt, so a database that cannot open is not
    // mistaken for a repository without scores.
    EXPECT_THROW(async::waitFor(service.getStoredScores("r1")), std::exception);
}
