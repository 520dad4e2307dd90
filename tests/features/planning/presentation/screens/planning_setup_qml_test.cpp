/*
 * Drives the planning setup screen with simulated typing and mouse input, while a fake GitHub
 * answers the requests. Each test builds a view model on the fixture's container, loads the QML on
 * top of it, then finds items by name and checks what they show. Input travels from the item to
 * the view model and on to the fake or the store, and the outcome comes back later, so a step that
 * depends on it waits first. The view model is declared before the harness, so at the end of a
 * test the screen is destroyed while its view model still exists.
 */
#include "features/planning/presentation/planning_container_fixture.h"
#include "features/planning/presentation/planning_sync_notifier.h"
#include "features/planning/presentation/screens/planning_setup_view_model.h"
#include "platform/ui/message_bar.h"
#include "support/fake_github.h"
#include "support/screen/screen_harness.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace kestrune::test {
namespace {

using Json = nlohmann::ordered_json;

const QUrl kSetupScreen("qrc:/Kestrune/features/planning/presentation/screens/PlanningSetupScreen.qml");

// Gives the tests one selected workspace without a planning repository, two repositories and one
// project. The viewer belongs to no organisation, so no organisation projects are asked for.
class PlanningSetupQmlTest : public PlanningContainerTest {
protected:
    PlanningSetupQmlTest()
    {
        container = makeContainer({githubClientProvider.overrideWithValue(github.client)});
        // The second repository leaves out "private", so the list is also exercised with a row
        // that lacks the field.
        github.answer("GET /user/repos", Json::array({Json{{"full_name", "acme/planning"}, {"private", true}},
                                                      Json{{"full_name", "acme/web"}}}));
        github.answer("GET /user/orgs", Json::array());
        github.projects("graphql viewer", "viewer", Json::array({Json{{"id", "PV_1"}, {"title", "Roadmap"}}}));
        // Configuring acme/planning starts a sync that reads its issues; an empty list lets that
        // sync finish.
        github.answer("GET /repos/acme/planning/issues", Json::array());
        storeWorkspace("w1");
        select("w1");
    }

    void TearDown() override
    {
        // A sync started by a test may outlive the test body. It has to end here, because the fake
        // it talks to is a member of this class and is destroyed before the base class's
        // container.
        EXPECT_TRUE(waitUntil([&] { return !container->notifier(planningSyncProvider)->state().isSyncing(); }));
    }

    FakeGitHub github{GraphQlKeys::projectOwners};
};

TEST_F(PlanningSetupQmlTest, SearchSelectAndConfigure)
{
    PlanningSetupViewModel viewModel(*container, nullptr);
    ScreenHarness screen;
    ASSERT_TRUE(screen.loadScreen(kSetupScreen, &viewModel));
    // Row 1 is acme/web, so once it shows, both repositories have been loaded.
    ASSERT_TRUE(screen.waitUntil([&] { return screen.isShown("planningSetup.repo.1"); }));
    EXPECT_EQ(screen.text("planningSetup.title"), "Set Up Planning");
    EXPECT_TRUE(screen.isShown("planningSetup.project"));
    // On a wide window the column stands in the middle.
    const QQuickItem* options = screen.find("planningSetup.useExisting");
    const QQuickItem* other = screen.find("planningSetup.createNew");
    const qreal left = options->mapToScene(QPointF(0, 0)).x();
    const qreal right = other->mapToScene(QPointF(other->width(), 0)).x();
    // Equal margins mean the column is centred: in a window 1000 wide, a left edge at 200 needs a
    // right edge at 800. The tolerance of 1 allows for rounding to whole pixels.
    EXPECT_NEAR(left, screen.window()->width() - right, 1.0);
    EXPECT_FALSE(screen.isShown("planningSetup.currentConfig"));

    screen.type("planningSetup.search", "PLAN");
    // Row 0 is acme/planning both before and after the search, so the disappearance of row 1 is
    // what proves that the filter has been applied.
    ASSERT_TRUE(screen.waitUntil([&] { return !screen.find("planningSetup.repo.1"); }));
    screen.click("planningSetup.repo.0");
    // The check mark confirms that the pick reached the view model; configuring without one is
    // refused.
    ASSERT_TRUE(screen.waitUntil([&] { return screen.isShown("planningSetup.repo.0.check"); }));
    screen.click("planningSetup.configure");
    ASSERT_TRUE(screen.waitUntil(
        [&] { return container->read(ui::messageBarProvider)->text() == "Planning repository set to acme/planning"; }));
}

TEST_F(PlanningSetupQmlTest, ABlankNewNameShowsTheErrorBox)
{
    PlanningSetupViewModel viewModel(*container, nullptr);
    ScreenHarness screen;
    ASSERT_TRUE(screen.loadScreen(kSetupScreen, &viewModel));
    screen.click("planningSetup.createNew");
    ASSERT_TRUE(screen.waitUntil([&] { return screen.isShown("planningSetup.repoName"); }));
    // Both the label and the hint show, the hint until the first letter.
    EXPECT_EQ(screen.text("planningSetup.repoName.label"), "Repository name");
    EXPECT_TRUE(screen.isShown("planningSetup.repoName.label"));
    EXPECT_EQ(screen.text("planningSetup.repoName.hint"), "e.g., planning, roadmap");
    EXPECT_TRUE(screen.isShown("planningSetup.repoName.hint"));
    // Spaces count as text for the hint, which goes away, but as a blank name for the validation
    // below.
    screen.type("planningSetup.repoName", "   ");
    EXPECT_FALSE(screen.isShown("planningSetup.repoName.hint"));
    EXPECT_TRUE(screen.isShown("planningSetup.repoName.label"));
    screen.click("planningSetup.configure");
    ASSERT_TRUE(screen.waitUntil([&] { return screen.isShown("planningSetup.error"); }));
    EXPECT_EQ(screen.text("planningSetup.errorText"), "Repository name is required");
    // The error can be selected with the mouse and copied.
    EXPECT_EQ(screen.copyByMouse("planningSetup.errorText"), screen.text("planningSetup.errorText"));
}

TEST_F(PlanningSetupQmlTest, WhileBusyTheControlsAreDisabledAndSpin)
{
    // The hold must be in place before the view model exists, since creating that is enough to
    // start loading the repositories.
    github.hold("GET /user/repos");
    PlanningSetupViewModel viewModel(*container, nullptr);
    ScreenHarness screen;
    ASSERT_TRUE(screen.loadScreen(kSetupScreen, &viewModel));
    ASSERT_TRUE(screen.waitUntil([&] { return screen.isShown("planningSetup.reposLoading"); }));
    EXPECT_FALSE(screen.find("planningSetup.refresh")->isEnabled());
    EXPECT_FALSE(screen.isShown("planningSetup.repo.0"));
    github.release();
    ASSERT_TRUE(screen.waitUntil([&] { return screen.isShown("planningSetup.repo.0"); }));
    EXPECT_FALSE(screen.isShown("planningSetup.reposLoading"));
    EXPECT_TRUE(screen.find("planningSetup.refresh")->isEnabled());

    // Creating a repository that GitHub holds: the button spins, disabled, until the answer (a
    // failure here) comes.
    github.hold("POST /user/repos");
    screen.click("planningSetup.createNew");
    ASSERT_TRUE(screen.waitUntil([&] { return screen.isShown("planningSetup.repoName"); }));
    screen.type("planningSetup.repoName", "roadmap");
    // Checked before the click, so that the indicator awaited below can be put down to the click.
    EXPECT_FALSE(screen.isShown("planningSetup.configure.progress"));
    screen.click("planningSetup.configure");
    ASSERT_TRUE(screen.waitUntil([&] { return screen.isShown("planningSetup.configure.progress"); }));
    EXPECT_FALSE(screen.find("planningSetup.configure")->isEnabled());
    // The indicator stands where the label was, the label (which the button keeps) hidden.
    EXPECT_FALSE(screen.isShown("planningSetup.configure.label"));
    github.release();
    ASSERT_TRUE(screen.waitUntil([&] { return screen.isShown("planningSetup.error"); }));
    // A failed attempt must give the button back, enabled and with its label, so that the user can
    // try again.
    EXPECT_TRUE(screen.find("planningSetup.configure")->isEnabled());
    EXPECT_FALSE(screen.isShown("planningSetup.configure.progress"));
    EXPECT_EQ(screen.text("planningSetup.configure"), "Configure Planning");
}

TEST_F(PlanningSetupQmlTest, ARowMakesItsRippleOnlyWhileTouchedAndStillTakesATap)
{
    PlanningSetupViewModel viewModel(*container, nullptr);
    ScreenHarness screen;
    ASSERT_TRUE(screen.loadScreen(kSetupScreen, &viewModel));
    ASSERT_TRUE(screen.waitUntil([&] { return screen.isShown("planningSetup.repo.0"); }));
    QQuickItem* row = screen.find("planningSetup.repo.0");
    // Looks the background up afresh at each call and reads the property by name. A missing
    // background or property reads as false, so the check at rest would pass even if the property
    // were renamed; the wait after the press would then fail.
    const auto rippleLoaded = [&] {
        auto* background = row->property("background").value<QQuickItem*>();
        return background && background->property("rippleLoaded").toBool();
    };
    // At rest the row has the style's delegate height but no ripple.
    EXPECT_FALSE(rippleLoaded());
    EXPECT_GE(row->height(), 48);
    EXPECT_FALSE(screen.isShown("planningSetup.repo.0.check"));

    // Pressed, it has one; once released and left, the ripple fades and goes.
    const QPoint centre = row->mapToScene(QPointF(row->width() / 2, row->height() / 2)).toPoint();
    QTest::mouseMove(screen.window(), centre);
    QTest::mousePress(screen.window(), Qt::LeftButton, Qt::NoModifier, centre);
    ASSERT_TRUE(screen.waitUntil(rippleLoaded));
    // A point near the bottom left corner, outside the centred column: in a window 800 high it is
    // (1, 798).
    const QPoint outside(1, screen.window()->height() - 2);
    // The pointer leaves the row before the button goes up, so the press is not a click and the
    // row must stay unselected. Releasing at the centre would select it and break the check mark
    // test below.
    QTest::mouseMove(screen.window(), outside);
    QTest::mouseRelease(screen.window(), Qt::LeftButton, Qt::NoModifier, outside);
    EXPECT_TRUE(screen.waitUntil([&] { return !rippleLoaded(); }));
    EXPECT_FALSE(screen.isShown("planningSetup.repo.0.check"));

    // A tap still selects the repository, and the row shows the highlight.
    screen.click("planningSetup.repo.0");
    ASSERT_TRUE(screen.waitUntil([&] { return screen.isShown("planningSetup.repo.0.check"); }));
    EXPECT_TRUE(screen.find("planningSetup.repo.0")->property("highlighted").toBool());
}

}  // namespace
}  // namespace kestrune::test
