// Demo mode and GitHub: every screen action that would need GitHub (workspace and planning set-up,
// creating and editing a milestone, the issue picker) says plainly that it needs a sign-in and
// offers one, while the loopback GitHub receives nothing; signing in, once confirmed, leaves the
// demo for the sign-in screen and keeps the demo data.
#include "features/demo/data/demo_seeds.h"
#include "features/demo/presentation/demo_provider.h"
#include "features/planning/presentation/dialogs/create_milestone_view_model.h"
#include "features/planning/presentation/dialogs/edit_milestone_view_model.h"
#include "features/planning/presentation/dialogs/issue_selector_view_model.h"
#include "features/planning/presentation/planning_providers.h"
#include "features/planning/presentation/screens/planning_setup_view_model.h"
#include "features/workspace/presentation/workspace_providers.h"
#include "features/workspace/presentation/workspace_setup_view_model.h"
#include "support/screen/screen_container.h"
#include "support/screen/screen_harness.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace kestrune;
using test::ScreenContainer;

namespace {

// Runs view models against a container holding generated demo data and a session signed in with
// the demo token. SetUp builds that state and the tests act on it through `env`. One test drives
// five view models directly and the other clicks through the workspace set-up screen in QML. Both
// end in signedOutToOnboarding, which looks at the route and the auth state together, and both
// check the requests recorded by `env.github`.
class DemoSignInTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The seeds must be in the database before the workspace is selected, because the selected
        // id refers to a seeded workspace. The assertion on the next line stops a failed
        // generation from surfacing later as an unrelated timeout.
        async::waitFor(env.container().notifier(demoProvider)->generateDemoData());
        ASSERT_FALSE(env.container().read(demoProvider).error());
        env.signedInAs(QString::fromLatin1(AuthNotifier::demoToken), QStringLiteral("Demo User"));
        env.container().notifier(selectedWorkspaceIdProvider)->set(QString(demo_seeds::kWorkspaceId));
    }

    // Runs after the test body's view models are destroyed but while `env` still exists. A round
    // trip through the database lets queued reads finish, processEvents delivers their results,
    // and the explicit DeferredDelete pass is needed because no event loop is running to do it.
    // The rounds repeat because a delivered result can start further work.
    void TearDown() override
    {
        // The screens' reads still under way finish before the container goes.
        for (int i = 0; i < 20; ++i) {
            async::waitFor(env.database->selectRaw(QStringLiteral("SELECT 1")));
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    // Waits for the route first and reads the auth state once it has arrived. If the wait fails,
    // && skips the read and the result is false.
    bool signedOutToOnboarding()
    {
        return ScreenContainer::until([&] { return env.location() == "/onboarding"; })
               && !env.container().read(authStateProvider).requireValue().isAuthenticated();
    }

    ScreenContainer env;
};

TEST_F(DemoSignInTest, EveryGitHubActionAsksForASignInAndNothingIsSent)
{
    ProviderContainer& c = env.container();

    WorkspaceSetupViewModel workspace(c, &env.router());
    // Loading has to end first, or the checks below would see the state before the outcome.
    ASSERT_TRUE(ScreenContainer::until([&] { return !workspace.loading(); }));
    EXPECT_TRUE(workspace.signInNotice()->shown());
    EXPECT_EQ(workspace.errorText(), "");
    EXPECT_FALSE(workspace.showEmpty());

    PlanningSetupViewModel planning(c, &env.router());
    ASSERT_TRUE(ScreenContainer::until([&] { return !planning.reposLoading() && !planning.projectsLoading(); }));
    EXPECT_TRUE(planning.signInNotice()->shown());
    EXPECT_EQ(planning.errorText(), "");
    EXPECT_EQ(planning.projectsErrorText(), "");

    CreateMilestoneViewModel create(c, StartPlanningSync{});
    // createMilestone is called once a repository is configured, so the notice is tested with that
    // precondition met.
    ASSERT_TRUE(ScreenContainer::until([&] { return create.repositoryConfigured(); }));
    create.setTitle("M7");
    async::waitFor(create.createMilestone());
    EXPECT_TRUE(create.signInNotice()->shown());
    EXPECT_EQ(create.errorText(), "");

    // The subscription is held in a local so the provider stays listened to while its list loads.
    // The wait also requires a non-empty list, since first() below must not be called on an empty
    // one.
    Subscription milestones = c.listen(milestonesProvider, [](const AsyncValue<QList<MilestoneEntity>>&) {});
    ASSERT_TRUE(ScreenContainer::until([&] {
        const auto list = c.read(milestonesProvider);
        return list.hasData() && !list.requireValue().isEmpty();
    }));
    EditMilestoneViewModel edit(c, c.read(milestonesProvider).requireValue().first(), StartPlanningSync{});
    async::waitFor(edit.updateMilestone());
    EXPECT_TRUE(edit.signInNotice()->shown());
    EXPECT_EQ(edit.errorText(), "");

    Subscription repositories =
        c.listen(workspaceRepositoriesProvider, [](const AsyncValue<QList<RepositoryEntity>>&) {});
    ASSERT_TRUE(ScreenContainer::until([&] {
        const auto list = c.read(workspaceRepositoriesProvider);
        return list.hasData() && !list.requireValue().isEmpty();
    }));
    // The selector comes from the picker of `create`, which is why signing in from it can finish
    // that dialog too. The cast gives null for another type, so it is asserted before use.
    auto* selector = qobject_cast<IssueSelectorViewModel*>(create.picker().openSelector(0));
    ASSERT_TRUE(selector);
    selector->chooseRepository(c.read(workspaceRepositoriesProvider).requireValue().first().fullName());
    // Waits for Loading to end, not for SignIn itself, so a wrong outcome fails the comparison
    // below with its value instead of timing out.
    ASSERT_TRUE(ScreenContainer::until(
        [&] { return selector->issuesState() != IssueSelectorViewModel::IssuesState::Loading; }));
    EXPECT_EQ(selector->issuesState(), IssueSelectorViewModel::IssuesState::SignIn);
    EXPECT_TRUE(selector->signInNotice()->shown());

    // Checked before signing in, so it covers the five view models' work up to here.
    EXPECT_TRUE(env.github.requests().empty());

    // From the issue picker, signing in closes the picker and its milestone dialog first.
    QSignalSpy selectorDone(selector, &IssueSelectorViewModel::finished);
    // Both spies are attached before signIn, because a spy misses signals emitted earlier. The
    // counts are then read with no wait, so both signals must arrive during the call.
    QSignalSpy dialogDone(&create, &MilestoneFormViewModel::finished);
    selector->signInNotice()->signIn();
    EXPECT_EQ(selectorDone.count(), 1);
    ASSERT_EQ(dialogDone.count(), 1);
    // First emission, first argument: the dialog finishes with false.
    EXPECT_EQ(dialogDone.at(0).at(0).toBool(), false);
    EXPECT_TRUE(signedOutToOnboarding());
    EXPECT_GT(env.count("team_members"), 0);  // the demo data stays
}

TEST_F(DemoSignInTest, WorkspaceSetUpShowsTheNoticeAndItsSignInLeadsToTheSignInScreen)
{
    // Declared before the harness, so it is destroyed after it and outlives the screen bound to
    // it.
    WorkspaceSetupViewModel vm(env.container(), &env.router());
    test::ScreenHarness ui;
    ASSERT_TRUE(ui.loadScreen(QUrl("qrc:/Kestrune/features/workspace/presentation/WorkspaceSetupScreen.qml"), &vm));
    ASSERT_TRUE(ui.waitUntil([&] { return ui.isShown("workspaceSetup.signInNotice"); }));
    EXPECT_EQ(ui.text("workspaceSetup.signInNotice.text"), GitHubSignInRequired::text);
    EXPECT_FALSE(ui.isShown("workspaceSetup.errorCard"));
    EXPECT_FALSE(ui.isShown("workspaceSetup.empty"));
    // It asks first: Cancel keeps the demo and the screen as they were.
    ui.click("workspaceSetup.signIn");
    ASSERT_TRUE(ui.waitUntil([&] { return ui.isShown("workspaceSetup.leaveDemo.cancel"); }));
    EXPECT_EQ(ui.text("workspaceSetup.leaveDemo.confirm"), "Leave Demo");
    ui.click("workspaceSetup.leaveDemo.cancel");
    // Gone once the focus is back on the button that asked.
    ASSERT_TRUE(ui.waitUntil([&] { return ui.focused() == "workspaceSetup.signIn"; }));
    EXPECT_TRUE(ui.isShown("workspaceSetup.signInNotice"));
    // The demo session counts as authenticated, so the signed-out check at the end proves a real
    // change.
    EXPECT_TRUE(env.container().read(authStateProvider).requireValue().isAuthenticated());
    ui.click("workspaceSetup.signIn");
    ASSERT_TRUE(ui.waitUntil([&] { return ui.isShown("workspaceSetup.leaveDemo.confirm"); }));
    ui.click("workspaceSetup.leaveDemo.confirm");
    EXPECT_TRUE(signedOutToOnboarding());
    EXPECT_TRUE(env.github.requests().empty());
    EXPECT_FALSE(env.capture.anyContains(AuthNotifier::demoToken));
}

}  // namespace
