/*
 * Loads the milestone list screen in QML over stored test data. Each test fills the store, builds
 * a view model from the fixture's container, hands it to the screen and reads items by object
 * name. The sync state comes from a notifier shared by the test and the container, so a test can
 * change it while the screen is open. Tests wait for one visible sign of a change, then check the
 * rest at once.
 */
#include "features/planning/presentation/planning_sync_notifier.h"
#include "features/planning/presentation/screens/milestone_list_view_model.h"
#include "features_planning_providers/planning_container_fixture.h"
#include "features_workspace/spin.h"
#include "support/screen/screen_harness.h"

#include <gtest/gtest.h>

namespace kestrune::test {
namespace {

const QUrl kScreen("qrc:/Kestrune/features/planning/presentation/screens/MilestoneListScreen.qml");

class SettableSyncNotifier : public PlanningSyncNotifier {
public:
    void setSyncing(bool syncing) { setState(PlanningSyncState(syncing, std::nullopt, std::nullopt)); }
};

class MilestoneListQmlTest : public PlanningContainerTest {
protected:
    MilestoneListQmlTest()
    {
        // The override hands out the fixture's own notifier, which exists by now because members
        // are initialised before the constructor body runs.
        container = makeContainer({planningSyncProvider.overrideWith([this] { return syncNotifier; })});
        storeWorkspace("w1");
        select("w1");
    }
    std::shared_ptr<SettableSyncNotifier> syncNotifier = std::make_shared<SettableSyncNotifier>();
};

TEST_F(MilestoneListQmlTest, ChipsFilterTheListAndTheSpinnerReplacesTheSyncButton)
{
    storePlanningRepository("p1", "w1", "acme", "plan", "acme/plan");
    storeMilestone("m1", "p1", "Done", MilestoneState::completed, std::nullopt);
    storeMilestone("m2", "p1", "Going", MilestoneState::active, std::nullopt);
    storeSnapshot("s1", "p1", 2.0, localTime(2024, 4, 1));
    // Declared before the harness, so that the screen is destroyed first and does not outlive the
    // view model it was given.
    MilestoneListViewModel viewModel(*container, nullptr);
    ScreenHarness screen;
    ASSERT_TRUE(screen.loadScreen(kScreen, &viewModel));
    // Rows count from 0, so row 1 on screen means that both stored milestones are listed.
    ASSERT_TRUE(screen.waitUntil([&] { return screen.isShown("milestoneList.milestone.1"); }));
    EXPECT_EQ(screen.text("milestoneList.chip.0.count"), "2");
    EXPECT_TRUE(screen.isShown("milestoneList.velocityCard"));
    EXPECT_TRUE(screen.isShown("milestoneList.push"));
    EXPECT_TRUE(screen.isShown("milestoneList.create"));

    screen.click("milestoneList.chip.3");
    ASSERT_TRUE(screen.waitUntil([&] { return !screen.isShown("milestoneList.milestone.1"); }));
    EXPECT_FALSE(screen.isShown("milestoneList.velocityCard"));

    // Checked while idle, so that its absence below is known to come from the sync state.
    EXPECT_TRUE(screen.isShown("milestoneList.sync"));
    syncNotifier->setSyncing(true);
    ASSERT_TRUE(screen.waitUntil([&] { return screen.isShown("milestoneList.syncing"); }));
    EXPECT_FALSE(screen.isShown("milestoneList.sync"));
}

TEST_F(MilestoneListQmlTest, WithoutAPlanningRepositoryOffersSetUp)
{
    MilestoneListViewModel viewModel(*container, nullptr);
    ScreenHarness screen;
    ASSERT_TRUE(screen.loadScreen(kScreen, &viewModel));
    ASSERT_TRUE(screen.waitUntil([&] { return screen.isShown("milestoneList.setUp"); }));
    EXPECT_FALSE(screen.isShown("milestoneList.create"));
    EXPECT_FALSE(screen.isShown("milestoneList.push"));
    EXPECT_TRUE(screen.isShown("milestoneList.sync"));
}

}  // namespace
}  // namespace kestrune::test
