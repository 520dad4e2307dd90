// The insight engine over a database on a temporary file: the repository rules at their
// thresholds, the milestone rules with their plurals, the ranking and hero promotion, and what is
// stored (once while listed, again once dismissed).
#include "features/insights/data/insight_engine.h"
#include "features/insights/data/insight_engine_provider.h"

#include "features/scoring/data/score_evidence_json.h"
#include "platform/async/task.h"
#include "platform/providers/providers.h"
#include "support/fixed_clock.h"
#include "support/milestone_builders.h"
#include "support/statement_log.h"
#include "support/temp_data_folder.h"
#include "support/workspace_builders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kestrune;
using kestrune::test::localTime;
using Lines = std::vector<std::string>;

namespace {

// One stored score of a repository as the tables below spell it: the dimension, its score and the
// evidence shown with it. addScores turns each into one database row, so a dimension left out of a
// list is a score that does not exist, which is different from a score of 0.0.
struct DimensionRow {
    HealthDimension dimension;
    double score;
    QList<ScoreEvidence> evidence;
};

// The impact is always neutral, so the expectations depend on label, value and detail alone. Rules
// look items up by label: "Open PRs", "Bus factor" and "Last commit" have to match the engine's
// spelling exactly, or the rule sees no such item.
ScoreEvidence scoreItem(const QString& label, const QString& value, std::optional<QString> detail = std::nullopt)
{
    return ScoreEvidence(
        {.label = label, .value = value, .detail = std::move(detail), .impact = EvidenceImpact::neutral});
}

// Repository acme/<name> of workspace w1.
RepositoryEntity repositoryNamed(const QString& id, const QString& name)
{
    return test::repositoryWith({
        .id = id,
        .name = name,
        .fullName = QStringLiteral("acme/") + name,
        .url = QStringLiteral("https://github.com/acme/") + name,
    });
}

// Every reference gets the same id and milestone id, whatever milestone it is put in. The
// milestone rules work from the list a milestone carries, so only section, state and points make a
// difference. A state of nullopt stands for an issue that was not looked up.
IssueReferenceEntity reference(IssueReferenceSection section, std::optional<IssueState> state, qint64 points = 1)
{
    return test::issueReferenceWith({
        .id = QStringLiteral("ref"),
        .milestoneId = QStringLiteral("m"),
        .section = section,
        .state = state,
        .storyPoints = points,
    });
}

// The title doubles as the id. It is also the text that the critical-risk insight shows as
// evidence, so tests give it the milestone's name to tell whose risk was picked.
SlippageRiskEntity slippageRisk(SlippageRiskType type, SlippageRiskSeverity severity, const QString& title)
{
    return test::slippageRiskWith({
        .id = title,
        .milestoneId = QStringLiteral("m"),
        .riskType = type,
        .severity = severity,
        .title = title,
    });
}

// Active unless told otherwise, since completed milestones are left out of the rules. The id
// follows from the title, so two milestones of one title also share their id. No baseline is set
// here, which keeps the scope creep rule quiet; creeping adds one.
MilestoneEntity milestoneTitled(const QString& title, QList<IssueReferenceEntity> references,
                                QList<SlippageRiskEntity> risks = {}, MilestoneState state = MilestoneState::active)
{
    return test::milestoneWith({
        .id = QStringLiteral("id-") + title,
        .issueNumber = 1,
        .title = title,
        .state = state,
        .issueReferences = std::move(references),
        .slippageRisks = std::move(risks),
    });
}

// Two errors and a warning, so that the expected evidence "M1=Past due M1" proves that one risk
// per milestone is shown and that it is the first error. The scopeCreep risk brings no scope creep
// insight of its own, because that rule compares points with the baseline and does not read the
// risks.
MilestoneEntity critical(const QString& title)
{
    return milestoneTitled(title, {reference(IssueReferenceSection::must, IssueState::open)},
                           {slippageRisk(SlippageRiskType::pastDue, SlippageRiskSeverity::error, "Past due " + title),
                            slippageRisk(SlippageRiskType::scopeCreep, SlippageRiskSeverity::error, "Creep " + title),
                            slippageRisk(SlippageRiskType::blocked, SlippageRiskSeverity::warning, "Blocked")});
}

// Must points grown from a 10-point baseline of `baselineCount` issues to `points` over `count`.
MilestoneEntity creeping(const QString& title, qint64 baselineCount, qint64 count, qint64 points)
{
    QList<IssueReferenceEntity> references;
    // The first issue takes what the others leave, so the points add up exactly. For
    // creeping("Delta", 2, 3, 16) the issues have 14, 1 and 1 points: 16 against 10 is 60% growth,
    // and 3 issues against 2 give +1. Needs a count of at least 1, and points no lower than the
    // count to keep the first issue above zero.
    for (qint64 i = 0; i < count; ++i)
        references.append(reference(IssueReferenceSection::must, IssueState::open, i == 0 ? points - (count - 1) : 1));
    // The baseline goes on through copyWith, after the milestone is built. Its points are fixed at
    // 10, so each point above 10 reads as ten percent of growth.
    return milestoneTitled(title, references)
        .copyWith(
            {.initialMustCount = baselineCount, .initialMustPoints = 10, .baselineCapturedAt = localTime(2024, 2, 1)});
}

// "type|severity|title|explanation|label=value~detail;...|actionUrl" per insight.
Lines linesOf(const QList<InsightEntity>& insights)
{
    // One string per insight lets a whole list be compared at once, order included, and makes a
    // mismatch readable. A missing detail adds no "~" and a missing action url leaves the line
    // ending in "|". An evidence url would show as "@url", so the expected lines also state that
    // there is none.
    Lines lines;
    for (const InsightEntity& insight : insights) {
        QStringList evidence;
        for (const InsightEvidence& item : insight.evidence())
            evidence.append(item.label() + '=' + item.value() + (item.detail() ? '~' + *item.detail() : QString())
                            + (item.url() ? QStringLiteral("@url") : QString()));
        lines.push_back((insight.type().name() + '|' + insight.severity().name() + '|' + insight.title() + '|'
                         + insight.explanation() + '|' + evidence.join(';') + '|' + insight.actionUrl().value_or(""))
                            .toStdString());
    }
    return lines;
}

// Each test gets a fresh database, a stopped clock and an engine with predictable ids, so stored
// rows can be compared as exact text. Scores go in through addScores, a run is made with generate,
// and storedRows shows what the run left in the table.
class InsightEngineTest : public ::testing::Test {
protected:
    void addScores(const QString& repositoryId, const QList<DimensionRow>& dimensions)
    {
        // The scores have to be in the database before generate is called: the engine is handed
        // only the repositories and finds their scores by repository id.
        for (const DimensionRow& dimension : dimensions) {
            RepositoryScoresCompanion row{.repositoryId = repositoryId,
                                          .dimension = dimension.dimension.key(),
                                          .score = dimension.score,
                                          .evidence =
                                              std::optional<QString>(ScoreEvidenceJson::encode(dimension.evidence)),
                                          .calculatedAt = localTime(2024, 3, 1).toMSecsSinceEpoch()};
            async::waitFor(database->upsertRepositoryScore(std::move(row)));
        }
    }

    QList<InsightEntity> generate(std::optional<QList<MilestoneEntity>> milestones,
                                  QList<RepositoryEntity> repositories,
                                  const QString& workspaceId = QStringLiteral("w1"))
    {
        // Waits for the run to finish, so its rows can be read straight afterwards. The returned
        // list holds every insight of the run, including those not stored because they are listed
        // already; compare it with storedRows to tell the two apart.
        return async::waitFor(engine.generateInsights(std::move(milestones), std::move(repositories), workspaceId));
    }

    // Every stored row of the workspace in insertion order, as
    // "id|repository|type|severity|title|explanation|evidence|dismissed|created".
    Lines storedRows(const QString& workspaceId = QStringLiteral("w1"))
    {
        Lines lines;
        // Ordered by rowid because ids such as i2 and i11 do not sort by age as text, and because
        // the insertion order is itself checked: rows are stored in ranked order, not in the order
        // they were made.
        const std::vector<SqlRow> rows = async::waitFor(database->selectRaw(
            "SELECT id, repository_id, type, severity, title, explanation, evidence, is_dismissed, created_at "
            "FROM insights WHERE workspace_id = ? ORDER BY rowid",
            {SqlValue(workspaceId)}));
        for (const SqlRow& row : rows) {
            QStringList columns;
            // The selected columns hold text, integers or NULL. Adding a column of real numbers
            // would make std::get throw here. Severity is stored as a number, with 2 for medium, 3
            // for high and 4 for critical in the rows below.
            for (const SqlValue& value : row.values()) {
                if (isNull(value))
                    columns.append(QStringLiteral("NULL"));
                else if (const auto* text = std::get_if<QString>(&value))
                    columns.append(*text);
                else
                    columns.append(QString::number(std::get<qint64>(value)));
            }
            lines.push_back(columns.join('|').toStdString());
        }
        return lines;
    }

    // Members are constructed in the order declared, so the folder and the clock are in place
    // before the database is created, and the database before the engine that takes it. Keep this
    // order.
    test::TempDataFolder dataFolder;
    // The half second is deliberate input: a creation time cut to whole seconds on its way through
    // the engine would no longer equal clock.now().
    test::FixedClock clock{localTime(2024, 3, 4, 10, 0, 0, 500)};
    std::shared_ptr<AppDatabase> database = std::make_shared<AppDatabase>();
    // Counts every insight made, stored or not. A run that makes four insights and stores none
    // still uses up four ids, which is why a later row can be i11 when only four rows came before
    // it.
    int idCounter = 0;
    InsightEngine engine{database, std::make_shared<ScoringService>(database),
                         [this] { return QStringLiteral("i%1").arg(++idCounter); }};
};

// Short names for the tables below, where each row lists its dimensions inline.
const HealthDimension kActivity = HealthDimension::activity;
const HealthDimension kRisk = HealthDimension::risk;
const HealthDimension kOwnership = HealthDimension::ownership;

}  // namespace

TEST_F(InsightEngineTest, RepositoryRulesAtTheirThresholds)
{
    // The second item has a detail and the first has none, so the expected text covers both forms.
    // The value of "Last commit" is also what the stale insight quotes in its explanation.
    const QList<ScoreEvidence> activityEvidence{scoreItem("Last commit", "45d ago"),
                                                scoreItem("Commits (30d)", "0", QStringLiteral("No recent commits"))};
    const std::string activityText = "Last commit=45d ago;Commits (30d)=0~No recent commits";
    const std::string url = "https://github.com/acme/api";
    // Scores sit on and just beside each limit: 0.29 is stale while 0.3 is only low activity, 0.79
    // says nothing while 0.8 is very active, and 10 open pull requests pass while 11 are a
    // backlog. The leading insight becomes the hero if it is high or critical; a medium or low one
    // keeps its type. In the last row ownership is given before activity, yet low activity comes
    // first among the equals, so the engine's own order of rules counts and not that of the
    // scores.
    const struct {
        const char* name;
        QList<DimensionRow> dimensions;
        Lines insights;
    } rows[] = {
        {"activity below 0.3",
         {{kActivity, 0.29, activityEvidence}},
         {"hero|high|api appears stale|This repository has very low activity. Last commit was 45d ago.|" + activityText
          + "|" + url}},
        {"stale without a last commit",
         {{kActivity, 0.0, {}}},
         {"hero|high|api appears stale|This repository has very low activity. Last commit was unknown.||" + url}},
        {"activity 0.3",
         {{kActivity, 0.3, activityEvidence}},
         {"risk|medium|api has low activity|Consider checking if this repository needs attention or if development "
          "has slowed.|"
          + activityText + "|" + url}},
        {"activity 0.5", {{kActivity, 0.5, activityEvidence}}, {}},
        {"activity 0.79", {{kActivity, 0.79, activityEvidence}}, {}},
        {"activity 0.8",
         {{kActivity, 0.8, activityEvidence}},
         {"info|low|api is very active|This repository shows healthy development activity.|" + activityText + "|"
          + url}},
        {"risk below 0.25",
         {{kRisk, 0.24, {scoreItem("Open PRs", "3")}}},
         {"hero|critical|api has critical risk exposure|Multiple risk factors detected. Immediate attention "
          "recommended.|Open PRs=3|"
          + url + "/pulls"}},
        {"risk 0.25 with 11 open pull requests",
         {{kRisk, 0.25, {scoreItem("Stale branches", "4"), scoreItem("Open PRs", "11")}}},
         {"hero|high|api has elevated risk|Review open PRs and branches to reduce risk exposure.|Stale branches=4;Open "
          "PRs=11|"
              + url + "/pulls",
          "risk|medium|PR backlog in api|11 open PRs detected. Consider reviewing and merging or closing stale PRs."
          "|Open PRs=11|"
              + url + "/pulls"}},
        {"risk 0.4 with 10 open pull requests", {{kRisk, 0.4, {scoreItem("Open PRs", "10")}}}, {}},
        {"risk 0.5 with 15 open pull requests, the first item counts",
         {{kRisk, 0.5, {scoreItem("Open PRs", "15", QStringLiteral("High PR backlog")), scoreItem("Open PRs", "2")}}},
         {"risk|medium|PR backlog in api|15 open PRs detected. Consider reviewing and merging or closing stale PRs."
          "|Open PRs=15|"
          + url + "/pulls"}},
        {"open pull requests that are not a number", {{kRisk, 0.9, {scoreItem("Open PRs", "many")}}}, {}},
        {"bus factor 2", {{kOwnership, 0.6, {scoreItem("Bus factor", "2")}}}, {}},
        {"ownership 0.3 with bus factor 1",
         {{kOwnership, 0.3, {scoreItem("Bus factor", "1", QStringLiteral("Single"))}}},
         {"hero|high|api has single point of failure|One contributor accounts for most of the work. Consider "
          "knowledge sharing.|Bus factor=1~Single|"
              + url + "/graphs/contributors",
          "risk|medium|Low ownership confidence in api|Limited contributor diversity may pose continuity risks."
          "|Bus factor=1~Single|"
              + url + "/graphs/contributors"}},
        {"ownership 0.4", {{kOwnership, 0.4, {scoreItem("Bus factor", "3")}}}, {}},
        {"every dimension: most severe first, equals in the order made",
         {{HealthDimension::structure, 0.1, {}},
          {kOwnership, 0.3, {scoreItem("Bus factor", "1")}},
          {kActivity, 0.3, {}},
          {kRisk, 0.2, {}}},
         {"hero|critical|api has critical risk exposure|Multiple risk factors detected. Immediate attention "
          "recommended.||"
              + url + "/pulls",
          "risk|high|api has single point of failure|One contributor accounts for most of the work. Consider "
          "knowledge sharing.|Bus factor=1|"
              + url + "/graphs/contributors",
          "risk|medium|api has low activity|Consider checking if this repository needs attention or if development "
          "has slowed.||"
              + url,
          "risk|medium|Low ownership confidence in api|Limited contributor diversity may pose continuity risks."
          "|Bus factor=1|"
              + url + "/graphs/contributors"}},
    };
    int index = 0;
    for (const auto& row : rows) {
        // Each row in a workspace and repository of its own, so stored rows of one cannot hide another.
        const QString id = QStringLiteral("r%1").arg(++index);
        // The id is new for each row because scores stay in the database for the whole test; with
        // a shared id, the dimensions of an earlier row would still be there for a later one.
        addScores(id, row.dimensions);
        const QList<InsightEntity> insights = generate(std::nullopt, {repositoryNamed(id, "api")}, "w-" + id);
        EXPECT_EQ(linesOf(insights), row.insights) << row.name;
        // The repository is not part of the text form, so it is checked separately.
        for (const InsightEntity& insight : insights)
            EXPECT_EQ(insight.repositoryId(), id);
        // In an empty workspace nothing is listed yet, so every insight returned must also have
        // been stored.
        EXPECT_EQ(storedRows("w-" + id).size(), row.insights.size()) << row.name;
    }
}

TEST_F(InsightEngineTest, MilestoneRulesWithTheirPlurals)
{
    const auto must = IssueReferenceSection::must;
    const auto stretch = IssueReferenceSection::stretch;
    const auto closed = IssueState::closed;
    const auto open = IssueState::open;
    // Would set off several rules if it were active: its points went from 10 to 20, and it has a
    // velocity decline of error severity. It therefore shows in the first row that it is not
    // counted among the four, and in the last row that it yields nothing alone.
    const MilestoneEntity doneWithEverything =
        creeping("Done", 1, 6, 20)
            .copyWith({.state = MilestoneState::completed,
                       .slippageRisks = QList<SlippageRiskEntity>{
                           slippageRisk(SlippageRiskType::velocityDecline, SlippageRiskSeverity::error, "x")}});
    // Titles count all milestones concerned, while names and evidence stop at three. In the
    // stretch row, Beta has three open Must issues and one not looked up, which makes 4 remaining
    // and is enough; Gamma's 3 are not. In the scope creep row S1 grew from 10 to 14 points, 40%,
    // and counts, while Minor's 30% does not; S1 went from 4 issues to 2 and shows +0 instead of a
    // negative number.
    const struct {
        const char* name;
        QList<MilestoneEntity> milestones;
        Lines insights;
    } rows[] = {
        {"four at critical risk, a completed one left out",
         {critical("M1"), doneWithEverything, critical("M2"), critical("M3"), critical("M4")},
         {"hero|critical|4 milestones at critical risk|Milestones with critical issues: M1, M2, M3...|M1=Past due M1;"
          "M2=Past due M2;M3=Past due M3|"}},
        {"three at critical risk",
         {critical("M1"), critical("M2"), critical("M3")},
         {"hero|critical|3 milestones at critical risk|Milestones with critical issues: M1, M2, M3|M1=Past due M1;"
          "M2=Past due M2;M3=Past due M3|"}},
        {"one at critical risk",
         {critical("M1")},
         {"hero|critical|1 milestone at critical risk|Milestones with critical issues: M1|M1=Past due M1|"}},
        {"stretch done while four Must issues are open or not looked up",
         {milestoneTitled("Beta", {reference(stretch, closed), reference(stretch, open), reference(must, open),
                                   reference(must, open), reference(must, std::nullopt), reference(must, closed),
                                   reference(must, open)}),
          milestoneTitled("Gamma", {reference(stretch, closed), reference(must, open), reference(must, open),
                                    reference(must, open)})},
         {"risk|medium|Stretch work prioritized in Beta|1 stretch items completed while 4 must-have items remain. "
          "Consider refocusing on must-have work.|Must-have remaining=4;Stretch completed=1|"}},
        {"velocity declining in two milestones gives one insight",
         {milestoneTitled("A", {reference(must, open)},
                          {slippageRisk(SlippageRiskType::velocityDecline, SlippageRiskSeverity::warning, "v")}),
          milestoneTitled("B", {reference(must, open)},
                          {slippageRisk(SlippageRiskType::velocityDecline, SlippageRiskSeverity::warning, "v")})},
         {"risk|medium|Velocity declining for 3 sprints|Team velocity has been decreasing over the last 3 "
          "iterations. This may impact upcoming milestones.||"}},
        {"one with scope creep",
         {creeping("Delta", 2, 3, 16)},
         {"risk|medium|1 milestone with scope creep|Issues have been added after milestone creation: Delta"
          "|Delta=+1 issues (60%)|"}},
        {"four with scope creep, fewer issues than committed shown as +0",
         {creeping("S1", 4, 2, 14), creeping("S2", 1, 3, 15), creeping("S3", 1, 1, 29), creeping("S4", 1, 1, 20),
          creeping("Minor", 1, 1, 13)},
         {"risk|medium|4 milestones with scope creep|Issues have been added after milestone creation: S1, S2, S3"
          "|S1=+0 issues (40%);S2=+2 issues (50%);S3=+0 issues (190%)|"}},
        {"only completed milestones", {doneWithEverything}, {}},
    };
    int index = 0;
    for (const auto& row : rows) {
        // A workspace per row, as milestone insights have no repository to tell them apart and
        // equal titles would count as listed already.
        const QString workspace = QStringLiteral("w%1").arg(++index);
        EXPECT_EQ(linesOf(generate(row.milestones, {}, workspace)), row.insights) << row.name;
        // Milestone insights belong to the workspace as a whole, so they name no repository and
        // have no page to open.
        for (const InsightEntity& insight : generate(row.milestones, {}, workspace)) {
            EXPECT_FALSE(insight.repositoryId().has_value());
            EXPECT_FALSE(insight.actionUrl().has_value());
        }
    }
}

TEST_F(InsightEngineTest, NothingToSayStoresNothing)
{
    // A repository without any score rows yields nothing: a missing activity score is not read as
    // 0.0, which would make it stale. Milestones that are absent and milestones that are an empty
    // list are both accepted.
    EXPECT_TRUE(generate(std::nullopt, {repositoryNamed("r1", "api")}).isEmpty());
    EXPECT_TRUE(generate(QList<MilestoneEntity>(), {}).isEmpty());
    EXPECT_EQ(storedRows(), Lines{});
}

TEST_F(InsightEngineTest, StoresEachInsightOnceWhileListedAndAgainOnceDismissed)
{
    // The detail "old" is there to be dropped: the stored evidence is "Last commit: 45d ago;
    // Commits (30d): 0", label and value only, whereas the returned insight keeps its details.
    addScores("r1", {{kActivity,
                      0.29,
                      {scoreItem("Last commit", "45d ago", QStringLiteral("old")), scoreItem("Commits (30d)", "0")}},
                     {kOwnership, 0.3, {}}});
    // Another repository of the same name: its insights are its own.
    addScores("r2", {{kOwnership, 0.35, {}}});
    const QList<RepositoryEntity> repositories{repositoryNamed("r1", "api"), repositoryNamed("r2", "api")};
    const QList<MilestoneEntity> milestones{
        milestoneTitled("V", {reference(IssueReferenceSection::must, IssueState::open)},
                        {slippageRisk(SlippageRiskType::velocityDecline, SlippageRiskSeverity::warning, "v")})};
    const std::string created = std::to_string(clock.now().toMSecsSinceEpoch());

    const QList<InsightEntity> first = generate(milestones, repositories);
    // Stale r1, low ownership in r1 and in r2, and the velocity insight. An ASSERT, because the
    // lines after it index into the list.
    ASSERT_EQ(first.size(), 4);
    EXPECT_EQ(first[0].type(), InsightType::hero);
    EXPECT_EQ(first[0].createdAt(), clock.now());
    // Only the stale repository is of high severity, so it leads and is stored as the hero. The
    // three medium ones follow in the order they were made, repositories before milestones, which
    // here matches the ids i1 to i4.
    const Lines stored{
        "i1|r1|hero|3|api appears stale|This repository has very low activity. Last commit was 45d ago."
        "|Last commit: 45d ago; Commits (30d): 0|0|"
            + created,
        "i2|r1|risk|2|Low ownership confidence in api|Limited contributor diversity may pose continuity risks.||0|"
            + created,
        "i3|r2|risk|2|Low ownership confidence in api|Limited contributor diversity may pose continuity risks.||0|"
            + created,
        "i4|NULL|risk|2|Velocity declining for 3 sprints|Team velocity has been decreasing over the last 3 "
        "iterations. This may impact upcoming milestones.||0|"
            + created,
    };
    EXPECT_EQ(storedRows(), stored);

    // Unchanged data: every insight is still listed, so nothing is stored again.
    clock.advanceSecs(3600);
    // The run still returns all four, now under the ids i5 to i8, and the stored rows keep their
    // first creation time although the clock has moved on an hour.
    EXPECT_EQ(generate(milestones, repositories).size(), 4);
    EXPECT_EQ(storedRows(), stored);

    // Dismissed, it comes back as a new row.
    EXPECT_EQ(async::waitFor(database->dismissInsight("i3")), 1);
    // This third run makes i9 to i12. The insight for r2 is the third of them, hence the i11
    // expected below.
    generate(milestones, repositories);
    const std::string later = std::to_string(clock.now().toMSecsSinceEpoch());
    const std::string ownership =
        "|r2|risk|2|Low ownership confidence in api|Limited contributor diversity may pose continuity risks.||";
    // The dismissed row stays, with its flag at 1, and a new one is added at the end with the
    // later time. The insight of the same title for r1 is still listed, but does not hold back the
    // one for r2: title and repository are matched together.
    const Lines afterDismissal{stored[0], stored[1], "i3" + ownership + "1|" + created, stored[3],
                               "i11" + ownership + "0|" + later};
    EXPECT_EQ(storedRows(), afterDismissal);
}

TEST_F(InsightEngineTest, PersistingReadsTheStoredInsightsOnceAndCountsWhatItStores)
{
    QList<RepositoryEntity> repositories;
    for (int i = 0; i < 6; ++i) {
        const QString id = QStringLiteral("r%1").arg(i);
        // Two medium insights for each of the six repositories: low activity at 0.35 and low
        // ownership at 0.2. That makes 12.
        addScores(id, {{kActivity, 0.35, {}}, {kOwnership, 0.2, {}}});
        repositories.append(repositoryNamed(id, QStringLiteral("service-%1").arg(i)));
    }
    // Two milestones of one title give the same workspace insight twice: the second is not stored,
    // as the first, stored by this run, is listed by then.
    QList<IssueReferenceEntity> stretchFirst{reference(IssueReferenceSection::stretch, IssueState::closed)};
    // Four open Must issues are the fewest in these tests that set off the stretch rule, so each
    // of the two milestones adds one insight.
    for (int i = 0; i < 4; ++i)
        stretchFirst.append(reference(IssueReferenceSection::must, IssueState::open));
    const QList<MilestoneEntity> milestones{milestoneTitled("M", stretchFirst), milestoneTitled("M", stretchFirst)};
    // Created after the scores are written, so that it sees the statements of the runs alone.
    test::StatementLog log(*database);

    // 12 from the repositories and 2 from the milestones are returned, and 13 are stored. With the
    // table read only once, the run must add what it stores to its own list of known insights;
    // otherwise the second "M" would be stored too.
    EXPECT_EQ(generate(milestones, repositories).size(), 14);
    EXPECT_EQ(log.readsOf("insights"), 1);
    EXPECT_EQ(storedRows().size(), 13u);

    // Resets the count, so the next expectation is about the second run and not the sum of both.
    log.clear();
    generate(milestones, repositories);
    EXPECT_EQ(log.readsOf("insights"), 1);
    EXPECT_EQ(storedRows().size(), 13u) << "everything was listed already";
}

TEST_F(InsightEngineTest, AHeroIsNotStoredAgainUnderTheTitleOfAListedInsight)
{
    addScores("r1", {{kActivity, 0.1, {}}});
    const QList<RepositoryEntity> repositories{repositoryNamed("r1", "api")};
    // The critical milestone insight is the hero; the stale repository is stored as a risk.
    generate(QList<MilestoneEntity>{critical("M1")}, repositories);
    // Without it the stale repository leads and is the hero, but its title is listed already.
    const QList<InsightEntity> second = generate(std::nullopt, repositories);
    // The hero is returned as usual; only storing it is skipped. A listed insight is recognised
    // without regard to its type, so a change from risk to hero does not make it a new one.
    ASSERT_EQ(second.size(), 1);
    EXPECT_EQ(second[0].type(), InsightType::hero);
    const Lines rows = storedRows();
    ASSERT_EQ(rows.size(), 2);
    // The repository insight was made first and has i1, but the critical milestone insight ranks
    // above it and is stored first. The stale repository is still stored as a risk: its row is not
    // updated when it later becomes the hero.
    EXPECT_EQ(rows[0].substr(0, 15), "i2|NULL|hero|4|");
    EXPECT_EQ(rows[1].substr(0, 13), "i1|r1|risk|3|");
}

TEST_F(InsightEngineTest, AMediumFirstInsightMakesNoHero)
{
    // Both scores give medium insights, so the list has a leader but none severe enough to be
    // promoted.
    addScores("r1", {{kActivity, 0.4, {}}, {kOwnership, 0.2, {}}});
    const QList<InsightEntity> insights = generate(std::nullopt, {repositoryNamed("r1", "api")});
    ASSERT_EQ(insights.size(), 2);
    for (const InsightEntity& insight : insights)
        EXPECT_EQ(insight.type(), InsightType::risk);
    // The stored type has to agree with the returned one, so the promotion is ruled out in the
    // table as well.
    for (const std::string& row : storedRows())
        EXPECT_NE(row.find("|risk|2|"), std::string::npos) << row;
}

TEST_F(InsightEngineTest, TheProviderBuildsOneEngineOverTheContainersDatabase)
{
    // The override puts the fixture's database into the container, so scores added through
    // addScores are visible to the engine the provider builds.
    ProviderContainer container({databaseProvider.overrideWithValue(database)});
    const std::shared_ptr<InsightEngine> engineOfContainer = container.read(insightEngineProvider);
    ASSERT_NE(engineOfContainer, nullptr);
    // A second read returns the same object, so its users share one engine.
    EXPECT_EQ(container.read(insightEngineProvider), engineOfContainer);
    addScores("r1", {{kActivity, 0.9, {}}});
    const QList<InsightEntity> insights =
        async::waitFor(engineOfContainer->generateInsights(std::nullopt, {repositoryNamed("r1", "api")}, "w1"));
    ASSERT_EQ(insights.size(), 1);
    EXPECT_EQ(insights[0].title(), "api is very active");
    // This engine is not given the fixture's counter, so its ids are not of the form i1 but have
    // 36 characters.
    EXPECT_EQ(insights[0].id().size(), 36);
}
