// The planning sync notifier: the order of a run's steps (recorded in place of the services), the
// demo workspace, failures and the error they leave, the velocity step's failures, the "not
// configured" outcome, a sync asked for during a run, and the planning repository a run starts
// with. Two runs go through the real services with GitHub played in process.
#include "features/planning/presentation/planning_sync_notifier.h"

#include "core/network/github_client.h"
#include "features/planning/presentation/planning_providers.h"
#include "planning_container_fixture.h"
#include "platform/base/app_exception.h"
#include "platform/providers/gate.h"
#include "support/fake_github.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

using namespace kestrune;
using namespace kestrune::test;

namespace {

const QString kDemoWorkspace = QStringLiteral("demo-workspace-raviridaz");

PlanningSyncProgress progressOf(const QString& phase, qint64 current, const QString& message)
{
    return PlanningSyncProgress({.phase = phase, .current = current, .total = 2, .message = message});
}

// Records each step in place of its service, with what it was given and whether the state said
// "syncing" at that moment. A step named in `failures` fails after it is recorded; the milestone
// step first reports `reports`, and waits on `gate` once while `holdMilestones` is set.
class RecordingPlanningSync : public PlanningSyncNotifier {
public:
    QStringList calls;
    std::map<QString, std::exception_ptr> failures;
    QList<PlanningSyncProgress> reports;
    bool holdMilestones = false;
    // What the milestone step gives as the references it could not refresh.
    qint64 unrefreshed = 0;
    Gate<bool> gate;
    // The error the state held as each step began.
    QList<std::optional<QString>> errorsSeen;

protected:
    QCoro::Task<qint64> runMilestoneSync(PlanningSyncService::ProgressCallback onProgress, QString owner, QString repo,
                                         QString planningRepoId, std::optional<QString> projectId) override
    {
        record(QStringLiteral("milestones %1/%2 %3 %4").arg(owner, repo, planningRepoId, projectId.value_or("-")));
        for (const PlanningSyncProgress& progress : reports)
            onProgress(progress);
        if (holdMilestones) {
            holdMilestones = false;
            co_await gate.wait();
        }
        failIfAsked("milestones");
        co_return unrefreshed;
    }
    QCoro::Task<> runVelocitySync(QString planningRepoId, QString projectId) override
    {
        record(QStringLiteral("velocity %1 %2").arg(planningRepoId, projectId));
        failIfAsked("velocity");
        co_return;
    }
    QCoro::Task<> runBaselineCapture(QString planningRepoId) override
    {
        record(QStringLiteral("baselines %1").arg(planningRepoId));
        failIfAsked("baselines");
        co_return;
    }
    QCoro::Task<> runSlippageAnalysis(QString planningRepoId) override
    {
        record(QStringLiteral("analysis %1").arg(planningRepoId));
        failIfAsked("analysis");
        co_return;
    }

private:
    void record(const QString& call)
    {
        calls << call + (state().isSyncing() ? QString() : QStringLiteral(" (not syncing)"));
        errorsSeen << state().error();
    }
    void failIfAsked(const QString& step)
    {
        const auto it = failures.find(step);
        if (it != failures.end())
            std::rethrow_exception(it->second);
    }
};

class PlanningSyncNotifierTest : public PlanningContainerTest {
protected:
    PlanningSyncNotifierTest()
    {
        container = makeContainer({planningSyncProvider.overrideWith([this] { return recorder; })});
        // Every rebuild of the root planning provider starts in loading: that is a refresh.
        refreshWatch = container->listen(planningRepositoryEntityProvider,
                                         [this](const AsyncValue<std::optional<PlanningRepositoryEntity>>& value) {
                                             if (value.isLoading())
                                                 ++refreshes;
                                         });
    }

    // Workspace w1 with planning repository p1 on acme/plan, tied to `projectId`.
    void storePlan(std::optional<QString> projectId = QStringLiteral("proj"))
    {
        storeWorkspace("w1");
        storePlanningRepository("p1", "w1", "acme", "plan", "acme/plan", std::move(projectId));
        select("w1");
    }

    PlanningSyncState syncOnce()
    {
        async::waitFor(notifier()->sync());
        return notifier()->state();
    }

    std::shared_ptr<PlanningSyncNotifier> notifier() { return container->notifier(planningSyncProvider); }

    // As planning set-up does: store the row (its owner and name only through the workspace
    // repository r1), then start a sync at once.
    QCoro::Task<> setUpThenSync()
    {
        PlanningRepositoriesCompanion row{.id = "p1",
                                          .workspaceId = "w1",
                                          .projectId = std::optional<QString>("proj-new"),
                                          .repositoryId = std::optional<QString>("r1")};
        co_await database->insertPlanningRepository(std::move(row));
        // The provider has not seen the write yet.
        EXPECT_FALSE(currentPlanningRepository(container->read(planningRepositoryEntityProvider)));
        co_await notifier()->sync();
    }

    std::shared_ptr<RecordingPlanningSync> recorder = std::make_shared<RecordingPlanningSync>();
    int refreshes = 0;
    Subscription refreshWatch;
};

const QStringList kFullRun{"milestones acme/plan p1 proj", "velocity p1 proj", "baselines p1", "analysis p1"};

TEST_F(PlanningSyncNotifierTest, RunsTheStepsInOrderThenRefreshesThePlanningProviders)
{
    storePlan();
    recorder->reports = {progressOf("milestones", 0, "Fetching milestones..."),
                         progressOf("resolution", 2, "Resolving issue references...")};
    const int before = refreshes;

    const PlanningSyncState state = syncOnce();

    EXPECT_EQ(recorder->calls, kFullRun);
    EXPECT_EQ(state, PlanningSyncState(false, std::nullopt, recorder->reports.last()));
    EXPECT_GT(refreshes, before);
}

TEST_F(PlanningSyncNotifierTest, TheDemoWorkspaceOnlyAnalyses)
{
    storeWorkspace(kDemoWorkspace);
    storePlanningRepository("p-demo", kDemoWorkspace, "demo-org", "demo-planning", "demo-org/demo-planning",
                            "demo-project");
    select(kDemoWorkspace);
    const int before = refreshes;

    const PlanningSyncState state = syncOnce();

    EXPECT_EQ(recorder->calls, QStringList{"analysis p-demo"});
    EXPECT_EQ(state, PlanningSyncState());
    EXPECT_GT(refreshes, before);
}

TEST_F(PlanningSyncNotifierTest, WithoutAProjectTheVelocityStepIsSkipped)
{
    storePlan(std::nullopt);

    syncOnce();

    EXPECT_EQ(recorder->calls, (QStringList{"milestones acme/plan p1 -", "baselines p1", "analysis p1"}));
}

TEST_F(PlanningSyncNotifierTest, AFailedVelocityStepIsLoggedAndPassedOver)
{
    storePlan();
    recorder->failures["velocity"] = std::make_exception_ptr(std::runtime_error("rate limited"));

    const PlanningSyncState state = syncOnce();

    EXPECT_EQ(recorder->calls, kFullRun);
    EXPECT_EQ(state.error(), std::nullopt);
    EXPECT_FALSE(state.isSyncing());
    EXPECT_TRUE(capture.contains("[Planning Sync] Velocity sync failed: rate limited"));
}

TEST_F(PlanningSyncNotifierTest, AFailureEndsTheRunKeepsProgressAndRefreshesNothing)
{
    storePlan();
    const struct {
        const char* step;
        qsizetype stepsRun;
    } cases[] = {{"milestones", 1}, {"baselines", 3}, {"analysis", 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        recorder->calls.clear();
        recorder->failures = {{c.step, std::make_exception_ptr(AppException("boom"))}};
        recorder->reports = {progressOf("milestones", 1, "Parsing 3 milestones...")};
        const int before = refreshes;

        const PlanningSyncState state = syncOnce();

        EXPECT_EQ(recorder->calls, kFullRun.first(c.stepsRun));
        EXPECT_EQ(state, PlanningSyncState(false, QStringLiteral("Exception: boom"), recorder->reports.last()));
        EXPECT_EQ(refreshes, before);
    }
}

TEST_F(PlanningSyncNotifierTest, TheNextRunClearsThePreviousError)
{
    storePlan();
    recorder->failures["milestones"] = std::make_exception_ptr(AppException("boom"));
    ASSERT_EQ(syncOnce().error(), "Exception: boom");
    recorder->failures.clear();
    recorder->errorsSeen.clear();

    const PlanningSyncState state = syncOnce();

    EXPECT_EQ(state.error(), std::nullopt);
    // Cleared as the run began, not only at its end.
    EXPECT_EQ(recorder->errorsSeen.first(), std::nullopt);
}

TEST_F(PlanningSyncNotifierTest, TheStateCarriesTheReferencesTheLastRunCouldNotRefresh)
{
    storePlan();
    recorder->unrefreshed = 3;
    EXPECT_EQ(syncOnce(), PlanningSyncState(false, std::nullopt, std::nullopt, 3));

    // A new run starts from none.
    recorder->unrefreshed = 0;
    recorder->holdMilestones = true;
    QCoro::Task<> run = notifier()->sync();
    ASSERT_TRUE(waitUntil([&] { return recorder->gate.isAwaited(); }));
    EXPECT_TRUE(notifier()->state().isSyncing());
    EXPECT_EQ(notifier()->state().unrefreshedReferences(), 0);
    recorder->gate.open(true);
    async::waitFor(std::move(run));
    EXPECT_EQ(notifier()->state().unrefreshedReferences(), 0);

    // A milestone sync that fails gives no count.
    recorder->unrefreshed = 2;
    recorder->failures["milestones"] = std::make_exception_ptr(AppException("boom"));
    EXPECT_EQ(syncOnce().unrefreshedReferences(), 0);
}

TEST_F(PlanningSyncNotifierTest, NotConfiguredChangesOnlyTheError)
{
    storePlan();
    recorder->reports = {progressOf("resolution", 2, "Resolving issue references...")};
    syncOnce();
    storeWorkspace("w2");
    storeWorkspace("w3");
    // A row whose owner and name cannot be worked out: none of its own, no repository id.
    storePlanningRepository("p3", "w3", std::nullopt, std::nullopt, std::nullopt, std::nullopt, "");
    recorder->calls.clear();
    const std::optional<QString> workspaces[] = {std::nullopt, QStringLiteral("w2"), QStringLiteral("w3")};
    for (const std::optional<QString>& workspace : workspaces) {
        SCOPED_TRACE(workspace.value_or("(none)").toStdString());
        select(workspace);

        const PlanningSyncState state = syncOnce();

        EXPECT_EQ(state, PlanningSyncState(false, QStringLiteral("Planning repository not configured"),
                                           recorder->reports.last()));
        EXPECT_TRUE(recorder->calls.isEmpty());
    }
}

TEST_F(PlanningSyncNotifierTest, AFailedReadOfThePlanningRepositoryIsReportedAsItself)
{
    storePlan();
    storePlanningRepository("p2", "w1", "acme", "again", "acme/again");

    const PlanningSyncState state = syncOnce();

    ASSERT_TRUE(state.error());
    EXPECT_NE(state.error(), "Planning repository not configured");
    EXPECT_FALSE(state.isSyncing());
    EXPECT_TRUE(recorder->calls.isEmpty());
}

// sync() is the one way to start a run: the run itself cannot be called from outside, where it
// would start beside a run already under way.
// clang-format 14 takes requires-expressions and clauses apart: these keep their own layout.
// clang-format off
template <typename N>
concept StartsARunBesideSync = requires(N& notifier) {
    notifier.syncPlanning(QString(), QString(), QString(), std::optional<QString>());
};
// clang-format on
static_assert(!StartsARunBesideSync<PlanningSyncNotifier>);
static_assert(!StartsARunBesideSync<RecordingPlanningSync>);

TEST_F(PlanningSyncNotifierTest, ASyncAskedForDuringARunGivesExactlyOneMoreRun)
{
    storePlan();
    recorder->holdMilestones = true;
    QCoro::Task<> first = notifier()->sync();
    ASSERT_TRUE(waitUntil([&] { return recorder->gate.isAwaited(); }));

    // Neither starts a run beside the held one; both wait for the one more run.
    QCoro::Task<> second = notifier()->sync();
    QCoro::Task<> third = notifier()->sync();
    EXPECT_EQ(recorder->calls, QStringList{"milestones acme/plan p1 proj"});
    EXPECT_TRUE(notifier()->state().isSyncing());
    EXPECT_FALSE(second.isReady());

    recorder->gate.open(true);
    async::waitFor(std::move(first));

    EXPECT_TRUE(second.isReady());
    EXPECT_TRUE(third.isReady());
    EXPECT_EQ(recorder->calls, kFullRun + kFullRun);
    EXPECT_FALSE(notifier()->state().isSyncing());
    // Nothing is left asked for.
    recorder->calls.clear();
    syncOnce();
    EXPECT_EQ(recorder->calls, kFullRun);
}

TEST_F(PlanningSyncNotifierTest, IdleIsAtOnceWithoutARunAndElseAfterTheRunsAskedFor)
{
    storePlan();
    QCoro::Task<> atOnce = notifier()->idle();
    EXPECT_TRUE(atOnce.isReady());

    recorder->holdMilestones = true;
    QCoro::Task<> first = notifier()->sync();
    ASSERT_TRUE(waitUntil([&] { return recorder->gate.isAwaited(); }));
    QCoro::Task<> idle = notifier()->idle();
    // A run asked for during the held one is waited for too.
    QCoro::Task<> second = notifier()->sync();
    EXPECT_FALSE(idle.isReady());
    EXPECT_FALSE(notifier()->isIdle());

    recorder->gate.open(true);
    async::waitFor(std::move(idle));
    EXPECT_EQ(recorder->calls, kFullRun + kFullRun);
    EXPECT_TRUE(second.isReady());
    EXPECT_TRUE(notifier()->isIdle());
}

TEST_F(PlanningSyncNotifierTest, TheContainerMayGoDuringARun)
{
    storePlan();
    recorder->holdMilestones = true;
    QCoro::Task<> run = notifier()->sync();
    ASSERT_TRUE(waitUntil([&] { return recorder->gate.isAwaited(); }));

    container.reset();
    recorder->gate.open(true);
    async::waitFor(std::move(run));

    // The run ended on the refresh it could no longer make, and left its state with the notifier.
    EXPECT_EQ(recorder->calls, kFullRun);
    EXPECT_FALSE(recorder->state().isSyncing());
}

TEST_F(PlanningSyncNotifierTest, ASyncRightAfterSetUpUsesTheNewRepository)
{
    storeWorkspace("w1");
    storeRepository("r1", "w1", "octo/planning");
    select("w1");
    ASSERT_EQ(settled(planningRepositoryEntityProvider), std::nullopt);

    async::waitFor(setUpThenSync());

    // Owner and name through the repository id, as the repo info provider finds them.
    EXPECT_EQ(recorder->calls.first(), "milestones octo/planning p1 proj-new");
    EXPECT_EQ(notifier()->state().error(), std::nullopt);
}

// The notifier's own steps, over the real services.
class RealPlanningSyncTest : public PlanningContainerTest {
protected:
    RealPlanningSyncTest() { container = makeContainer({githubClientProvider.overrideWithValue(github.client)}); }

    FakeGitHub github;
};

TEST_F(RealPlanningSyncTest, OutsideTheDemoWorkspaceTheMilestonesComeFromGitHub)
{
    storeWorkspace("w1");
    storePlanningRepository("p1", "w1", "acme", "plan", "acme/plan");
    select("w1");
    github.answer("GET /repos/acme/plan/issues", FakeGitHub::Json::array());

    async::waitFor(container->notifier(planningSyncProvider)->sync());

    EXPECT_EQ(github.requests(), QStringList{"GET /repos/acme/plan/issues"});
    const PlanningSyncState state = container->notifier(planningSyncProvider)->state();
    EXPECT_EQ(state.error(), std::nullopt);
    ASSERT_TRUE(state.progress());
    EXPECT_EQ(state.progress()->phase(), "resolution");
}

TEST_F(RealPlanningSyncTest, TheDemoWorkspaceAsksGitHubNothingAndAnalysesItsMilestones)
{
    storeWorkspace(kDemoWorkspace);
    storePlanningRepository("p-demo", kDemoWorkspace, "demo-org", "demo-planning", "demo-org/demo-planning",
                            "demo-project");
    // Its commit date has passed: the analysis finds it past due.
    storeMilestone("demo-m1", "p-demo", "Launch", MilestoneState::active, localTime(2024, 4, 1));
    select(kDemoWorkspace);

    async::waitFor(container->notifier(planningSyncProvider)->sync());

    EXPECT_TRUE(github.requests().isEmpty());
    EXPECT_EQ(container->notifier(planningSyncProvider)->state(), PlanningSyncState());
    const std::optional<MilestoneEntity> milestone = async::waitFor(planning->getMilestoneById("demo-m1"));
    ASSERT_TRUE(milestone);
    EXPECT_FALSE(milestone->slippageRisks().isEmpty());
}

}  // namespace
