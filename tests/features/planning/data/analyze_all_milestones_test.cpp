// The analysis of all milestones of a planning repository against a database on a temporary
// file: stored risks replaced per milestone, states recomputed (completed over atRisk over
// active), and a milestone row written only when its state changed.
#include "features/planning/data/slippage_engine.h"
#include "features/planning/data/slippage_engine_provider.h"

#include "platform/async/task.h"
#include "platform/providers/providers.h"
#include "support/fixed_clock.h"
#include "support/milestone_builders.h"
#include "support/temp_data_folder.h"
#include "support/velocity_builders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

using namespace kestrune;
using kestrune::test::localTime;

namespace {

using Texts = std::vector<std::string>;

IssueReferenceEntity storedReference(const QString& id, IssueReferenceSection section, qint64 points, IssueState state)
{
    return test::issueReferenceWith({
        .id = id,
        .milestoneId = QString(),
        .section = section,
        .state = state,
        .title = QStringLiteral("Issue"),
        .storyPoints = points,
    });
}

class AnalyzeAllMilestonesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        planningRepoId = async::waitFor(repository->createPlanningRepository("acme/plan", "acme", "plan", "w1")).id();
        const VelocitySnapshotEntity snapshot = test::velocitySnapshotWith({
            .planningRepoId = planningRepoId,
            .iterationId = "it1",
            .startDate = localTime(2024, 2, 12),
            .endDate = localTime(2024, 2, 26),
        });
        async::waitFor(repository->upsertVelocitySnapshot(snapshot));
    }

    void addMilestone(const QString& id, std::optional<QDateTime> commitDate, MilestoneState state,
                      QList<IssueReferenceEntity> references, std::optional<qint64> baselinePoints = std::nullopt)
    {
        const QList<ParseWarning> warnings{ParseWarning({.severity = ParseWarningSeverity::info, .message = "Note"})};
        std::optional<qint64> baselineCount;
        std::optional<QDateTime> capturedAt;
        if (baselinePoints) {
            baselineCount = 1;
            capturedAt = baselineTime;
        }
        async::waitFor(repository->upsertMilestone(id, planningRepoId, 42, "Title " + id, "Scope",
                                                   localTime(2024, 2, 1), commitDate, localTime(2024, 4, 1), "alice",
                                                   state, warnings, baselineCount, baselinePoints, capturedAt));
        async::waitFor(repository->upsertIssueReferences(id, std::move(references)));
    }

    // From here on every update of a milestone row is noted in milestone_writes.
    void countMilestoneWrites()
    {
        async::waitFor(database->runRaw("CREATE TABLE milestone_writes (milestone_id TEXT NOT NULL)"));
        async::waitFor(database->runRaw("CREATE TRIGGER note_milestone_write AFTER UPDATE ON milestones "
                                        "BEGIN INSERT INTO milestone_writes VALUES (NEW.id); END"));
    }

    Texts milestoneWrites()
    {
        Texts ids;
        for (const SqlRow& row : async::waitFor(database->selectRaw("SELECT milestone_id FROM milestone_writes")))
            ids.push_back(std::get<QString>(row.values().front()).toStdString());
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    MilestoneEntity read(const QString& id)
    {
        const std::optional<MilestoneEntity> milestone = async::waitFor(repository->getMilestoneById(id));
        if (!milestone)
            throw std::runtime_error("no milestone");
        return *milestone;
    }

    // "type/severity" of each stored risk, sorted (the stored order among equal severities is open).
    Texts storedRisks(const QString& id)
    {
        Texts risks;
        const MilestoneEntity milestone = read(id);
        for (const SlippageRiskEntity& risk : milestone.slippageRisks())
            risks.push_back((risk.riskType().name() + '/' + risk.severity().name()).toStdString());
        std::sort(risks.begin(), risks.end());
        return risks;
    }

    test::TempDataFolder dataFolder;
    test::FixedClock clock{localTime(2024, 3, 4, 10)};
    const QDateTime baselineTime = localTime(2024, 2, 26, 9, 15, 0, 125);
    std::shared_ptr<AppDatabase> database = std::make_shared<AppDatabase>();
    std::shared_ptr<PlanningDataRepository> repository = std::make_shared<PlanningDataRepository>(database);
    int riskCounter = 0;
    SlippageEngine engine{repository, [this] { return QStringLiteral("risk-%1").arg(++riskCounter); }};
    QString planningRepoId;
};

}  // namespace

TEST_F(AnalyzeAllMilestonesTest, ReplacesRisksPerMilestoneAndWritesOnlyChangedStates)
{
    const auto must = IssueReferenceSection::must;
    const auto open = IssueState::open;
    const auto closed = IssueState::closed;
    // Past due, every Must issue closed: completed despite the error-level risk.
    addMilestone("done", localTime(2024, 2, 20, 10), MilestoneState::active,
                 {storedReference("d1", must, 3, closed), storedReference("d2", must, 2, closed),
                  storedReference("d3", IssueReferenceSection::stretch, 1, open)});
    // Slipping and 60 % more points than committed.
    addMilestone("late", localTime(2024, 3, 11, 10), MilestoneState::active, {storedReference("l1", must, 16, open)},
                 10);
    // Stored at risk with an old risk, now on track with nothing to report.
    addMilestone("calm", localTime(2024, 3, 11, 10), MilestoneState::atRisk, {storedReference("c1", must, 2, open)}, 2);
    async::waitFor(
        repository->upsertSlippageRisks("calm", {test::slippageRiskWith({.id = "old",
                                                                         .milestoneId = "calm",
                                                                         .riskType = SlippageRiskType::pastDue,
                                                                         .severity = SlippageRiskSeverity::error,
                                                                         .title = "Old",
                                                                         .explanation = "Old"})}));
    // A warning only, and already active.
    addMilestone("empty", std::nullopt, MilestoneState::active, {});
    countMilestoneWrites();

    async::waitFor(engine.analyzeAllMilestones(planningRepoId));

    EXPECT_EQ(read("done").state(), MilestoneState::completed);
    EXPECT_EQ(read("late").state(), MilestoneState::atRisk);
    EXPECT_EQ(read("calm").state(), MilestoneState::active);
    EXPECT_EQ(read("empty").state(), MilestoneState::active);
    EXPECT_EQ(milestoneWrites(), (Texts{"calm", "done", "late"}));

    EXPECT_EQ(storedRisks("done"), (Texts{"pastDue/error"}));
    EXPECT_EQ(storedRisks("late"), (Texts{"capacityExceeded/error", "scopeCreep/error"}));
    EXPECT_EQ(storedRisks("calm"), Texts{});
    EXPECT_EQ(storedRisks("empty"), (Texts{"noIssues/warning"}));
    const MilestoneEntity done = read("done");
    EXPECT_EQ(done.slippageRisks()[0].title(), "Milestone is past due");
    EXPECT_EQ(done.slippageRisks()[0].explanation(), "The commit date was 13 days ago on 2024-02-20.");
    EXPECT_EQ(done.slippageRisks()[0].detectedAt(), clock.now());
    EXPECT_TRUE(done.slippageRisks()[0].id().startsWith("risk-"));

    // The state change keeps every other field as it was stored.
    const MilestoneEntity late = read("late");
    EXPECT_EQ(late.issueNumber(), 42);
    EXPECT_EQ(late.title(), "Title late");
    EXPECT_EQ(late.description(), "Scope");
    EXPECT_EQ(late.manualStartDate(), localTime(2024, 2, 1));
    EXPECT_EQ(late.commitDate(), localTime(2024, 3, 11, 10));
    EXPECT_EQ(late.targetDate(), localTime(2024, 4, 1));
    EXPECT_EQ(late.owner(), "alice");
    ASSERT_EQ(late.parseWarnings().size(), 1);
    EXPECT_EQ(late.parseWarnings()[0].message(), "Note");
    EXPECT_EQ(late.initialMustCount(), 1);
    EXPECT_EQ(late.initialMustPoints(), 10);
    EXPECT_EQ(late.baselineCapturedAt(), baselineTime);
    EXPECT_EQ(late.issueReferences().size(), 1);

    // Nothing changed: the same risks again under new ids, and no milestone row written.
    const QString firstId = read("empty").slippageRisks()[0].id();
    async::waitFor(engine.analyzeAllMilestones(planningRepoId));
    EXPECT_EQ(milestoneWrites(), (Texts{"calm", "done", "late"}));
    EXPECT_EQ(storedRisks("done"), (Texts{"pastDue/error"}));
    EXPECT_EQ(storedRisks("late"), (Texts{"capacityExceeded/error", "scopeCreep/error"}));
    EXPECT_EQ(storedRisks("calm"), Texts{});
    EXPECT_EQ(storedRisks("empty"), (Texts{"noIssues/warning"}));
    EXPECT_NE(read("empty").slippageRisks()[0].id(), firstId);
}

TEST_F(AnalyzeAllMilestonesTest, AMilestoneCanMoveBackFromCompleted)
{
    // Stored completed, but a Must issue was reopened.
    addMilestone("back", std::nullopt, MilestoneState::completed,
                 {storedReference("b1", IssueReferenceSection::must, 2, IssueState::open)}, 2);
    async::waitFor(engine.analyzeAllMilestones(planningRepoId));
    EXPECT_EQ(read("back").state(), MilestoneState::active);
    EXPECT_EQ(storedRisks("back"), Texts{});
}

TEST_F(AnalyzeAllMilestonesTest, TheProviderBuildsOneEngineOverTheContainersDatabase)
{
    addMilestone("empty", std::nullopt, MilestoneState::atRisk, {});
    ProviderContainer container({databaseProvider.overrideWithValue(database)});
    const std::shared_ptr<SlippageEngine> engineOfContainer = container.read(slippageEngineProvider);
    ASSERT_NE(engineOfContainer, nullptr);
    EXPECT_EQ(container.read(slippageEngineProvider), engineOfContainer);
    async::waitFor(engineOfContainer->analyzeAllMilestones(planningRepoId));
    EXPECT_EQ(read("empty").state(), MilestoneState::active);
    EXPECT_EQ(storedRisks("empty"), (Texts{"noIssues/warning"}));
}
