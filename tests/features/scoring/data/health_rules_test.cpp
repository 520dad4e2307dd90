// The four health dimensions and the overall score, computed from rows as the sync stores them.
#include "features/scoring/data/health_rules.h"

#include "evidence_text.h"
#include "support/fixed_clock.h"

#include <gtest/gtest.h>

using namespace kestrune;
using kestrune::test::evidenceLines;
using kestrune::test::kDayMs;
using kestrune::test::localTime;
using Lines = std::vector<std::string>;

namespace {

// Functions, not globals: the test main pins the time zone after static initialisation.
QDateTime now()
{
    // Noon leaves room on both sides of the day, and each age below counts back from this one
    // instant.
    return localTime(2024, 3, 15, 12, 0, 0);
}

// Rows store times in milliseconds, so ages can be set one millisecond either side of a limit.
qint64 nowMs()
{
    return now().toMSecsSinceEpoch();
}

// Builds a commit of the given age; a negative age dates it after now. Without a sha it takes the
// next number of a counter that runs on through the whole test process, so the generated values
// are distinct but depend on which tests ran before.
Commit commitAged(qint64 ageMs, const QString& author = "Ada", const QString& sha = {})
{
    static int serial = 0;
    return Commit{.sha = sha.isEmpty() ? QString("sha-%1").arg(++serial) : sha,
                  .repositoryId = "r1",
                  .author = author,
                  .message = "change",
                  .committedAt = nowMs() - ageMs};
}

// Creation and update get the same age, so these rows do not show which of the two times the stale
// rule reads. The state is passed through as written, which lets a test try other spellings.
PullRequest pullRequest(qint64 number, qint64 ageMs, const QString& state = "open")
{
    return PullRequest{.number = number,
                       .repositoryId = "r1",
                       .title = "t",
                       .state = state,
                       .author = "ada",
                       .createdAt = nowMs() - ageMs,
                       .updatedAt = nowMs() - ageMs};
}

// One day and 20 days lie clearly either side of the 14-day limit. All of them are open, so the
// stale ones count among the open ones too: 7 fresh and 3 stale make 10 open.
std::vector<PullRequest> pullRequests(int fresh, int stale)
{
    std::vector<PullRequest> out;
    // Numbers come from the size of the list and therefore run on into the second loop without
    // repeating.
    for (int i = 0; i < fresh; ++i)
        out.push_back(pullRequest(static_cast<qint64>(out.size()) + 1, kDayMs));
    for (int i = 0; i < stale; ++i)
        out.push_back(pullRequest(static_cast<qint64>(out.size()) + 1, 20 * kDayMs));
    return out;
}

// Names differ, but the risk rule is tested here on the number of branches alone.
std::vector<Branche> branches(int n)
{
    std::vector<Branche> out;
    for (int i = 0; i < n; ++i)
        out.push_back(Branche{.name = QString("b%1").arg(i), .repositoryId = "r1"});
    return out;
}

// Metadata can be absent or an empty string, and the structure rule treats these differently, so
// the argument stays optional.
Repository repositoryRow(const QString& defaultBranch, std::optional<QString> rawMetadata)
{
    return Repository{.id = "r1",
                      .workspaceId = "w1",
                      .githubId = 7,
                      .name = "api",
                      .fullName = "acme/api",
                      .url = "https://github.com/acme/api",
                      .defaultBranch = defaultBranch,
                      .syncStatus = "synced",
                      .rawMetadata = std::move(rawMetadata)};
}

}  // namespace

// An empty list gives one item in place of the usual three. The calculation time is the instant
// passed in, not the system clock.
TEST(ActivityScore, NoCommitsScoresZeroWithOneItem)
{
    const DimensionScore score = scoring::scoreActivity({}, now());
    EXPECT_EQ(score.score(), 0.0);
    EXPECT_EQ(evidenceLines(score), Lines{"Commits|No commits found|null|negative"});
    EXPECT_EQ(score.calculatedAt(), now());
}

// The score is 0.4 × recency + 0.4 × recent commits + 0.2 × active authors. A commit from today by
// one author gives 0.4 + 0.12 + 0.08 = 0.6.
TEST(ActivityScore, RecencyCountsWholeDaysOfTheNewestCommit)
{
    // One commit by one author; its age decides recency and whether it is in the 30-day window.
    struct Case {
        qint64 ageMs;
        const char* lastCommit;
        const char* recentItem;
        const char* authorItem;
        double score;
    };
    // Recency is worth 1.0 up to 7 days, 0.7 up to 30, 0.4 up to 90 and 0.1 at 91. At exactly 30
    // days the two limits differ: recency still earns 0.7, but the commit has left the window, so
    // the other parts are zero and the score is 0.28. Between 90 and 91 days the evidence keeps
    // its impact and the score alone drops, from 0.16 to 0.04.
    const Case cases[] = {
        {0, "Last commit|0d ago|null|positive", "Commits (30d)|1|null|negative", "Active authors (30d)|1|null|neutral",
         0.4 * 1.0 + 0.4 * 0.3 + 0.2 * 0.4},
        {7 * kDayMs, "Last commit|7d ago|null|positive", "Commits (30d)|1|null|negative",
         "Active authors (30d)|1|null|neutral", 0.4 * 1.0 + 0.4 * 0.3 + 0.2 * 0.4},
        // Eight days less a millisecond are still seven whole days.
        {8 * kDayMs - 1, "Last commit|7d ago|null|positive", "Commits (30d)|1|null|negative",
         "Active authors (30d)|1|null|neutral", 0.4 * 1.0 + 0.4 * 0.3 + 0.2 * 0.4},
        {8 * kDayMs, "Last commit|8d ago|null|neutral", "Commits (30d)|1|null|negative",
         "Active authors (30d)|1|null|neutral", 0.4 * 0.7 + 0.4 * 0.3 + 0.2 * 0.4},
        // The 30-day window is open at its start: a commit exactly 30 days old is not recent.
        {30 * kDayMs - 1, "Last commit|29d ago|null|neutral", "Commits (30d)|1|null|negative",
         "Active authors (30d)|1|null|neutral", 0.4 * 0.7 + 0.4 * 0.3 + 0.2 * 0.4},
        {30 * kDayMs, "Last commit|30d ago|null|neutral", "Commits (30d)|0|null|negative",
         "Active authors (30d)|0|null|negative", 0.4 * 0.7 + 0.4 * 0.0 + 0.2 * 0.0},
        {31 * kDayMs, "Last commit|31d ago|null|negative", "Commits (30d)|0|null|negative",
         "Active authors (30d)|0|null|negative", 0.4 * 0.4},
        {90 * kDayMs, "Last commit|90d ago|null|negative", "Commits (30d)|0|null|negative",
         "Active authors (30d)|0|null|negative", 0.4 * 0.4},
        {91 * kDayMs, "Last commit|91d ago|null|negative", "Commits (30d)|0|null|negative",
         "Active authors (30d)|0|null|negative", 0.4 * 0.1},
        // A commit dated after now is not older than a week.
        {-3 * kDayMs, "Last commit|-3d ago|null|positive", "Commits (30d)|1|null|negative",
         "Active authors (30d)|1|null|neutral", 0.4 * 1.0 + 0.4 * 0.3 + 0.2 * 0.4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ageMs);
        const DimensionScore score = scoring::scoreActivity({commitAged(c.ageMs)}, now());
        // The order of the items is part of the comparison: last commit, commits, authors.
        EXPECT_EQ(evidenceLines(score), (Lines{c.lastCommit, c.recentItem, c.authorItem}));
        EXPECT_DOUBLE_EQ(score.score(), c.score);
    }
}

// Recency stays at 1.0 here, so the other two parts decide. Commits earn 1.0 from 20, 0.8 from 10,
// 0.6 from 5 and 0.3 below that; three authors earn 1.0, two 0.7 and one 0.4. With 19 commits by 2
// authors the score is 0.4 + 0.32 + 0.14 = 0.86.
TEST(ActivityScore, RecentCommitAndAuthorBands)
{
    struct Case {
        int recent;
        int authors;
        const char* recentItem;
        const char* authorItem;
        double score;
    };
    const Case cases[] = {
        {20, 3, "Commits (30d)|20|null|positive", "Active authors (30d)|3|null|positive", 0.4 + 0.4 * 1.0 + 0.2 * 1.0},
        {19, 2, "Commits (30d)|19|null|positive", "Active authors (30d)|2|null|neutral", 0.4 + 0.4 * 0.8 + 0.2 * 0.7},
        {10, 1, "Commits (30d)|10|null|positive", "Active authors (30d)|1|null|neutral", 0.4 + 0.4 * 0.8 + 0.2 * 0.4},
        {9, 3, "Commits (30d)|9|null|neutral", "Active authors (30d)|3|null|positive", 0.4 + 0.4 * 0.6 + 0.2 * 1.0},
        {5, 2, "Commits (30d)|5|null|neutral", "Active authors (30d)|2|null|neutral", 0.4 + 0.4 * 0.6 + 0.2 * 0.7},
        {4, 1, "Commits (30d)|4|null|negative", "Active authors (30d)|1|null|neutral", 0.4 + 0.4 * 0.3 + 0.2 * 0.4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.recent);
        std::vector<Commit> commits;
        // Authors take turns through the remainder, so the number of distinct names equals the
        // case's value as long as there are at least as many commits. Each commit is a millisecond
        // older than the one before, which keeps the list newest first and every age at one whole
        // day.
        for (int i = 0; i < c.recent; ++i)
            commits.push_back(commitAged(kDayMs + i, QString("author-%1").arg(i % c.authors)));
        // Old commits by other people count neither as recent nor as active authors.
        commits.push_back(commitAged(45 * kDayMs, "Old Timer"));
        commits.push_back(commitAged(60 * kDayMs, "Another Old Timer"));
        const DimensionScore score = scoring::scoreActivity(commits, now());
        EXPECT_EQ(evidenceLines(score), (Lines{"Last commit|1d ago|null|positive", c.recentItem, c.authorItem}));
        EXPECT_DOUBLE_EQ(score.score(), c.score);
    }
}

TEST(ActivityScore, ActiveAuthorsAreDistinctTextsAndOnlyTheNewestCommitSetsRecency)
{
    // Names compare exactly, case included. The list is newest first, so its first row sets recency
    // even when a later row has a younger date.
    const DimensionScore score = scoring::scoreActivity(
        {commitAged(10 * kDayMs, "Ada"), commitAged(2 * kDayMs, "ada"), commitAged(3 * kDayMs, "Ada")}, now());
    // Taking the youngest date, 2 days, would make recency 1.0 and the score 0.66; the first row's
    // 10 days give 0.28 + 0.12 + 0.14 = 0.54. "Ada" and "ada" count as two authors, though "Ada"
    // appears twice.
    EXPECT_EQ(evidenceLines(score), (Lines{"Last commit|10d ago|null|neutral", "Commits (30d)|3|null|negative",
                                           "Active authors (30d)|2|null|neutral"}));
    EXPECT_DOUBLE_EQ(score.score(), 0.4 * 0.7 + 0.4 * 0.3 + 0.2 * 0.7);
}

// Risk starts at 1.0 and loses points for each problem found, so empty input is the best result
// here, unlike activity, where it scores zero.
TEST(RiskScore, NothingStoredIsFullScoreWithThreePositiveItems)
{
    const DimensionScore score = scoring::scoreRisk({}, {}, now());
    EXPECT_EQ(score.score(), 1.0);
    EXPECT_EQ(evidenceLines(score),
              (Lines{"Open PRs|0|null|positive", "Stale PRs (>14d)|0|null|positive", "Branches|0|null|positive"}));
}

TEST(RiskScore, OpenStaleAndBranchBands)
{
    struct Case {
        int fresh;
        int stale;
        int branches;
        Lines evidence;
        double score;
    };
    // Open counts are fresh plus stale: 7 and 4 give 11, so the old ones weigh twice, and the
    // score is 0.7 - 0.25 - 0.15 = 0.3. The worst band of each kind also adds a detail text.
    const Case cases[] = {
        {5, 0, 10, {"Open PRs|5|null|positive", "Stale PRs (>14d)|0|null|positive", "Branches|10|null|positive"}, 1.0},
        {6,
         0,
         11,
         {"Open PRs|6|null|neutral", "Stale PRs (>14d)|0|null|positive", "Branches|11|null|neutral"},
         0.85 - 0.05},
        {7,
         3,
         20,
         {"Open PRs|10|null|neutral", "Stale PRs (>14d)|3|null|neutral", "Branches|20|null|neutral"},
         (0.85 - 0.1) - 0.05},
        {7,
         4,
         21,
         {"Open PRs|11|High PR backlog|negative", "Stale PRs (>14d)|4|PRs need attention|negative",
          "Branches|21|Consider cleanup|negative"},
         (0.7 - 0.25) - 0.15},
        {0,
         1,
         0,
         {"Open PRs|1|null|positive", "Stale PRs (>14d)|1|null|neutral", "Branches|0|null|positive"},
         1.0 - 0.1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.evidence.empty() ? "" : c.evidence.front());
        const DimensionScore score = scoring::scoreRisk(pullRequests(c.fresh, c.stale), branches(c.branches), now());
        EXPECT_EQ(evidenceLines(score), c.evidence);
        // Compared exactly, so the expected values spell out the subtractions in the order the
        // rule makes them. Regrouping the terms could change the last bit and fail the test.
        EXPECT_EQ(score.score(), c.score);
    }
}

TEST(RiskScore, DeductionsAreSubtractedOneAfterTheOther)
{
    // 0.7 - 0.25 - 0.05 taken in turn lands just below 0.4 (poor); taking off their sum, 0.3, would
    // give exactly 0.4 (medium).
    const DimensionScore score = scoring::scoreRisk(pullRequests(7, 4), branches(15), now());
    // The result is one representable step below 0.4. EXPECT_DOUBLE_EQ allows four such steps and
    // would accept either way of calculating, so the check has to be exact.
    EXPECT_EQ(score.score(), (0.7 - 0.25) - 0.05);
    EXPECT_LT(score.score(), 0.4);
    // The level is taken from the unrounded score, so that single step decides it.
    EXPECT_EQ(HealthLevel::fromScore(score.score()), HealthLevel::poor);
}

TEST(RiskScore, OnlyExactlyOpenPullRequestsCountAndStaleMeansStrictlyOlderThanFourteenDays)
{
    // The last three rows are far past 14 days, so any of them would raise the stale count if its
    // state were let through. "Open" with a capital is not "open".
    std::vector<PullRequest> prs{
        pullRequest(1, 14 * kDayMs),      // exactly 14 days: not stale
        pullRequest(2, 14 * kDayMs + 1),  // stale
        pullRequest(3, 40 * kDayMs, "closed"), pullRequest(4, 40 * kDayMs, "Open"),
        pullRequest(5, 40 * kDayMs, "merged"),
    };
    const DimensionScore score = scoring::scoreRisk(prs, {}, now());
    EXPECT_EQ(evidenceLines(score),
              (Lines{"Open PRs|2|null|positive", "Stale PRs (>14d)|1|null|neutral", "Branches|0|null|positive"}));
    EXPECT_EQ(score.score(), 1.0 - 0.1);
}

// Without contributors the result is a fixed 0.3 with a neutral item: missing data is neither zero
// nor full score.
TEST(OwnershipScore, NoContributorsIsUnknown)
{
    const DimensionScore score = scoring::scoreOwnership({}, now());
    EXPECT_EQ(score.score(), 0.3);
    EXPECT_EQ(evidenceLines(score), Lines{"Contributors|Unknown|null|neutral"});
}

// The bus factor is how many contributors, taken in list order, it takes for the running sum to
// reach 80% of all contributions. The score is 0.5 × bus factor part + 0.3 × contributor count
// part + 0.2 × distribution part.
TEST(OwnershipScore, BusFactorCountAndDistribution)
{
    struct Case {
        std::vector<qint64> counts;
        Lines evidence;
        double score;
    };
    // For 80 and 20 the first contributor already reaches 80%, so the parts are 0.2, 0.4 and 0.2:
    // 0.1 + 0.12 + 0.04 = 0.26. For 60, 20, 10, 5, 5 the sum is exactly 80 after two, which is
    // enough. Distribution looks at the first contributor's share alone: 0.4 is well distributed.
    const Case cases[] = {
        {{80, 20},
         {"Bus factor|1|Single point of failure|negative", "Total contributors|2|null|neutral",
          "Distribution|Concentrated|null|negative"},
         0.26},
        // The running sum reaches 80% of 100 only with the third contributor.
        {{40, 30, 30},
         {"Bus factor|3|null|positive", "Total contributors|3|null|neutral",
          "Distribution|Well distributed|null|positive"},
         0.5 * 1.0 + 0.3 * 0.7 + 0.2 * 1.0},
        // 79 of 100 is not yet 80%.
        {{50, 29, 21},
         {"Bus factor|3|null|positive", "Total contributors|3|null|neutral", "Distribution|Moderate|null|neutral"},
         0.5 * 1.0 + 0.3 * 0.7 + 0.2 * 0.6},
        {{60, 20, 10, 5, 5},
         {"Bus factor|2|null|neutral", "Total contributors|5|null|positive", "Distribution|Moderate|null|neutral"},
         0.5 * 0.6 + 0.3 * 1.0 + 0.2 * 0.6},
        // A top share of exactly 0.5 is moderate, exactly 0.7 concentrated.
        {{50, 50},
         {"Bus factor|2|null|neutral", "Total contributors|2|null|neutral", "Distribution|Moderate|null|neutral"},
         0.5 * 0.6 + 0.3 * 0.4 + 0.2 * 0.6},
        {{70, 30},
         {"Bus factor|2|null|neutral", "Total contributors|2|null|neutral", "Distribution|Concentrated|null|negative"},
         0.5 * 0.6 + 0.3 * 0.4 + 0.2 * 0.2},
        // One contributor: no distribution item, distribution score 0.5; also with no contributions.
        {{0},
         {"Bus factor|1|Single point of failure|negative", "Total contributors|1|null|negative"},
         0.5 * 0.2 + 0.3 * 0.2 + 0.2 * 0.5},
        {{12},
         {"Bus factor|1|Single point of failure|negative", "Total contributors|1|null|negative"},
         0.5 * 0.2 + 0.3 * 0.2 + 0.2 * 0.5},
        // A total of 0 reaches 80% at once and counts as concentrated, without a division by it.
        {{0, 0, 0},
         {"Bus factor|1|Single point of failure|negative", "Total contributors|3|null|neutral",
          "Distribution|Concentrated|null|negative"},
         0.5 * 0.2 + 0.3 * 0.7 + 0.2 * 0.2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.evidence.empty() ? "" : c.evidence.front());
        // Rows keep the order of the counts, largest first in these cases, which both the running
        // sum and the top share depend on.
        std::vector<Contributor> rows;
        for (qint64 n : c.counts)
            rows.push_back(
                Contributor{.login = QString("dev%1").arg(rows.size()), .repositoryId = "r1", .contributions = n});
        const DimensionScore score = scoring::scoreOwnership(rows, now());
        EXPECT_EQ(evidenceLines(score), c.evidence);
        EXPECT_DOUBLE_EQ(score.score(), c.score);
    }
}

// The score is 0.5, plus 0.1 when the default branch is exactly "main" or "master"; "Main" earns
// nothing.
TEST(StructureScore, DefaultBranchAndStoredMetadata)
{
    struct Case {
        std::optional<Repository> row;
        Lines evidence;
        double score;
    };
    // Stored metadata adds an item but no points, so "master" with metadata scores 0.6 just as
    // "main" without it. The "Limited data" item appears when neither of the others does, and a
    // missing row is treated the same way.
    const Case cases[] = {
        {repositoryRow("main", std::nullopt), {"Default branch|main|null|positive"}, 0.6},
        {repositoryRow("master", "{id: 7}"),
         {"Repository|Active|null|neutral", "Default branch|master|null|positive"},
         0.6},
        {repositoryRow("develop", "{id: 7}"), {"Repository|Active|null|neutral"}, 0.5},
        {repositoryRow("Main", std::nullopt), {"Structure|Limited data|null|neutral"}, 0.5},
        // Only the presence of metadata counts, not what it says.
        {repositoryRow("trunk", ""), {"Repository|Active|null|neutral"}, 0.5},
        {std::nullopt, {"Structure|Limited data|null|neutral"}, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.evidence.empty() ? "" : c.evidence.front());
        const DimensionScore score = scoring::scoreStructure(c.row, now());
        EXPECT_EQ(evidenceLines(score), c.evidence);
        EXPECT_EQ(score.score(), c.score);
    }
}

TEST(OverallScore, WeightedSumInMapOrderWithoutNormalising)
{
    // The overall score needs just the number of each dimension, so the evidence stays empty.
    auto at = [](double value) {
        return DimensionScore({.score = value, .evidence = QList<ScoreEvidence>(), .calculatedAt = now()});
    };
    OrderedMap<HealthDimension, DimensionScore> all;
    // Inserted in the order of the terms in the expected sum below, since an exact comparison of
    // floating-point sums depends on the order of addition.
    all.insert(HealthDimension::activity, at(0.0));
    all.insert(HealthDimension::risk, at(1.0));
    all.insert(HealthDimension::ownership, at(0.3));
    all.insert(HealthDimension::structure, at(0.6));
    // The weights are 0.35, 0.30, 0.25 and 0.10: 0 + 0.3 + 0.075 + 0.06 = 0.435.
    EXPECT_EQ(scoring::overallScore(all), 0.0 + 0.0 * 0.35 + 1.0 * 0.30 + 0.3 * 0.25 + 0.6 * 0.10);
    EXPECT_DOUBLE_EQ(scoring::overallScore(all), 0.435);

    // A missing dimension lowers the score instead of being left out of the weights.
    OrderedMap<HealthDimension, DimensionScore> partial;
    // Dividing by the weights present would turn this perfect risk score into 1.0; the plain sum
    // leaves 0.30.
    partial.insert(HealthDimension::risk, at(1.0));
    EXPECT_DOUBLE_EQ(scoring::overallScore(partial), 0.30);
    // With no dimensions the sum stays at its start of zero, and no division by a total weight is
    // involved.
    EXPECT_EQ(scoring::overallScore({}), 0.0);
}
