// The milestone focus section in QML (offscreen): the set-up card without planning, the blocks
// made only while they show, and the critical card, tiles and "more" button with milestones, each
// navigating.
#include "features/cockpit/presentation/milestone_focus_view_model.h"
#include "focus_fixture.h"
#include "support/screen/screen_harness.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>

#include <memory>
#include <stdexcept>

namespace kestrune {
namespace {

using test::milestoneOf;
using test::riskOf;

const QUrl kSection(QStringLiteral("qrc:/Kestrune/features/cockpit/presentation/MilestoneFocusSection.qml"));
const QUrl kTile(QStringLiteral("qrc:/Kestrune/features/planning/presentation/widgets/MilestoneProgressTile.qml"));

// A view model made in a test body is destroyed before these members, so the container and router
// it was given outlive it, while the screen is still there when it goes.
class MilestoneFocusQml : public ::testing::Test {
protected:
    test::FocusFixture f_;
    test::ScreenHarness screen_;
};

TEST_F(MilestoneFocusQml, WithoutPlanningTheSetUpCardAndNoHealthCard)
{
    // An empty optional is a value of the stream and means there is no planning. It differs from a
    // stream that has given nothing yet, which shows the loading block.
    f_.repositories->add(std::nullopt);
    MilestoneFocusViewModel vm(f_.container, &f_.router);
    ASSERT_TRUE(screen_.loadScreen(kSection, &vm, QSize(700, 600)));
    ASSERT_TRUE(screen_.waitUntil([&] { return screen_.isShown("focus.noPlanning"); }));
    EXPECT_TRUE(screen_.isShown("focus.header"));
    EXPECT_FALSE(screen_.isShown("healthCard"));
    screen_.click("focus.noPlanning");
    EXPECT_EQ(f_.router.location(), "/planning/setup");
}

TEST_F(MilestoneFocusQml, EachBlockIsMadeOnlyWhileItShows)
{
    MilestoneFocusViewModel vm(f_.container, &f_.router);
    ASSERT_TRUE(screen_.loadScreen(kSection, &vm, QSize(700, 600)));
    ASSERT_TRUE(screen_.waitUntil([&] { return screen_.isShown("focus.loading"); }));
    // Comparing find() with nullptr asks more than isShown() would: a block that had been made but
    // was hidden would fail here.
    for (const char* other : {"focus.noActive", "focus.error", "focus.noPlanning", "healthCard"})
        EXPECT_EQ(screen_.find(QString::fromLatin1(other)), nullptr) << other;

    // The active list was empty already, so it is the repository's first value that ends the
    // loading.
    f_.repositories->add(test::planningRepositoryWith());
    f_.setActive({});
    ASSERT_TRUE(screen_.waitUntil([&] { return screen_.isShown("focus.noActive"); }));
    EXPECT_EQ(screen_.find("focus.loading"), nullptr);

    // The error takes over although a repository value came before it, and its text is the
    // exception's message after "Error: ".
    f_.repositories->addError(std::make_exception_ptr(std::runtime_error("disk I/O error")));
    ASSERT_TRUE(screen_.waitUntil([&] { return screen_.isShown("focus.error"); }));
    EXPECT_EQ(screen_.text("focus.error"), "Error: disk I/O error");
    EXPECT_EQ(screen_.find("focus.noActive"), nullptr);
}

TEST_F(MilestoneFocusQml, CriticalCardTilesAndMore)
{
    f_.repositories->add(test::planningRepositoryWith());
    // Only m1 carries an error risk, so the critical card counts one and names m1. It is also put
    // in the at-risk list below, which shows that the at-risk tile gives way to the critical card.
    QList<MilestoneEntity> active{
        milestoneOf("m1", "Beta launch", MilestoneState::atRisk, {}, {},
                    {riskOf(SlippageRiskSeverity::error, "Over capacity", "m1", "Needs 12 more points")})};
    for (int i = 2; i <= 5; ++i)
        active.append(milestoneOf(QStringLiteral("m%1").arg(i), QStringLiteral("Milestone %1").arg(i)));
    f_.setActive(active);
    f_.setAtRisk({active.first()});
    MilestoneFocusViewModel vm(f_.container, &f_.router);
    ASSERT_TRUE(screen_.loadScreen(kSection, &vm, QSize(700, 1000)));
    ASSERT_TRUE(screen_.waitUntil([&] { return screen_.isShown("focus.critical"); }));
    // No health score was set, so the card shows here with the noData() score.
    EXPECT_TRUE(screen_.isShown("healthCard"));
    EXPECT_EQ(screen_.text("focus.critical.count"), "Critical Risk");
    EXPECT_EQ(screen_.text("focus.critical.detail"), "Beta launch: Needs 12 more points");
    EXPECT_FALSE(screen_.isShown("focus.atRisk"));
    EXPECT_TRUE(screen_.isShown("focus.tile.2.title"));
    // Tiles are numbered from 0 and stop at three: m1, m2 and m3 get tiles 0 to 2, and the "more"
    // button counts the other 5 - 3 = 2.
    EXPECT_EQ(screen_.find("focus.tile.3.title"), nullptr);
    EXPECT_EQ(screen_.text("focus.more"), "View 2 more milestones");

    // Tile 1 is the second milestone, m2. The section stays loaded after each navigation, so the
    // next click still finds its control, and each expected location differs from the one before
    // it.
    screen_.click("focus.tile.1.title");
    EXPECT_EQ(f_.router.location(), "/planning/milestone/m2");
    screen_.click("focus.critical");
    EXPECT_EQ(f_.router.location(), "/planning/milestone/m1");
    screen_.click("focus.more");
    EXPECT_EQ(f_.router.location(), "/planning");
}

// A new list of active milestones replaces the tiles while the items of the old ones are still
// there: the old items go with the last share of their tiles, and the new tiles open their own.
TEST_F(MilestoneFocusQml, NewTilesReplaceOldOnesThatAreStillShown)
{
    f_.repositories->add(test::planningRepositoryWith());
    f_.setActive(
        {milestoneOf("m1", "Beta launch"), milestoneOf("m2", "Milestone 2"), milestoneOf("m3", "Milestone 3")});
    MilestoneFocusViewModel vm(f_.container, &f_.router);
    ASSERT_TRUE(screen_.loadScreen(kSection, &vm, QSize(700, 1000)));
    ASSERT_TRUE(screen_.waitUntil([&] { return screen_.isShown("focus.tile.2.title"); }));
    // A QPointer turns null when its object is destroyed, so it can tell later whether the old
    // tile has really gone.
    const QPointer<QObject> replaced = vm.tiles().value(0);

    // The rename gives m1 a new tile, m2 drops out, and m3 moves from tile 2 to tile 1.
    f_.setActive({milestoneOf("m1", "Beta launch, renamed"), milestoneOf("m3", "Milestone 3")});
    // Objects given to deleteLater() are destroyed only when their DeferredDelete event is
    // delivered, so it is sent here by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(screen_.waitUntil([&] { return screen_.text("focus.tile.0.title") == "Beta launch, renamed"; }));
    EXPECT_FALSE(replaced);
    EXPECT_EQ(screen_.text("focus.tile.1.title"), "Milestone 3");
    EXPECT_EQ(screen_.find("focus.tile.2"), nullptr);
    screen_.click("focus.tile.1.title");
    EXPECT_EQ(f_.router.location(), "/planning/milestone/m3");
}

// A tile shown after the section that made it has gone keeps its milestone, and a tap on it goes
// nowhere.
TEST_F(MilestoneFocusQml, AShownTileOutlivesTheSectionThatMadeIt)
{
    f_.repositories->add(test::planningRepositoryWith());
    f_.setActive({milestoneOf("m1", "Beta launch")});
    // Held by pointer so that the test can destroy the view model halfway, while the screen still
    // shows its tile.
    auto vm = std::make_unique<MilestoneFocusViewModel>(f_.container, &f_.router);
    const QPointer<QObject> tile = vm->tiles().value(0);
    ASSERT_TRUE(tile);
    // The tile itself is the screen's view model here, so the section's QML takes no part in
    // keeping it.
    ASSERT_TRUE(screen_.loadScreen(kTile, tile, QSize(480, 200)));
    ASSERT_TRUE(screen_.waitUntil([&] { return screen_.isShown("milestoneTile.title"); }));
    screen_.click("milestoneTile.title");
    EXPECT_EQ(f_.router.location(), "/planning/milestone/m1");

    // Moves the router off m1 first. Otherwise a tap that still navigated to m1 would leave the
    // location as it was and pass unnoticed.
    f_.router.go("/planning");
    vm.reset();
    // Delivers any pending deletion, so a tile that was only waiting to be deleted would be gone
    // before the next check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(tile);
    EXPECT_EQ(screen_.text("milestoneTile.title"), "Beta launch");
    screen_.click("milestoneTile.title");
    EXPECT_EQ(f_.router.location(), "/planning");
}

}  // namespace
}  // namespace kestrune
