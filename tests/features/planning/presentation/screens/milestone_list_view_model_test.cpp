/*
 * Checks the milestone list's view model without any QML, then the tile and chip list models on
 * their own. A test stores data or sets the sync state, and reads the result from the view model's
 * properties and from the row signals of its models. Stored data arrives through the providers, so
 * it is waited for; a change of filter or of the sync state is checked at once, which also
 * requires it to take effect within the call.
 */
#include "features/planning/presentation/planning_container_fixture.h"
#include "features/planning/presentation/planning_providers.h"
#include "features/planning/presentation/planning_sync_notifier.h"
#include "features/planning/presentation/screens/milestone_list_view_model.h"
#include "platform/ui/message_bar.h"
#include "support/milestone_builders.h"
#include "support/model_changes.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace kestrune::test {
namespace {

// A planning sync notifier whose running flag a test sets by hand.
class HeldSyncNotifier : public PlanningSyncNotifier {
public:
    // Sets a whole new state, leaving the count of unrefreshed references at its default.
    void setSyncing(bool syncing) { setState(PlanningSyncState(syncing, std::nullopt, std::nullopt)); }
    // The end of a run that could not refresh `unrefreshed` references.
    void endRun(qint64 unrefreshed) { setState(PlanningSyncState(false, std::nullopt, std::nullopt, unrefreshed)); }
};

// A test starts with workspace w1 selected and no planning repository, on a container whose sync
// state it controls.
class MilestoneListTest : public PlanningContainerTest {
protected:
    MilestoneListTest()
    {
        // The notifier is looked up when the provider is built, by which time the member below has
        // its value.
        container = makeContainer({planningSyncProvider.overrideWith([this] { return syncNotifier; })});
        storeWorkspace("w1");
        select("w1");
    }

    // Returns once the body has left Loading, so the caller can read the properties straight away.
    // A timeout marks the test as failed but still returns the view model, as a fatal assertion
    // cannot be used in a function that returns a value.
    std::unique_ptr<MilestoneListViewModel> open(OpenPushToProductboard openPush = {})
    {
        auto viewModel = std::make_unique<MilestoneListViewModel>(*container, nullptr, std::move(openPush));
        EXPECT_TRUE(waitUntil([&] { return viewModel->body() != MilestoneListViewModel::Body::Loading; }));
        return viewModel;
    }

    // Keeps the order of the list, as several tests compare orders through it.
    static QStringList titles(const QList<MilestoneEntity>& milestones)
    {
        QStringList list;
        for (const MilestoneEntity& m : milestones)
            list << m.title();
        return list;
    }

    void TearDown() override
    {
        // The tiles' capacity indicators start reads of their own: let those queued before this
        // one finish while the container and the database are still there.
        async::waitFor(database->selectRaw("SELECT 1"));
        // One more turn of the event loop, for whatever the finished reads still have to deliver.
        QCoreApplication::processEvents();
    }

    // Shared with the container, so that setting a state here reaches the view model made from it.
    std::shared_ptr<HeldSyncNotifier> syncNotifier = std::make_shared<HeldSyncNotifier>();
};

TEST_F(MilestoneListTest, WithoutAPlanningRepositoryShowsTheEmptyStateAndNoPushOrCreate)
{
    auto list = open();
    EXPECT_EQ(list->body(), MilestoneListViewModel::Body::NoPlanningRepo);
    EXPECT_FALSE(list->showCreate());
    EXPECT_FALSE(list->showPush());
    EXPECT_FALSE(list->isSyncing());
}

TEST_F(MilestoneListTest, CountsAreOverTheWholeListAndEachFilterHasItsEmptyText)
{
    storePlanningRepository("p1", "w1", "acme", "plan", "acme/plan");
    auto list = open();
    ASSERT_EQ(list->body(), MilestoneListViewModel::Body::List);
    EXPECT_TRUE(list->showCreate());
    EXPECT_FALSE(list->showPush());
    // In the order of the filter values 0 to 3, as the loop casts its index to a filter: All,
    // Active, AtRisk, Completed.
    const char* empties[] = {"No milestones found. Create milestones in your planning repository.",
                             "No active milestones", "No at-risk milestones", "No completed milestones"};
    for (int f = 0; f < 4; ++f) {
        list->selectFilter(static_cast<MilestoneFilter>(f));
        EXPECT_EQ(list->emptyText(), empties[f]);
        EXPECT_TRUE(list->shownMilestones().isEmpty());
    }

    // Risky B is stored first but is dated a month after Risky A, so the order expected further
    // down cannot come from the order of storing.
    storeMilestone("m1", "p1", "Risky B", MilestoneState::atRisk, localTime(2024, 7, 1));
    storeMilestone("m2", "p1", "Risky A", MilestoneState::atRisk, localTime(2024, 6, 1));
    // The loop has left the filter at Completed, so the shown list stays empty while the at-risk
    // chip goes to 2. That shows that the counts do not depend on the filter.
    ASSERT_TRUE(waitUntil([&] {
        return list->shownMilestones().size() == 0 && list->chips().size() == 4
               && list->chips()[2].toMap()["count"].toInt() == 2;
    }));
    list->selectFilter(MilestoneFilter::Active);  // Active: at-risk milestones are not active
    const QVariantList chips = list->chips();
    EXPECT_EQ(chips[0].toMap()["count"].toInt(), 2);
    EXPECT_EQ(chips[1].toMap()["count"].toInt(), 0);
    // Both milestones are at risk: All and At Risk count 2 while Active counts 0, and of the first
    // and third chips only the at-risk one carries the warning.
    EXPECT_EQ(chips[2].toMap()["count"].toInt(), 2);
    EXPECT_TRUE(chips[2].toMap()["warning"].toBool());
    EXPECT_FALSE(chips[0].toMap()["warning"].toBool());
    EXPECT_TRUE(chips[1].toMap()["selected"].toBool());
    EXPECT_EQ(list->emptyText(), "No active milestones");
    EXPECT_TRUE(list->showPush());
    list->selectFilter(MilestoneFilter::AtRisk);
    // Both have the same state, so the earlier date decides: 1 June comes before 1 July.
    EXPECT_EQ(titles(list->shownMilestones()), QStringList({"Risky A", "Risky B"}));
    EXPECT_EQ(toString(list->filter()), "MilestoneFilter.atRisk");
}

TEST_F(MilestoneListTest, CompletedKeepsProviderOrderWhileTheOthersArePriorityOrdered)
{
    storePlanningRepository("p1", "w1", "acme", "plan", "acme/plan");
    // The provider delivers by commit date ascending with undated ones first.
    storeMilestone("m1", "p1", "Undated Z", MilestoneState::completed, std::nullopt);
    storeMilestone("m2", "p1", "Undated A", MilestoneState::completed, std::nullopt);
    storeMilestone("m3", "p1", "Dated", MilestoneState::completed, localTime(2024, 6, 1));
    auto list = open();
    ASSERT_TRUE(waitUntil([&] { return list->chips()[0].toMap()["count"].toInt() == 3; }));
    // The expected order is read from the provider and not spelled out, because the date alone
    // does not settle which of the two undated milestones comes first.
    const QStringList provided = titles(container->read(milestonesProvider).requireValue());
    list->selectFilter(MilestoneFilter::Completed);
    EXPECT_EQ(titles(list->shownMilestones()), provided);
    list->selectFilter(MilestoneFilter::All);
    // Priority order turns the provider's around: the dated milestone leads, and the undated ones
    // follow by title, A before Z.
    EXPECT_EQ(titles(list->shownMilestones()), QStringList({"Dated", "Undated A", "Undated Z"}));
}

TEST_F(MilestoneListTest, TheFilterSurvivesANewListAndCompletedHidesTheVelocityCard)
{
    storePlanningRepository("p1", "w1", "acme", "plan", "acme/plan");
    storeMilestone("m1", "p1", "Done", MilestoneState::completed, std::nullopt);
    storeSnapshot("s1", "p1", 2.0, localTime(2024, 4, 1));
    auto list = open();
    // Waits for the card first; otherwise its absence under Completed could just mean that the
    // snapshots had not arrived.
    ASSERT_TRUE(waitUntil([&] { return list->showVelocity(); }));
    list->selectFilter(MilestoneFilter::Completed);
    EXPECT_FALSE(list->showVelocity());

    // A second completed milestone arrives while the filter is on. It has to appear in the shown
    // list, and the filter must not fall back to All.
    storeMilestone("m2", "p1", "Also done", MilestoneState::completed, std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return list->shownMilestones().size() == 2; }));
    EXPECT_EQ(list->filter(), MilestoneFilter::Completed);
    list->selectFilter(MilestoneFilter::All);
    EXPECT_TRUE(list->showVelocity());
    // QML can hand over any number: one that names no filter changes nothing.
    list->selectFilter(static_cast<MilestoneFilter>(4));
    EXPECT_EQ(list->filter(), MilestoneFilter::All);
}

TEST_F(MilestoneListTest, PushTakesEveryMilestoneWhateverTheFilter)
{
    storePlanningRepository("p1", "w1", "acme", "plan", "acme/plan");
    storeMilestone("m1", "p1", "Done", MilestoneState::completed, std::nullopt);
    storeMilestone("m2", "p1", "Going", MilestoneState::active, std::nullopt);
    QList<MilestoneEntity> pushed;
    QQuickWindow* pushedOver = nullptr;
    QQuickWindow window;
    ProviderContainer* pushedWith = nullptr;
    // Stands in for the opening of the push dialog and only records its arguments, so the test can
    // check the window, the container and the milestones that it is given.
    auto list = open([&](QQuickWindow* w, ProviderContainer& c, QList<MilestoneEntity> all) {
        pushedOver = w;
        pushedWith = &c;
        pushed = all;
    });
    ASSERT_TRUE(waitUntil([&] { return list->showPush(); }));
    // Completed shows one of the two milestones, so a push that took the shown list would hand
    // over 1 and not 2.
    list->selectFilter(MilestoneFilter::Completed);
    list->pushToProductboard(&window);
    EXPECT_EQ(pushed.size(), 2);
    EXPECT_EQ(pushedOver, &window);
    // The address shows that the callback gets the view model's own container and not another one.
    EXPECT_EQ(pushedWith, container.get());
}

TEST_F(MilestoneListTest, TheSyncControlFollowsIsSyncing)
{
    auto list = open();
    // Read right after each change with no wait in between: the view model has to follow the
    // notifier within the call.
    syncNotifier->setSyncing(true);
    EXPECT_TRUE(list->isSyncing());
    syncNotifier->setSyncing(false);
    EXPECT_FALSE(list->isSyncing());
}

TEST_F(MilestoneListTest, ARunThatCouldNotRefreshReferencesSaysSoOnceInTheMessageBar)
{
    // Taken from the same container as the view model, so this is the bar on which its messages
    // appear.
    std::shared_ptr<ui::MessageBar> bar = container->read(ui::messageBarProvider);
    auto list = open();
    // The message belongs to the step from syncing to idle, so the run has to be started before it
    // can end. Starting it says nothing.
    syncNotifier->setSyncing(true);
    EXPECT_FALSE(bar->shown());
    syncNotifier->endRun(3);
    EXPECT_TRUE(bar->shown());
    EXPECT_EQ(bar->text(), "3 issue references could not be refreshed");

    // Once: the state changing again while idle, or the list opening anew, says nothing more.
    bar->dismiss();
    // From idle to idle: the count is still 3, but no run has ended.
    syncNotifier->endRun(3);
    // The old view model is destroyed before the next is made. Assigning the result of open
    // directly would have both following the notifier for a while.
    list.reset();
    list = open();
    EXPECT_FALSE(bar->shown());

    // A new run may speak again. A count of 1 takes the singular in both the noun and its
    // reference, and the run after it, with 0, leaves the bar hidden.
    syncNotifier->setSyncing(true);
    syncNotifier->endRun(1);
    EXPECT_EQ(bar->text(), "1 issue reference could not be refreshed");
    bar->dismiss();
    syncNotifier->setSyncing(true);
    syncNotifier->endRun(0);
    EXPECT_FALSE(bar->shown());
}

// What a list model told its views, counted by kind.
struct RowChanges {
    // The spies count from the moment they are made, so this is created after the first rows have
    // arrived to leave those out.
    explicit RowChanges(QAbstractItemModel* model)
        : inserted(model, &QAbstractItemModel::rowsInserted),
          removed(model, &QAbstractItemModel::rowsRemoved),
          moved(model, &QAbstractItemModel::rowsMoved),
          changed(model, &QAbstractItemModel::dataChanged),
          reset(model, &QAbstractItemModel::modelReset)
    {
    }
    // Starts a new step of a test at zero without making the connections again.
    void clear()
    {
        for (QSignalSpy* spy : {&inserted, &removed, &moved, &changed, &reset})
            spy->clear();
    }
    QSignalSpy inserted, removed, moved, changed, reset;
};

TEST_F(MilestoneListTest, ASyncThatChangesOneMilestoneChangesOneRow)
{
    storePlanningRepository("p1", "w1", "acme", "plan", "acme/plan");
    storeMilestone("m1", "p1", "First", MilestoneState::active, localTime(2024, 6, 1));
    storeMilestone("m2", "p1", "Second", MilestoneState::active, localTime(2024, 7, 1));
    storeMilestone("m3", "p1", "Third", MilestoneState::completed, localTime(2024, 8, 1));
    auto list = open();
    MilestoneTileListModel* rows = list->milestoneModel();
    ModelChanges tiles(*rows);
    ModelChanges chips(*qobject_cast<QAbstractItemModel*>(list->chipModel()));
    ASSERT_TRUE(waitUntil([&] { return rows->count() == 3; }));
    // Kept to show that the tiles of untouched milestones are the same objects after the list has
    // changed.
    MilestoneProgressTileViewModel* first = rows->tileAt(0);
    MilestoneProgressTileViewModel* third = rows->tileAt(2);
    RowChanges changes(rows);

    storeMilestone("m2", "p1", "Second, renamed", MilestoneState::active, localTime(2024, 7, 1));
    ASSERT_TRUE(waitUntil([&] { return rows->tileAt(1)->title() == "Second, renamed"; }));
    // One signal, and its first two arguments, the top left and bottom right index, both name row
    // 1: the change covers that row and no more.
    ASSERT_EQ(changes.changed.size(), 1);
    EXPECT_EQ(changes.changed[0][0].toModelIndex().row(), 1);
    EXPECT_EQ(changes.changed[0][1].toModelIndex().row(), 1);
    // Sizes cannot be negative, so a sum of 0 rules out each kind of change.
    EXPECT_EQ(changes.inserted.size() + changes.removed.size() + changes.moved.size() + changes.reset.size(), 0);
    EXPECT_EQ(rows->tileAt(0), first);
    EXPECT_EQ(rows->tileAt(2), third);

    // A milestone that moves ahead in priority order is moved, not rebuilt.
    changes.clear();
    // The date goes from 1 August to 1 May, ahead of the 1 June of the first milestone, so row 2
    // becomes row 0 and the first milestone slides to row 1.
    storeMilestone("m3", "p1", "Third", MilestoneState::completed, localTime(2024, 5, 1));
    ASSERT_TRUE(waitUntil([&] { return rows->tileAt(0)->title() == "Third"; }));
    EXPECT_EQ(changes.moved.size(), 1);
    EXPECT_EQ(changes.inserted.size() + changes.removed.size() + changes.reset.size(), 0);
    EXPECT_EQ(rows->tileAt(1), first);

    // A filter keeps the tiles of the milestones it still shows.
    changes.clear();
    // Takes out the chip changes noted so far, so that the next take holds only what the filter
    // caused.
    chips.take();
    list->selectFilter(MilestoneFilter::Active);
    // All loses the selection and Active gains it. The counts stay as they are and are not
    // reported.
    EXPECT_EQ(chips.take(), (QStringList{"change 0 selected", "change 1 selected"}));
    // Only the third milestone is completed, so one row goes while the two active ones keep their
    // tiles.
    EXPECT_EQ(changes.removed.size(), 1);
    EXPECT_EQ(changes.inserted.size() + changes.reset.size(), 0);
    EXPECT_EQ(titles(rows->milestones()), QStringList({"First", "Second, renamed"}));
    EXPECT_EQ(rows->tileAt(0), first);
    list->selectFilter(MilestoneFilter::All);
    // The milestone comes back as one inserted row; the two that stayed are not inserted again.
    EXPECT_EQ(changes.inserted.size(), 1);
    EXPECT_EQ(titles(rows->milestones()), titles(list->shownMilestones()));
}

TEST_F(MilestoneListTest, TappingATileOpensItsMilestone)
{
    storePlanningRepository("p1", "w1", "acme", "plan", "acme/plan");
    storeMilestone("m1", "p1", "First", MilestoneState::active, localTime(2024, 6, 1));
    routing::RouterConfig routes;
    const routing::PageBuilder blank = [](const routing::RouteState& s) {
        return new routing::Page(s.pageKey, QUrl(), nullptr, s.location);
    };
    routes.routes = {routing::Route{"/", blank}, routing::Route{"/planning/milestone/:id", blank}};
    routing::Router router(std::move(routes));
    auto list = std::make_unique<MilestoneListViewModel>(*container, &router);
    ASSERT_TRUE(waitUntil([&] { return list->milestoneModel()->count() == 1; }));
    // The tap moves the router within the call, so its location is read without a wait.
    list->milestoneModel()->tileAt(0)->tap();
    EXPECT_EQ(router.location(), "/planning/milestone/m1");
    // Destroys the view model and then carries out the deletions it has deferred while the router
    // and the container still exist, as they would not once the test has returned.
    list.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The tiles follow a new list by milestone id; a milestone that stays keeps its tile unless its
// value changed, and then only its tile role is told.
TEST(MilestoneTileListModel, ANewListChangesTheTilesByMilestoneId)
{
    const auto milestones = [](const QStringList& ids) {
        QList<MilestoneEntity> list;
        for (const QString& id : ids)
            list.append(milestoneOf(id, "Title " + id));
        return list;
    };
    const QList<MilestoneEntity> start = milestones({"m1", "m2", "m3"});
    QList<MilestoneEntity> renamed = start;
    renamed[1] = renamed[1].copyWith({.title = "Renamed"});
    // Each case starts again from the three milestones m1, m2, m3 and gives the new list, the ids
    // expected after it and the changes expected on the way. In the last case, moving row 1 to 0
    // gives m2, m1, m3, and moving row 2 to 1 then gives m2, m3, m1. The models are made with null
    // for both arguments, as only their rows are looked at.
    expectRowChanges(
        [] { return std::make_unique<MilestoneTileListModel>(nullptr, nullptr); },
        [](MilestoneTileListModel& model, const QList<MilestoneEntity>& list) { model.setMilestones(list); },
        MilestoneTileListModel::MilestoneIdRole, start,
        {
            {"the same milestones", start, {"m1", "m2", "m3"}, {}},
            {"one renamed", renamed, {"m1", "m2", "m3"}, {"change 1 tile"}},
            {"one new", milestones({"m1", "m4", "m2", "m3"}), {"m1", "m4", "m2", "m3"}, {"insert 1"}},
            {"one gone", milestones({"m2", "m3"}), {"m2", "m3"}, {"remove 0"}},
            {"another order", milestones({"m2", "m3", "m1"}), {"m2", "m3", "m1"}, {"move 1 to 0", "move 2 to 1"}},
        });
}

// The chips are told apart by their label: new counts or another selection change those roles only.
TEST(MilestoneFilterChipModel, NewChipValuesChangeOnlyTheRolesThatDiffer)
{
    // Builds a chip as the map that the model takes; a chip is neither selected nor marked with a
    // warning unless the test says so.
    const auto chip = [](const char* label, int count, bool selected = false, bool warning = false) {
        return QVariantMap{{"label", label}, {"count", count}, {"selected", selected}, {"warning", warning}};
    };
    const QVariantList start{chip("All", 3, true), chip("Active", 2), chip("At Risk", 0), chip("Completed", 1)};
    // The ids expected in each case but the last: the labels stay the same while the other values
    // change.
    const QStringList labels{"All", "Active", "At Risk", "Completed"};
    // Each case is set against the same starting chips. Moving the selection touches two rows, one
    // losing it and one gaining it. A milestone at risk changes count and warning of one chip,
    // which must come as a single change naming both roles. An empty list removes rows 0 to 3 as
    // one range.
    expectRowChanges(
        [] { return std::make_unique<MilestoneFilterChipModel>(); },
        [](MilestoneFilterChipModel& model, const QVariantList& chips) { model.setChips(chips); },
        MilestoneFilterChipModel::LabelRole, start,
        {
            {"the same chips", start, labels, {}},
            {"another chip selected",
             {chip("All", 3), chip("Active", 2, true), chip("At Risk", 0), chip("Completed", 1)},
             labels,
             {"change 0 selected", "change 1 selected"}},
            {"a milestone at risk",
             {chip("All", 3, true), chip("Active", 2), chip("At Risk", 1, false, true), chip("Completed", 1)},
             labels,
             {"change 2 count,warning"}},
            {"no chips", {}, {}, {"remove 0-3"}},
        });
}

}  // namespace
}  // namespace kestrune::test
