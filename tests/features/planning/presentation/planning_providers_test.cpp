// The planning providers over a database on a temporary file: the chain rooted in the selected
// workspace, the lists and figures derived from it, one milestone by id, and where the planning
// repository lives on GitHub.
#include "features/planning/presentation/planning_providers.h"

#include "planning_container_fixture.h"
#include "support/workspace_builders.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace kestrune;
using namespace kestrune::test;

namespace {

// Keeps the order of the list, so comparing titles checks the sorting as well as the contents.
QStringList titlesOf(const QList<MilestoneEntity>& milestones)
{
    QStringList titles;
    for (const MilestoneEntity& milestone : milestones)
        titles << milestone.title();
    return titles;
}

class PlanningProvidersTest : public PlanningContainerTest {
protected:
    // Workspace w1 with planning repository p1 (acme/plan).
    void storePlan()
    {
        // The planning repository gets no project id. Tests add their milestones and snapshots
        // after this call and before they first read a provider.
        storeWorkspace("w1");
        storePlanningRepository("p1", "w1", "acme", "plan", "acme/plan");
        select("w1");
    }
};

TEST_F(PlanningProvidersTest, WithoutAWorkspaceEverythingIsEmpty)
{
    // The rows are stored and the selection is then cleared, so the empty results below come from
    // the missing workspace and not from an empty database.
    storePlan();
    select(std::nullopt);

    EXPECT_EQ(settled(planningRepositoryEntityProvider), std::nullopt);
    EXPECT_TRUE(settled(milestonesProvider).isEmpty());
    EXPECT_TRUE(settled(velocitySnapshotsProvider).isEmpty());
    EXPECT_TRUE(container->read(activeMilestonesProvider).isEmpty());
    EXPECT_TRUE(container->read(atRiskMilestonesProvider).isEmpty());
    EXPECT_EQ(container->read(averageVelocityProvider), 0.0);
    // Compared with the service's own answer for empty lists, so this test does not fix what that
    // answer is.
    EXPECT_EQ(container->read(workspaceHealthProvider), WorkspaceHealthService().calculateHealth({}, {}));
    EXPECT_EQ(container->read(planningRepoInfoProvider), std::nullopt);
    EXPECT_EQ(container->read(planningRepoFullNameProvider), std::nullopt);
}

TEST_F(PlanningProvidersTest, DerivedListsAndFiguresFollowTheStoredRows)
{
    storePlan();
    // Stored in an order that matches none of the expected lists, so their order has to come from
    // the providers and the query beneath them.
    storeMilestone("m-late", "p1", "Late", MilestoneState::atRisk, localTime(2024, 7, 1));
    storeMilestone("m-done", "p1", "Done", MilestoneState::completed, localTime(2024, 5, 1));
    storeMilestone("m-soon", "p1", "Soon", MilestoneState::active, localTime(2024, 6, 1));
    storeMilestone("m-open", "p1", "Open", MilestoneState::atRisk, std::nullopt);
    storeSnapshot("s1", "p1", 2.0, localTime(2024, 4, 1));
    storeSnapshot("s2", "p1", 3.0, localTime(2024, 4, 15));
    settled(planningRepositoryEntityProvider);

    // Both lists have to settle before the plain reads below, which take the value of the moment
    // and do not wait.
    const QList<MilestoneEntity> milestones = settled(milestonesProvider);
    const QList<VelocitySnapshotEntity> snapshots = settled(velocitySnapshotsProvider);
    // A missing commit date comes first here, then the dates ascend: Open (none), Done (May 1),
    // Soon (June 1), Late (July 1).
    EXPECT_EQ(titlesOf(milestones), (QStringList{"Open", "Done", "Soon", "Late"}));
    ASSERT_EQ(snapshots.size(), 2);

    // A commit date before none; completed ones left out.
    EXPECT_EQ(titlesOf(container->read(activeMilestonesProvider)), (QStringList{"Soon", "Late", "Open"}));
    // The at-risk list keeps the order of the full list, so Open without a date stands before
    // Late, while the active list above puts it last.
    EXPECT_EQ(titlesOf(container->read(atRiskMilestonesProvider)), (QStringList{"Open", "Late"}));
    // The mean of the two stored velocities: (2.0 + 3.0) / 2 = 2.5.
    EXPECT_DOUBLE_EQ(container->read(averageVelocityProvider), 2.5);
    EXPECT_EQ(container->read(workspaceHealthProvider),
              WorkspaceHealthService().calculateHealth(milestones, snapshots));
}

TEST_F(PlanningProvidersTest, APlanningRepositoryWithoutAProjectHasNoSnapshots)
{
    storePlan();
    storeMilestone("m1", "p1", "First", MilestoneState::active, std::nullopt);
    // This snapshot belongs to p2, while the selected workspace's planning repository is p1, so it
    // must not show up in p1's list.
    storeSnapshot("s1", "p2", 2.0, localTime(2024, 4, 1));

    EXPECT_EQ(settled(planningRepositoryEntityProvider)->projectId(), std::nullopt);
    EXPECT_EQ(titlesOf(settled(milestonesProvider)), QStringList{"First"});
    EXPECT_TRUE(settled(velocitySnapshotsProvider).isEmpty());
}

TEST_F(PlanningProvidersTest, ANewSelectionRederivesTheChain)
{
    storePlan();
    storeWorkspace("w2");
    storePlanningRepository("p2", "w2", "acme", "other", "acme/other");
    storeMilestone("m1", "p1", "Of one", MilestoneState::active, std::nullopt);
    storeMilestone("m2", "p2", "Of two", MilestoneState::active, std::nullopt);
    // The callback does nothing; the subscription is what counts. It keeps the derived list
    // listened to while the test waits and switches workspace, so it has to stay in scope until
    // the end.
    Subscription keep = container->listen(activeMilestonesProvider, [](const QList<MilestoneEntity>&) {});
    ASSERT_TRUE(waitUntil([&] { return container->read(activeMilestonesProvider).size() == 1; }));
    EXPECT_EQ(titlesOf(container->read(activeMilestonesProvider)), QStringList{"Of one"});

    select("w2");

    // Waits for the title and not for the size: both workspaces have one active milestone, so a
    // size of 1 would also be true of the old list.
    ASSERT_TRUE(
        waitUntil([&] { return titlesOf(container->read(activeMilestonesProvider)) == QStringList{"Of two"}; }));
    EXPECT_EQ(container->read(planningRepoFullNameProvider), "acme/other");
}

TEST_F(PlanningProvidersTest, MilestoneByIdIsLoadingThenTheMilestoneOrNothing)
{
    storePlan();
    storeMilestone("m1", "p1", "First", MilestoneState::active, std::nullopt);
    // Just the root is settled. Waiting for the milestones here as well would end the loading
    // state that the next check needs to see.
    settled(planningRepositoryEntityProvider);

    // The live read of the milestones has not answered yet.
    EXPECT_TRUE(container->read(milestoneByIdProvider("unknown")).isLoading());

    settled(milestonesProvider);
    const AsyncValue<std::optional<MilestoneEntity>> unknown = container->read(milestoneByIdProvider("unknown"));
    // Once the list has arrived, an unknown id is data that holds nothing, which callers can tell
    // apart from loading and from an error.
    ASSERT_TRUE(unknown.hasData());
    EXPECT_EQ(unknown.requireValue(), std::nullopt);
    const AsyncValue<std::optional<MilestoneEntity>> known = container->read(milestoneByIdProvider("m1"));
    ASSERT_TRUE(known.hasData());
    EXPECT_EQ(known.requireValue()->title(), "First");
}

TEST(MilestoneWithId, PassesLoadingAndFailureOn)
{
    // The function is called directly with hand-made states, so this test needs neither container
    // nor database. No list exists in either state, so the id plays no part.
    const auto failure = std::make_exception_ptr(std::runtime_error("milestones failed"));
    const AsyncValue<std::optional<MilestoneEntity>> loading =
        milestoneWithId(AsyncValue<QList<MilestoneEntity>>::loading(), "m1");
    const AsyncValue<std::optional<MilestoneEntity>> failed =
        milestoneWithId(AsyncValue<QList<MilestoneEntity>>::error(failure), "m1");

    EXPECT_TRUE(loading.isLoading());
    ASSERT_TRUE(failed.hasError());
    EXPECT_EQ(failed.errorText(), "milestones failed");
}

TEST_F(PlanningProvidersTest, TwoPlanningRepositoriesForAWorkspaceAreTheRootsFailure)
{
    storePlan();
    // A second row for the same workspace: the root provides at most one planning repository, so
    // it fails instead of picking one.
    storePlanningRepository("p2", "w1", "acme", "again", "acme/again");

    // Waiting rethrows the provider's error. The lambda swallows it because the test wants the
    // state the provider is left in, which it reads afterwards.
    const AsyncValue<std::optional<PlanningRepositoryEntity>> root = [&] {
        try {
            settled(planningRepositoryEntityProvider);
        } catch (const std::exception&) {
        }
        return container->read(planningRepositoryEntityProvider);
    }();

    EXPECT_TRUE(root.hasError());
    // The failure stops at the root: the milestones settle as an empty list. Had they passed the
    // error on, this wait would throw.
    EXPECT_TRUE(settled(milestonesProvider).isEmpty());
    EXPECT_EQ(container->read(planningRepoInfoProvider), std::nullopt);
}

TEST_F(PlanningProvidersTest, RepoInfoFromTheRowItself)
{
    storeWorkspace("w1");
    storeRepository("r1", "w1", "elsewhere/else");
    // The row's own owner and name win over the workspace repository it names.
    storePlanningRepository("p1", "w1", "acme", "plan", std::nullopt, std::nullopt, "r1");
    select("w1");
    // The row holds owner and name itself, so the settled root is enough; the fallback test below
    // has to wait for the workspace's repositories too.
    settled(planningRepositoryEntityProvider);

    EXPECT_EQ(container->read(planningRepoInfoProvider), PlanningRepoInfo({.owner = "acme", .repo = "plan"}));
    // No full name stored: owner and name joined.
    EXPECT_EQ(container->read(planningRepoFullNameProvider), "acme/plan");
}

TEST_F(PlanningProvidersTest, RepoInfoThroughTheRepositoryIdFallback)
{
    storeWorkspace("w1");
    storeRepository("r1", "w1", "octo/planning");
    // Owner and name are missing, so they must come from r1. The stored full name differs from
    // r1's on purpose: the two checks at the end show which source each provider used.
    storePlanningRepository("p1", "w1", std::nullopt, std::nullopt, "stored/full-name", std::nullopt, "r1");
    select("w1");
    settled(planningRepositoryEntityProvider);
    Subscription keep = container->listen(planningRepoInfoProvider, [](const std::optional<PlanningRepoInfo>&) {});
    // The fallback needs the workspace's repositories, which may arrive after the root has
    // settled; until then there is no info to read.
    ASSERT_TRUE(waitUntil([&] { return container->read(planningRepoInfoProvider).has_value(); }));

    EXPECT_EQ(container->read(planningRepoInfoProvider), PlanningRepoInfo({.owner = "octo", .repo = "planning"}));
    // The stored full name comes first.
    EXPECT_EQ(container->read(planningRepoFullNameProvider), "stored/full-name");
}

TEST(PlanningRepoInfoFromRepositories, NeedsAKnownIdAndAFullNameOfTwoParts)
{
    // The first repository is given no id, so the "r1" case below relies on the builder's default
    // id.
    const QList<RepositoryEntity> repositories{
        repositoryWith({.name = "planning", .fullName = "octo/planning", .url = "https://github.com/octo/planning"}),
        repositoryWith(
            {.id = "r2", .githubId = 2, .name = "c", .fullName = "a/b/c", .url = "https://github.com/a/b/c"}),
    };
    // r1 splits into exactly two parts, "octo" and "planning". r2 is known, but "a/b/c" has three
    // parts, so it gives nothing; r9 is not in the list, and the last two cases name no
    // repository.
    const struct {
        std::optional<QString> repositoryId;
        std::optional<PlanningRepoInfo> expected;
    } cases[] = {
        {"r1", PlanningRepoInfo({.owner = "octo", .repo = "planning"})},
        {"r2", std::nullopt},
        {"r9", std::nullopt},
        {"", std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        const PlanningRepositoryEntity row({.id = "p1", .workspaceId = "w1", .repositoryId = c.repositoryId});
        // The message names the failing case and prints a missing id as "(none)", so it can be
        // told from an empty one.
        EXPECT_EQ(planningRepoInfoFromRepositories(row, repositories), c.expected)
            << c.repositoryId.value_or("(none)").toStdString();
    }
}

TEST_F(PlanningProvidersTest, NoRepoInfoWithoutOwnerNameOrRepositoryId)
{
    storeWorkspace("w1");
    storeRepository("r1", "w1", "octo/planning");
    // r1 exists in this workspace but the row does not name it, so the provider must not fall back
    // to whichever repository is there.
    storePlanningRepository("p1", "w1", std::nullopt, std::nullopt, std::nullopt, std::nullopt, "");
    select("w1");
    settled(planningRepositoryEntityProvider);

    EXPECT_EQ(container->read(planningRepoInfoProvider), std::nullopt);
    // With no stored full name and no owner and name to join, the full name is missing too.
    EXPECT_EQ(container->read(planningRepoFullNameProvider), std::nullopt);
}

}  // namespace
