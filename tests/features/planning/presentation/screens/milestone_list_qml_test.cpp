/*
 * Loads the milestone list's QML screen in a test window over a view model and a provider
 * container, then drives it by clicks, keys and accessibility actions and checks what the window
 * shows. Data goes in through the fixture's store helpers or a replaced sync notifier, reaches the
 * view model through providers and comes out as items looked up by name. Those updates need turns
 * of the event loop, so the tests wait for a condition before they judge the screen. Each test
 * declares the view model before the harness, so the harness is destroyed first and the QML never
 * outlives the object it reads.
 */
#include "app.h"
#include "core/routing/screen_registry.h"
#include "features/planning/presentation/planning_container_fixture.h"
#include "features/planning/presentation/planning_providers.h"
#include "features/planning/presentation/planning_sync_notifier.h"
#include "features/planning/presentation/screens/milestone_list_view_model.h"
#include "support/screen/screen_harness.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QCoreApplication>
#include <QPointer>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>

namespace kestrune::test {
namespace {

// The page that a test loads with a view model of its own making; the test of the registered
// screens takes the URL from each registry entry instead.
const QUrl kScreen("qrc:/Kestrune/features/planning/presentation/screens/MilestoneListScreen.qml");

// Opens the base class's setState to the tests, so the syncing flag can be turned on and off
// without a sync running.
class SettableSyncNotifier : public PlanningSyncNotifier {
public:
    // Replaces the whole state: both optionals are emptied on each call, so nothing of an earlier
    // state carries over.
    void setSyncing(bool syncing) { setState(PlanningSyncState(syncing, std::nullopt, std::nullopt)); }
};

// A planning sync whose steps do nothing: what is left is the run's state and the invalidation of
// the planning providers that ends every successful run.
class EmptyStepsSyncNotifier : public PlanningSyncNotifier {
protected:
    // Finishes at once with 0 and never calls the progress callback, so a run over this step
    // reports no progress and touches no data.
    QCoro::Task<qint64> runMilestoneSync(PlanningSyncService::ProgressCallback, QString, QString, QString,
                                         std::optional<QString>) override
    {
        co_return 0;
    }
    // The bare co_return is what makes each of these bodies a coroutine; with an empty body they
    // would have no Task to return.
    QCoro::Task<> runVelocitySync(QString, QString) override { co_return; }
    QCoro::Task<> runBaselineCapture(QString) override { co_return; }
    QCoro::Task<> runSlippageAnalysis(QString) override { co_return; }
};

// A test starts with workspace w1 stored and selected but with no planning repository; one that
// needs milestones stores p1 first.
class MilestoneListQmlTest : public PlanningContainerTest {
protected:
    MilestoneListQmlTest()
    {
        // The override reads syncNotifier when the provider is built, and the member already has
        // its value when this constructor body runs. The container must be in place before select
        // is called.
        container = makeContainer({planningSyncProvider.overrideWith([this] { return syncNotifier; })});
        storeWorkspace("w1");
        select("w1");
    }
    // A router with the list's page and the milestone page, both empty.
    static std::unique_ptr<routing::Router> milestoneRouter()
    {
        routing::RouterConfig routes;
        // The page has an empty URL and so no QML to load: what the tests look at is the router's
        // location, which the page takes from the route state.
        const routing::PageBuilder page = [](const routing::RouteState& s) {
            return new routing::Page(s.pageKey, QUrl(), nullptr, s.location);
        };
        routes.routes = {routing::Route{"/", page}, routing::Route{"/planning/milestone/:id", page}};
        return std::make_unique<routing::Router>(std::move(routes));
    }

    // The planning repository p1 with `count` active milestones, a day apart.
    void storeActiveMilestones(int count)
    {
        storePlanningRepository("p1", "w1", "acme", "plan", "acme/plan");
        // Ids are padded to two digits so that they sort as text in the order of their dates: a
        // count of 12 gives m00, dated 1 June, to m11, dated 12 June.
        for (int i = 0; i < count; ++i)
            storeMilestone(QStringLiteral("m%1").arg(i, 2, 10, QLatin1Char('0')), "p1",
                           QStringLiteral("Milestone %1").arg(i), MilestoneState::active,
                           localTime(2024, 6, 1).addDays(i));
    }

    // Shared with the container, so a test can change the very state that the view model follows.
    std::shared_ptr<SettableSyncNotifier> syncNotifier = std::make_shared<SettableSyncNotifier>();
};

// One completed and one active milestone make the All chip count 2, and a single snapshot is
// enough for the velocity card to show.
TEST_F(MilestoneListQmlTest, ChipsFilterTheListAndTheSpinnerReplacesTheSyncButton)
{
    storePlanningRepository("p1", "w1", "acme", "plan", "acme/plan");
    storeMilestone("m1", "p1", "Done", MilestoneState::completed, std::nullopt);
    storeMilestone("m2", "p1", "Going", MilestoneState::active, std::nullopt);
    storeSnapshot("s1", "p1", 2.0, localTime(2024, 4, 1));
    // No router is passed, as this test opens no milestone.
    MilestoneListViewModel viewModel(*container, nullptr);
    ScreenHarness screen;
    ASSERT_TRUE(screen.loadScreen(kScreen, &viewModel));
    ASSERT_TRUE(screen.waitUntil([&] { return screen.isShown("milestoneList.milestone.1"); }));
    EXPECT_EQ(screen.text("milestoneList.chip.0.count"), "2");
    EXPECT_TRUE(screen.isShown("milestoneList.velocityCard"));
    EXPECT_TRUE(screen.isShown("milestoneList.push"));
    EXPECT_TRUE(screen.isShown("milestoneList.create"));

    // Chip 3 is Completed, which leaves one of the two milestones. The tile at row 1 going away is
    // therefore the sign that the filter has reached the view, and the card can be checked right
    // after it.
    screen.click("milestoneList.chip.3");
    ASSERT_TRUE(screen.waitUntil([&] { return !screen.isShown("milestoneList.milestone.1"); }));
    EXPECT_FALSE(screen.isShown("milestoneList.velocityCard"));

    EXPECT_TRUE(screen.isShown("milestoneList.sync"));
    // The flag is set on the notifier and not on the view model, so the change comes to the screen
    // by the same way as that of a running sync.
    syncNotifier->setSyncing(true);
    ASSERT_TRUE(screen.waitUntil([&] { return screen.isShown("milestoneList.syncing"); }));
    EXPECT_FALSE(screen.isShown("milestoneList.sync"));
}

// What a screen reader is told: each chip a radio button named with its count, checked while its
// filter is chosen, also once another is chosen through its press action; each tile named with
// what it shows.
TEST_F(MilestoneListQmlTest, AScreenReaderHearsWhichChipIsOnAndWhatTheTilesShow)
{
    storePlanningRepository("p1", "w1", "acme", "plan", "acme/plan");
    storeMilestone("m1", "p1", "Done", MilestoneState::completed, std::nullopt);
    storeMilestone("m2", "p1", "Going", MilestoneState::active, std::nullopt);
    MilestoneListViewModel viewModel(*container, nullptr);
    ScreenHarness screen;
    ASSERT_TRUE(screen.loadScreen(kScreen, &viewModel));
    ASSERT_TRUE(screen.waitUntil([&] { return screen.isShown("milestoneList.milestone.1"); }));
    // Looks the item up anew on each call, so no interface pointer is kept across a change of
    // filter. The result can be null, which is why chip 3 is checked before it is used.
    const auto accessible = [&](const QString& name) {
        return QAccessible::queryAccessibleInterface(screen.find(name));
    };
    // Gathers the names of all checked chips. Comparing the result with a list of one name proves
    // two things at once: that the expected chip is on and that the other three are off.
    const auto chipsOn = [&] {
        QStringList on;
        for (int i = 0; i < 4; ++i)
            if (QAccessibleInterface* chip = accessible(QStringLiteral("milestoneList.chip.%1").arg(i));
                chip->state().checked)
                on << chip->text(QAccessible::Name);
        return on;
    };
    ASSERT_NE(accessible("milestoneList.chip.3"), nullptr);
    EXPECT_EQ(accessible("milestoneList.chip.3")->role(), QAccessible::RadioButton);
    EXPECT_TRUE(accessible("milestoneList.chip.3")->state().checkable);
    // The name joins the label and the count: one completed and one active milestone give "All,
    // 2".
    EXPECT_EQ(chipsOn(), QStringList{"All, 2"});
    // Both milestones are undated, so the names are sorted before they are compared and the test
    // does not depend on which tile comes first.
    QStringList tiles{accessible("milestoneList.milestone.0.tap")->text(QAccessible::Name),
                      accessible("milestoneList.milestone.1.tap")->text(QAccessible::Name)};
    tiles.sort();
    EXPECT_EQ(tiles, (QStringList{"Done, completed, 0 % complete, Refinement phase",
                                  "Going, active, 0 % complete, Refinement phase"}));

    // Chooses the filter through the accessibility interface alone, with no mouse or key event,
    // and must have the same effect as a click.
    accessible("milestoneList.chip.3")->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_TRUE(screen.waitUntil([&] { return !screen.isShown("milestoneList.milestone.1"); }));
    EXPECT_EQ(chipsOn(), QStringList{"Completed, 1"});
    // With the active milestone filtered out, row 0 can only be the completed one.
    EXPECT_EQ(accessible("milestoneList.milestone.0.tap")->text(QAccessible::Name),
              "Done, completed, 0 % complete, Refinement phase");
}

TEST_F(MilestoneListQmlTest, WithoutAPlanningRepositoryOffersSetUp)
{
    // The fixture stores no planning repository, so the screen has nothing to list and offers the
    // set-up button in its place.
    MilestoneListViewModel viewModel(*container, nullptr);
    ScreenHarness screen;
    ASSERT_TRUE(screen.loadScreen(kScreen, &viewModel));
    ASSERT_TRUE(screen.waitUntil([&] { return screen.isShown("milestoneList.setUp"); }));
    // The settings icon beside the label, not a character in it.
    EXPECT_EQ(screen.text("milestoneList.setUp"), "Set Up Planning");
    EXPECT_EQ(screen.find("milestoneList.setUp")->property("glyph").toString(), QString(QChar(0xe8b8)));
    // Create and push are hidden while there is no planning repository; the sync button stays.
    EXPECT_FALSE(screen.isShown("milestoneList.create"));
    EXPECT_FALSE(screen.isShown("milestoneList.push"));
    EXPECT_TRUE(screen.isShown("milestoneList.sync"));
}

TEST_F(MilestoneListQmlTest, TilesShowEachMilestoneAndATapOpensIt)
{
    storePlanningRepository("p1", "w1", "acme", "plan", "acme/plan");
    // Stored in the opposite order to the one expected on the screen: the at-risk milestone of 1
    // June must come before the active one of 1 July.
    storeMilestone("m1", "p1", "Later", MilestoneState::active, localTime(2024, 7, 1));
    storeMilestone("m2", "p1", "Sooner", MilestoneState::atRisk, localTime(2024, 6, 1));
    const std::unique_ptr<routing::Router> router = milestoneRouter();
    MilestoneListViewModel viewModel(*container, router.get());
    ScreenHarness screen;
    ASSERT_TRUE(screen.loadScreen(kScreen, &viewModel));
    ASSERT_TRUE(screen.waitUntil([&] { return screen.isShown("milestoneList.milestone.1"); }));
    EXPECT_EQ(screen.text("milestoneList.milestone.0.title"), "Sooner");
    EXPECT_EQ(screen.text("milestoneList.milestone.1.title"), "Later");
    EXPECT_TRUE(screen.isShown("milestoneList.milestone.0.banner"));
    EXPECT_FALSE(screen.isShown("milestoneList.empty"));
    // 16 from the sides.
    QQuickItem* tile = screen.find("milestoneList.milestone.1");
    // Scene coordinates count from the window's top left corner. A left edge at 16 and a width of
    // the window's less 32 leave 16 on the right as well.
    const QPointF topLeft = tile->mapToScene(QPointF(0, 0));
    EXPECT_EQ(topLeft.x(), 16);
    EXPECT_EQ(tile->width(), screen.window()->width() - 32);

    // A new list changes the tile in place: the same item shows the new title.
    storeMilestone("m1", "p1", "Later, renamed", MilestoneState::active, localTime(2024, 7, 1));
    ASSERT_TRUE(screen.waitUntil([&] { return screen.text("milestoneList.milestone.1.title") == "Later, renamed"; }));
    // Compares pointers, because a tile built anew would show the right title too and only its
    // address would tell.
    EXPECT_EQ(screen.find("milestoneList.milestone.1"), tile);

    // Milestone m1 stands at row 1, so the path shows that the tile opens its milestone by id and
    // not by row number.
    screen.click("milestoneList.milestone.1.tap");
    ASSERT_TRUE(screen.waitUntil([&] { return router->location() == "/planning/milestone/m1"; }));

    // One milestone is active and the other at risk, so Completed matches neither and the list
    // gives way to that filter's own empty text.
    screen.click("milestoneList.chip.3");
    ASSERT_TRUE(screen.waitUntil([&] { return screen.isShown("milestoneList.empty"); }));
    EXPECT_EQ(screen.text("milestoneList.empty"), "No completed milestones");
    EXPECT_FALSE(screen.isShown("milestoneList.milestone.0"));
}

// The list lets a row's tile go as the row goes, while the view still has the row's item until it
// lays out again: the item keeps showing its milestone meanwhile, and then goes with its tile.
TEST_F(MilestoneListQmlTest, ARowThatGoesKeepsItsTileUntilItsItemGoes)
{
    storeActiveMilestones(3);
    MilestoneListViewModel viewModel(*container, nullptr);
    ScreenHarness screen;
    // The window is high enough for all three tiles to show, so the row that goes has an item on
    // the screen.
    ASSERT_TRUE(screen.loadScreen(kScreen, &viewModel, QSize(900, 700)));
    MilestoneTileListModel* rows = viewModel.milestoneModel();
    ASSERT_TRUE(screen.waitUntil([&] { return rows->count() == 3 && screen.isShown("milestoneList.milestone.2"); }));
    // A copy of the list, so the entities are still at hand once the model has dropped one.
    const QList<MilestoneEntity> shown = rows->milestones();
    // A QPointer turns null when its object is destroyed. That lets the test watch the title item
    // and the tile's view model go without touching freed memory.
    const QPointer<QQuickItem> leaving = screen.find("milestoneList.milestone.1.title");
    const QPointer<MilestoneProgressTileViewModel> gone = rows->tileAt(1);
    ASSERT_TRUE(leaving);
    const QString title = leaving->property("text").toString();

    // Takes out the middle row of three straight on the model, leaving the first and the last.
    rows->setMilestones({shown.at(0), shown.at(2)});
    // Delivers the deferred deletions only, before the view has laid out again. A tile that the
    // model had handed to deleteLater at once would die here, and the item still on the screen
    // would lose its title.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(leaving);
    EXPECT_EQ(leaving->property("text").toString(), title);

    // Both must go in the end: an item that stayed would be a ghost row, and a tile that stayed
    // would be a leak.
    ASSERT_TRUE(screen.waitUntil([&] { return !leaving && !gone; }));
    // The third milestone has moved up from row 2 to row 1.
    EXPECT_EQ(screen.text("milestoneList.milestone.1.title"), shown.at(2).title());
}

TEST_F(MilestoneListQmlTest, APlanningSyncKeepsTheRowsAndTheScrollPosition)
{
    // A run of the notifier's own sync is needed here, not just a flag, since the invalidation at
    // its end is what could disturb the list.
    auto notifier = std::make_shared<EmptyStepsSyncNotifier>();
    container = makeContainer({planningSyncProvider.overrideWith([notifier] { return notifier; })});
    // The fixture's selection was made with the container replaced above, so w1 is selected again
    // in the new one. This has to come before the view model is made on it.
    select("w1");
    storePlanningRepository("p1", "w1", "acme", "plan", "acme/plan");
    for (int i = 0; i < 20; ++i)
        storeMilestone(QStringLiteral("m%1").arg(i, 2, 10, QLatin1Char('0')), "p1",
                       QStringLiteral("Milestone %1").arg(i), MilestoneState::active, localTime(2024, 6, 1).addDays(i));
    MilestoneListViewModel viewModel(*container, nullptr);
    ScreenHarness screen;
    ASSERT_TRUE(screen.loadScreen(kScreen, &viewModel, QSize(900, 700)));
    MilestoneTileListModel* rows = viewModel.milestoneModel();
    ASSERT_TRUE(screen.waitUntil([&] { return rows->count() == 20 && screen.isShown("milestoneList.milestone.0"); }));
    QQuickItem* list = screen.find("milestoneList.content");
    ASSERT_NE(list, nullptr);
    const auto contentY = [list] { return list->property("contentY").toReal(); };
    // The top of a list view is at originY, which need not be 0 when the list has a header, so the
    // 900 are added to it.
    list->setProperty("contentY", list->property("originY").toReal() + 900);
    ASSERT_TRUE(screen.waitUntil([&] { return screen.isShown("milestoneList.milestone.8"); }));
    // Read after the wait, so this is the position at which the view has settled.
    const qreal scrolled = contentY();
    // The tile of each row as it is before the sync; the same pointers must stand at the same rows
    // afterwards.
    QList<MilestoneProgressTileViewModel*> tiles;
    for (int row = 0; row < rows->count(); ++row)
        tiles << rows->tileAt(row);
    QQuickItem* shownTile = screen.find("milestoneList.milestone.8");

    // These three signals make a view drop or create items, which would lose the scroll position.
    // Data changes are not counted, as the rows outlive them.
    int removed = 0, inserted = 0, reset = 0;
    QObject::connect(rows, &QAbstractItemModel::rowsRemoved, [&] { ++removed; });
    QObject::connect(rows, &QAbstractItemModel::rowsInserted, [&] { ++inserted; });
    QObject::connect(rows, &QAbstractItemModel::modelReset, [&] { ++reset; });
    // The body as it stands at each change of it and of the sync state (which a sync changes).
    QList<MilestoneListViewModel::Body> bodies;
    // Noting the body at each signal catches a short spell of Loading between two turns of the
    // event loop, which a single look at the end would miss.
    const auto note = [&] { bodies << viewModel.body(); };
    QObject::connect(&viewModel, &MilestoneListViewModel::bodyChanged, note);
    QObject::connect(&viewModel, &MilestoneListViewModel::isSyncingChanged, note);

    async::waitFor(notifier->sync());
    // A failed run might not reach the invalidation, and the checks below would then pass without
    // having tested anything.
    ASSERT_FALSE(notifier->state().error().has_value());
    // Let the reloaded providers deliver and the view lay out again.
    ASSERT_TRUE(screen.waitUntil([&] { return container->read(milestonesProvider).hasData(); }));
    // Gives late row changes and layout a few more turns, so that they are counted before the
    // checks below.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();

    // An empty list would mean that no signal came, and the check for Loading would then hold for
    // nothing.
    EXPECT_FALSE(bodies.isEmpty());
    EXPECT_FALSE(bodies.contains(MilestoneListViewModel::Body::Loading));
    // No counter can be negative, so a sum of 0 means that each of them is 0.
    EXPECT_EQ(removed + inserted + reset, 0);
    ASSERT_EQ(rows->count(), 20);
    for (int row = 0; row < rows->count(); ++row)
        EXPECT_EQ(rows->tileAt(row), tiles.at(row)) << row;
    // Compared exactly: the list must not have moved at all, not even by a jump to the top and
    // back that ends a little off.
    EXPECT_EQ(contentY(), scrolled);
    EXPECT_EQ(screen.find("milestoneList.milestone.8"), shownTile);
    EXPECT_FALSE(screen.isShown("milestoneList.loading"));

    // Scrolled to its end, the last tile stands clear of the create button.
    QMetaObject::invokeMethod(list, "positionViewAtEnd");
    ASSERT_TRUE(screen.waitUntil([&] { return screen.isShown("milestoneList.milestone.19"); }));
    QQuickItem* last = screen.find("milestoneList.milestone.19");
    const QQuickItem* create = screen.find("milestoneList.create");
    // The scene's y grows downwards, so the tile's bottom edge must be at or above the button's
    // top edge.
    EXPECT_LE(last->mapToScene(QPointF(0, last->height())).y(), create->mapToScene(QPointF(0, 0)).y());
}

TEST_F(MilestoneListQmlTest, ChipsAndTilesFromTheKeyboard)
{
    storePlanningRepository("p1", "w1", "acme", "plan", "acme/plan");
    storeMilestone("m1", "p1", "Going", MilestoneState::active, localTime(2024, 7, 1));
    const std::unique_ptr<routing::Router> router = milestoneRouter();
    MilestoneListViewModel viewModel(*container, router.get());
    ScreenHarness screen;
    ASSERT_TRUE(screen.loadScreen(kScreen, &viewModel));
    ASSERT_TRUE(screen.waitUntil([&] { return screen.isShown("milestoneList.milestone.0"); }));

    // Space on the "Completed" chip filters, Enter on "All" brings the tile back.
    ASSERT_TRUE(screen.tabTo("milestoneList.chip.3"));
    EXPECT_TRUE(screen.isShown("milestoneList.chip.3.focusRing"));
    screen.press(Qt::Key_Space);
    ASSERT_TRUE(screen.waitUntil([&] { return screen.isShown("milestoneList.empty"); }));
    // From chip 3 back to chip 0 takes three steps of Shift+Tab, which also shows that each chip
    // is a stop of its own.
    for (int i = 0; i < 3; ++i)
        screen.press(Qt::Key_Tab, Qt::ShiftModifier);
    ASSERT_EQ(screen.focused(), "milestoneList.chip.0");
    // The ring follows the focus: the chip that was left no longer has it, although its filter is
    // still the chosen one.
    EXPECT_FALSE(screen.isShown("milestoneList.chip.3.focusRing"));
    screen.press(Qt::Key_Return);
    ASSERT_TRUE(screen.waitUntil([&] { return screen.isShown("milestoneList.milestone.0"); }));

    // The tile: in the Tab chain after the chips, with its ring; Enter opens it.
    ASSERT_TRUE(screen.tabTo("milestoneList.milestone.0.tap"));
    EXPECT_TRUE(screen.isShown("milestoneList.milestone.0.tap.focusRing"));
    screen.press(Qt::Key_Return);
    EXPECT_TRUE(screen.waitUntil([&] { return router->location() == "/planning/milestone/m1"; }));
}

// The tile that takes the focus from Tab shows its ring and is scrolled into view.
TEST_F(MilestoneListQmlTest, TabbingThroughTheTilesKeepsTheFocusedOneInView)
{
    storeActiveMilestones(12);
    MilestoneListViewModel viewModel(*container, nullptr);
    ScreenHarness screen;
    // At a height of 500 not all twelve tiles fit, so moving the focus down has to scroll.
    ASSERT_TRUE(screen.loadScreen(kScreen, &viewModel, QSize(900, 500)));
    ASSERT_TRUE(screen.waitUntil([&] { return screen.isShown("milestoneList.milestone.0"); }));
    QQuickItem* list = screen.find("milestoneList.content");
    ASSERT_NE(list, nullptr);
    const qreal top = list->property("contentY").toReal();
    // Taken once in scene coordinates: scrolling moves the content inside the list while the list
    // itself stays where it is.
    const QRectF viewport = list->mapRectToScene(QRectF(0, 0, list->width(), list->height()));

    ASSERT_TRUE(screen.tabTo("milestoneList.milestone.0.tap"));
    // Five presses of Tab go from row 0 to row 5, and each must land on the next tile without a
    // stop in between.
    for (int row = 1; row < 6; ++row) {
        SCOPED_TRACE(row);
        screen.press(Qt::Key_Tab);
        const QString tap = QStringLiteral("milestoneList.milestone.%1.tap").arg(row);
        ASSERT_EQ(screen.focused(), tap);
        // The ring is waited for, so the view has had time to react to the new focus before the
        // position is measured.
        ASSERT_TRUE(screen.waitUntil([&] { return screen.isShown(tap + ".focusRing"); }));
        EXPECT_FALSE(screen.isShown(QStringLiteral("milestoneList.milestone.%1.tap.focusRing").arg(row - 1)));
        QQuickItem* tile = screen.find(tap);
        // The whole tap area must lie inside the viewport; a tile cut off at the lower edge fails.
        EXPECT_TRUE(viewport.contains(tile->mapRectToScene(QRectF(0, 0, tile->width(), tile->height()))));
    }
    // Proves that the list did scroll. If all six tiles had fitted from the start, the checks in
    // the loop would hold without it.
    EXPECT_GT(list->property("contentY").toReal(), top);
}

// The chips and the velocity card are the list's header: the list stays at its top when the card
// arrives after the tiles, and when a filter hides it and another brings it back.
TEST_F(MilestoneListQmlTest, OpensAtItsTopAfterTheVelocityArrivesAndAfterCompletedBackToAll)
{
    storeActiveMilestones(12);
    MilestoneListViewModel viewModel(*container, nullptr);
    ScreenHarness screen;
    ASSERT_TRUE(screen.loadScreen(kScreen, &viewModel, QSize(900, 700)));
    ASSERT_TRUE(screen.waitUntil([&] { return screen.isShown("milestoneList.milestone.0"); }));
    QQuickItem* list = screen.find("milestoneList.content");
    // The top is originY and not 0, because the origin of a list view can shift when its header
    // changes height.
    const auto atTop = [list] { return list->property("contentY").toReal() == list->property("originY").toReal(); };
    EXPECT_TRUE(atTop());
    EXPECT_FALSE(screen.isShown("milestoneList.velocityCard"));

    // Stored only after the tiles are shown, and the provider is then invalidated so that it reads
    // them: this makes the card arrive late.
    storeSnapshot("s1", "p1", 2.0, localTime(2024, 4, 1));
    storeSnapshot("s2", "p1", 3.0, localTime(2024, 4, 15));
    container->invalidate(velocitySnapshotsProvider);
    ASSERT_TRUE(screen.waitUntil([&] { return screen.isShown("milestoneList.velocityCard"); }));
    // A wrong scroll position may come only with a later layout, so a few turns pass before the
    // check.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_TRUE(atTop());
    EXPECT_TRUE(screen.isShown("milestoneList.chip.0"));

    // Completed hides the card, which makes the header shorter, and All makes it taller again; the
    // list must be at its top after both.
    screen.click("milestoneList.chip.3");
    ASSERT_TRUE(screen.waitUntil([&] { return !screen.isShown("milestoneList.velocityCard"); }));
    EXPECT_TRUE(atTop());
    screen.click("milestoneList.chip.0");
    ASSERT_TRUE(screen.waitUntil([&] { return screen.isShown("milestoneList.velocityCard"); }));
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_TRUE(atTop());
    // The chips are part of the header, so seeing the first one confirms that the header itself is
    // in view.
    EXPECT_TRUE(screen.isShown("milestoneList.chip.0"));
}

TEST_F(MilestoneListQmlTest, ReturnEnterAndThePressActionOnTheCreateButtonOpenTheDialog)
{
    storePlanningRepository("p1", "w1", "acme", "plan", "acme/plan");
    storeMilestone("m1", "p1", "Going", MilestoneState::active, localTime(2024, 7, 1));
    MilestoneListViewModel viewModel(*container, nullptr);
    ScreenHarness screen;
    ASSERT_TRUE(screen.loadScreen(kScreen, &viewModel));
    // The dialog is made in the engine of the window; the harness's view is made in C++.
    QQmlEngine::setContextForObject(screen.window(), qmlEngine(screen.find("milestoneList"))->rootContext());
    ASSERT_TRUE(screen.waitUntil([&] { return screen.isShown("milestoneList.create"); }));
    // Qt reports the main Enter key as Key_Return and the one on the keypad as Key_Enter with
    // KeypadModifier, so the button has to answer to both.
    for (const auto& [key, modifiers] :
         {std::pair{Qt::Key_Return, Qt::NoModifier}, {Qt::Key_Enter, Qt::KeypadModifier}}) {
        // The focus is brought to the button anew in each round, as a dialog has been opened and
        // closed in between.
        ASSERT_TRUE(screen.tabTo("milestoneList.create"));
        EXPECT_TRUE(screen.isShown("milestoneList.create.focusRing"));
        screen.press(key, modifiers);
        ASSERT_TRUE(screen.waitUntil([&] { return screen.isShown("createMilestone.close"); }));
        screen.click("createMilestone.close");
        // Waits until the dialog cannot be found any more, so the next round cannot take the old
        // one for its own.
        ASSERT_TRUE(screen.waitUntil([&] { return !screen.find("createMilestone"); }));
    }
    // A screen reader's or switch access's press, as a click.
    QAccessibleInterface* create = QAccessible::queryAccessibleInterface(screen.find("milestoneList.create"));
    ASSERT_NE(create, nullptr);
    EXPECT_EQ(create->text(QAccessible::Name), "Create Milestone");
    // This third way in uses neither key nor focus, so it works wherever the focus was left by the
    // loop.
    create->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(screen.waitUntil([&] { return screen.isShown("createMilestone.close"); }));
}

TEST_F(MilestoneListQmlTest, TheRegisteredScreensOpenEachDialogOverTheirOwnWindow)
{
    const std::shared_ptr<const ScreenRegistry> screens = appScreens();
    storePlanningRepository("p1", "w1", "acme", "plan", "acme/plan");
    storeMilestone("m1", "p1", "First", MilestoneState::active, localTime(2024, 6, 1));
    // Another window, shown before the page's: a dialog must not open over it.
    QQuickWindow other;
    other.show();
    // A case names a registered screen, the milestone for its route if it needs one, the button to
    // press and the dialog to expect. The dialog's close button is found by adding ".close" to its
    // name.
    const struct {
        ScreenId screen;
        QString milestoneId;
        QString button;
        QString dialog;
    } cases[] = {
        {ScreenId::MilestoneListScreen, "", "milestoneList.create", "createMilestone"},
        {ScreenId::MilestoneListScreen, "", "milestoneList.push", "pushToProductboard"},
        {ScreenId::MilestoneDetailScreen, "m1", "milestoneDetail.push", "pushToProductboard"},
        {ScreenId::MilestoneDetailScreen, "m1", "milestoneDetail.edit", "editMilestone"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button.toStdString());
        const ScreenEntry* entry = screens->find(c.screen);
        ASSERT_TRUE(entry);
        ScreenContext context;
        // The registry entry builds the view model from this context alone, so the container and
        // the route parameters are all that the test hands over.
        context.container = container.get();
        if (!c.milestoneId.isEmpty())
            context.route.params.insert(QStringLiteral("id"), c.milestoneId);
        // The test owns the view model that the entry makes, and keeps it until the harness of
        // this round is gone.
        std::unique_ptr<QObject> viewModel(entry->makeViewModel(context));
        ScreenHarness screen;
        ASSERT_TRUE(screen.loadScreen(entry->source, viewModel.get()));
        // The application's window comes from QML, and the dialog is made in its engine; the
        // harness's view is made in C++, so tell it its engine.
        const QString page = c.button.section('.', 0, 0);
        // The text before the first dot names the page: "milestoneList.push" gives
        // "milestoneList".
        QQmlEngine::setContextForObject(screen.window(), qmlEngine(screen.find(page))->rootContext());
        // Being shown is not enough, since a click on a disabled button does nothing and the wait
        // for the dialog would then fail.
        ASSERT_TRUE(screen.waitUntil([&] { return screen.isShown(c.button) && screen.find(c.button)->isEnabled(); }));
        screen.click(c.button);
        ASSERT_TRUE(screen.waitUntil([&] { return screen.isShown(c.dialog + ".close"); }));
        // The point of the test: the dialog belongs to the window of the page whose button was
        // clicked, not to the one shown first.
        EXPECT_EQ(screen.find(c.dialog)->window(), screen.window());
        screen.click(c.dialog + ".close");
        EXPECT_TRUE(screen.waitUntil([&] { return !screen.find(c.dialog); }));
    }
}

}  // namespace
}  // namespace kestrune::test
