// The settings screen's view model against the application's providers: the workspace switcher's
// states, the GitHub card's texts and planning repository, "Try Demo" with its outcome, the links,
// and the disconnect that empties every table and the Productboard keys once running syncs ended.
#include "features/demo/data/demo_seeds.h"
#include "features/demo/presentation/demo_provider.h"
#include "features/planning/presentation/planning_sync_notifier.h"
#include "features/productboard/data/productboard_sync_service.h"
#include "features/repository/presentation/repository_activity_providers.h"
#include "features/scoring/presentation/health_provider.h"
#include "features/settings/data/disconnect_controller.h"
#include "features/settings/presentation/settings_view_model.h"
#include "features/sync/presentation/sync_notifier.h"
#include "features/workspace/presentation/workspace_providers.h"
#include "platform/providers/gate.h"
#include "support/model_changes.h"
#include "support/productboard_sync_access.h"
#include "support/screen/screen_container.h"

#include <gtest/gtest.h>

#include <coroutine>

using namespace kestrune;
using namespace kestrune::test;

namespace {

// The switcher's rows follow the workspace list by id, and a new current workspace changes the
// current role of the two rows concerned, nothing else.
TEST(WorkspaceSwitcherListModel, ANewListOrCurrentChangesTheRowsById)
{
    using Switch = std::pair<QList<WorkspaceEntity>, QString>;  // the workspaces and the current one's id
    // The name defaults to the id and the dates are fixed, so two entities made from the same id
    // are alike and a case changes just what it spells out.
    const auto workspace = [](const char* id, const char* name = nullptr) {
        return WorkspaceEntity({.id = id,
                                .name = name ? name : id,
                                .createdAt = QDateTime::fromMSecsSinceEpoch(0),
                                .lastSyncedAt = std::nullopt});
    };
    const QList<WorkspaceEntity> abc{workspace("a"), workspace("b"), workspace("c")};
    // Each case starts anew from a, b and c with "a" current: "none current" expects the mark to
    // leave row 0, not the row of the case before it. Changes are told in the order made, with the
    // row numbers of that moment. When "a" goes, "b" moves up from row 1 to row 0, so its role
    // change is told as row 0. A new row arrives with its role already set, so "d" gives an insert
    // and no change of its own.
    expectRowChanges(
        [] { return std::make_unique<WorkspaceSwitcherListModel>(); },
        [](WorkspaceSwitcherListModel& model, const Switch& next) {
            // An empty id in a case stands for no current workspace, which the model takes as
            // nullopt.
            model.setWorkspaces(next.first, next.second.isEmpty() ? std::nullopt : std::optional(next.second));
        },
        WorkspaceSwitcherListModel::NameRole, Switch{abc, "a"},
        {
            {"the same", {abc, "a"}, {"a", "b", "c"}, {}},
            {"another current one", {abc, "c"}, {"a", "b", "c"}, {"change 0 isCurrent", "change 2 isCurrent"}},
            {"none current", {abc, ""}, {"a", "b", "c"}, {"change 0 isCurrent"}},
            {"a rename",
             {{workspace("a"), workspace("b", "Bee"), workspace("c")}, "a"},
             {"a", "Bee", "c"},
             {"change 1 name"}},
            {"one new and current",
             {{workspace("a"), workspace("b"), workspace("c"), workspace("d")}, "d"},
             {"a", "b", "c", "d"},
             {"change 0 isCurrent", "insert 3"}},
            {"the current one gone",
             {{workspace("b"), workspace("c")}, "b"},
             {"b", "c"},
             {"remove 0", "change 0 isCurrent"}},
            {"another order",
             {{workspace("c"), workspace("a"), workspace("b")}, "a"},
             {"c", "a", "b"},
             {"move 2 to 0"}},
        });
}

// A test signs in or out first, then stores its data, then makes the view model. The helpers wait
// for their work to end, so a test can rely on the stored state at once; what the view model shows
// of it may follow later and is awaited with until().
class SettingsTest : public ::testing::Test {
protected:
    std::unique_ptr<SettingsViewModel> page()
    {
        // The view model is given the fixture's container and router, so it has to go before them.
        // As a local of the test body it does.
        auto vm = std::make_unique<SettingsViewModel>(app.container(), &app.router());
        // The workspace list loads asynchronously, and until it is there the texts for an empty
        // list can't be told from those of a list still loading. A timeout is recorded with
        // EXPECT, because ASSERT can't be used in a function that returns a value.
        EXPECT_TRUE(app.until([&] { return !vm->workspacesLoading(); }));
        return vm;
    }
    WorkspaceEntity createWorkspace(const QString& name)
    {
        // Goes through the repository and not the view model, so a test sees how the page follows
        // data that it did not store itself.
        return async::waitFor(app.container().read(workspaceRepositoryProvider)->createWorkspace(name));
    }
    // Waits for the generation to end, unlike the view model's tryDemo(), whose outcome has to be
    // awaited through its message.
    void generateDemo() { async::waitFor(app.container().notifier(demoProvider)->generateDemoData()); }
    QStringList tablesWithRows() { return app.tablesWithRows(); }

    // One container for each test, so no workspace, choice or message carries over to the next
    // one.
    ScreenContainer app;
};

TEST_F(SettingsTest, WithoutWorkspacesNothingIsSelectedAndBothActionsShow)
{
    app.signedInAs("ghp_SettingsToken");
    auto vm = page();
    EXPECT_EQ(vm->currentWorkspaceName(), "None selected");
    EXPECT_TRUE(vm->showNoWorkspaces());
    EXPECT_EQ(vm->noWorkspacesText(), "No workspaces yet");
    EXPECT_FALSE(vm->showWorkspaceList());
    EXPECT_TRUE(vm->showTryDemo());
    EXPECT_FALSE(vm->canOpenCapacity());
    // The call itself has to do nothing without a selected workspace, whatever the page offers, so
    // the location stays at "/".
    vm->openCapacity();
    EXPECT_EQ(app.location(), "/");
    vm->addWorkspace();
    EXPECT_EQ(app.location(), "/workspace/setup");
}

TEST_F(SettingsTest, TheDemoWorkspaceAmongOthersHidesTryDemoAndIsMarkedWhenSelected)
{
    app.signedInAs("ghp_SettingsToken");
    const WorkspaceEntity other = createWorkspace("Platform");
    generateDemo();
    // Set before the view model is made, so the page meets the unknown id on its very first load.
    app.container().notifier(selectedWorkspaceIdProvider)->set(std::optional<QString>("no-such-workspace"));
    auto vm = page();
    // The end of loading alone does not promise both rows, and the indexes below need them.
    ASSERT_TRUE(app.until([&] { return vm->workspaceModel()->rowCount() == 2; }));
    EXPECT_TRUE(vm->showWorkspaceList());
    EXPECT_FALSE(vm->showTryDemo());
    // A selection naming no workspace falls back to the first of the list.
    ASSERT_TRUE(app.until([&] { return vm->currentWorkspaceName() == "Platform"; }));
    auto* model = vm->workspaceModel();
    // The demo's row is worked out from the other workspace's place and not assumed. With two
    // rows, Platform at 0 makes demoRow 1, and 1 - demoRow leads back to Platform.
    const int demoRow = model->workspaces()[0].id() == other.id() ? 1 : 0;
    EXPECT_TRUE(model->data(model->index(demoRow), WorkspaceSwitcherListModel::IsDemoRole).toBool());
    EXPECT_FALSE(model->data(model->index(1 - demoRow), WorkspaceSwitcherListModel::IsDemoRole).toBool());
    EXPECT_TRUE(model->data(model->index(1 - demoRow), WorkspaceSwitcherListModel::IsCurrentRole).toBool());

    // Takes a row and stores that row's workspace id in the provider. The checks that follow do
    // not wait, so the provider, the page and the row's role must all have changed when the call
    // returns.
    vm->selectWorkspace(demoRow);
    EXPECT_EQ(app.container().read(selectedWorkspaceIdProvider), demo_seeds::kWorkspaceId);
    EXPECT_TRUE(vm->currentIsDemo());
    EXPECT_TRUE(model->data(model->index(demoRow), WorkspaceSwitcherListModel::IsCurrentRole).toBool());
    EXPECT_TRUE(vm->canOpenCapacity());
    vm->openCapacity();
    EXPECT_EQ(app.location(), "/planning/capacity/demo-workspace-raviridaz");
}

// What is stored and chosen changes the switcher's rows by workspace id, as the list is told: a
// new workspace is one row inserted, the demo made anew moves to where the database now lists it,
// a choice changes the current role of its row, and a disconnect clears the choice, then removes
// every row.
TEST_F(SettingsTest, TheSwitcherRowsFollowTheStoredWorkspacesById)
{
    app.signedInAs("ghp_SettingsToken");
    // Made here and not by page(), so that the recorder is attached before the list has loaded and
    // would also catch a change told for an empty list.
    auto vm = std::make_unique<SettingsViewModel>(app.container(), &app.router());
    WorkspaceSwitcherListModel& model = *vm->workspaceModel();
    ModelChanges changes(model);
    ASSERT_TRUE(app.until([&] { return !vm->workspacesLoading(); }));
    ASSERT_EQ(model.rowCount(), 0);
    // take() hands over the changes since the last call, which lets each step below be compared
    // with its own changes alone.
    EXPECT_EQ(changes.take(), QStringList{});

    // Each row as its name, " current" and " demo" where they hold.
    const auto shown = [&model] {
        QStringList rows;
        for (int row = 0; row < model.rowCount(); ++row) {
            // Reads through data() and its roles, as a view would, so a row whose entity is right
            // but whose role is wrong is still noticed.
            const QModelIndex at = model.index(row);
            rows << at.data(WorkspaceSwitcherListModel::NameRole).toString()
                        + (at.data(WorkspaceSwitcherListModel::IsCurrentRole).toBool() ? " current" : "")
                        + (at.data(WorkspaceSwitcherListModel::IsDemoRole).toBool() ? " demo" : "");
        }
        return rows;
    };
    // Filled by the first step and read by the rename, so the rename can't run without the first
    // step before it.
    std::optional<WorkspaceEntity> alpha;
    // Written as shown() writes the demo's row, with the mark it has for as long as it is listed.
    const QString demo = demo_seeds::kWorkspaceName + " demo";
    // The steps build on each other, so their order matters: each expects the rows left by the one
    // before. When the demo is made anew it stands at row 2 with Gamma at row 3. Afterwards Gamma
    // is at 2 and the demo at 3, which is told as the single move of row 3 to 2. The disconnect
    // finds four rows and removes them as one range, 0 to 3.
    const RowsCase<std::function<void()>> steps[] = {
        {"a workspace", [&] { alpha = createWorkspace("Alpha"); }, {"Alpha"}, {"insert 0"}},
        {"another", [&] { createWorkspace("Beta"); }, {"Alpha", "Beta"}, {"insert 1"}},
        {"one chosen", [&] { vm->selectWorkspace(1); }, {"Alpha", "Beta current"}, {"change 1 isCurrent"}},
        {"the demo", [&] { generateDemo(); }, {"Alpha", "Beta current", demo}, {"insert 2"}},
        {"one after the demo",
         [&] { createWorkspace("Gamma"); },
         {"Alpha", "Beta current", demo, "Gamma"},
         {"insert 3"}},
        // Its rows are deleted and stored again, so the database lists it last.
        {"the demo made anew", [&] { generateDemo(); }, {"Alpha", "Beta current", "Gamma", demo}, {"move 3 to 2"}},
        {"a rename",
         [&] {
             // Written straight to the database, past the repository, so the new name can reach
             // the row only by the list following the table. The id and creation time are Alpha's
             // own, which keeps it the same workspace to the model.
             WorkspacesCompanion renamed{.id = alpha->id(),
                                         .name = QString("Alpha Team"),
                                         .createdAt = alpha->createdAt().toMSecsSinceEpoch(),
                                         .lastSyncedAt = std::optional<qint64>()};
             // The companion is moved in, and the wait ends with the write; the switcher's row may
             // change later.
             async::waitFor(app.database->updateWorkspace(std::move(renamed)));
         },
         {"Alpha Team", "Beta current", "Gamma", demo},
         {"change 0 name"}},
        {"the other one chosen",
         [&] { vm->selectWorkspace(0); },
         {"Alpha Team current", "Beta", "Gamma", demo},
         {"change 0 isCurrent", "change 1 isCurrent"}},
        // The choice is cleared before the emptied list is read.
        {"a disconnect",
         [&] { async::waitFor(app.container().notifier(disconnectControllerProvider)->disconnect()); },
         {},
         {"change 0 isCurrent", "remove 0-3"}},
    };
    // For each step the rows are awaited first and the changes taken after, since changes taken
    // too early could miss some that are still on their way.
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.next();
        // A step that never shows its rows ends the test, because the later steps would start from
        // the wrong state. The rows actually shown go into the failure text.
        ASSERT_TRUE(app.until([&] { return shown() == step.keys; })) << shown().join(", ").toStdString();
        EXPECT_EQ(changes.take(), step.told);
    }
}

// A new sync time, which no row shows, tells the switcher nothing.
TEST_F(SettingsTest, ASyncTimeChangesNoSwitcherRow)
{
    app.signedInAs("ghp_SettingsToken");
    const WorkspaceEntity workspace = createWorkspace("Alpha");
    auto vm = page();
    WorkspaceSwitcherListModel& model = *vm->workspaceModel();
    ASSERT_TRUE(app.until([&] { return model.rowCount() == 1; }));
    // Attached once the row is there, so its insertion is not among the recorded changes.
    ModelChanges changes(model);
    async::waitFor(app.container().read(workspaceRepositoryProvider)->updateWorkspaceLastSynced(workspace.id()));
    // Waits until the model itself holds the new time. Without this, the empty list of changes
    // could just mean that the update had not arrived yet.
    ASSERT_TRUE(app.until([&] { return model.workspaces().at(0).lastSyncedAt().has_value(); }));
    EXPECT_EQ(changes.take(), QStringList{});
}

TEST_F(SettingsTest, TheGitHubCardNamesTheConnection)
{
    // The three states are passed through with one view model, which has to follow the sign-in and
    // not keep what it read when it was made.
    app.signedOut();
    auto vm = page();
    EXPECT_FALSE(vm->signedIn());
    EXPECT_EQ(vm->connectionText(), "Not connected");
    vm->connectGitHub();
    EXPECT_EQ(app.location(), "/onboarding");

    app.signedInAs("ghp_SettingsToken", "octocat");
    // The sign-in reaches the view model through the auth state, so it is awaited before the text
    // is compared.
    EXPECT_TRUE(app.until([&] { return vm->signedIn(); }));
    EXPECT_EQ(vm->connectionText(), "Connected as @octocat");
    EXPECT_FALSE(vm->demoMode());

    // The demo sign-in takes over from octocat without a sign-out between them, and the card must
    // then drop the login from its text.
    async::waitFor(app.container().notifier(authStateProvider)->signInAsDemo());
    EXPECT_TRUE(vm->demoMode());
    EXPECT_EQ(vm->connectionText(), "Demo Mode");
}

TEST_F(SettingsTest, ThePlanningRepositoryOfTheSelectedWorkspaceShowsOrItsAbsence)
{
    app.signedInAs("ghp_SettingsToken");
    const WorkspaceEntity plain = createWorkspace("Plain");
    generateDemo();
    // Plain has no planning repository, while the demo workspace brings one. Choosing Plain first
    // shows the absence although a planning repository is stored for another workspace.
    app.container().notifier(selectedWorkspaceIdProvider)->set(std::optional<QString>(plain.id()));
    auto vm = page();
    ASSERT_TRUE(app.until([&] { return vm->showNoPlanning(); }));
    EXPECT_FALSE(vm->hasPlanningRepository());
    vm->setupPlanning();
    EXPECT_EQ(app.location(), "/planning/setup");

    // Only the selection changes here. The same view model has to look up the planning repository
    // of the newly chosen workspace.
    app.container().notifier(selectedWorkspaceIdProvider)->set(std::optional<QString>(demo_seeds::kWorkspaceId));
    ASSERT_TRUE(app.until([&] { return vm->hasPlanningRepository(); }));
    EXPECT_FALSE(vm->planningRepositoryName().isEmpty());
    // The seeded name itself is not pinned; it only has to have the form of an owner and a name
    // with a slash between them.
    EXPECT_TRUE(vm->planningRepositoryName().contains('/'));
}

TEST_F(SettingsTest, APlanningSetUpPushedFromTheCardShowsOnReturn)
{
    app.signedInAs("ghp_SettingsToken");
    const WorkspaceEntity plain = createWorkspace("Plain");
    app.container().notifier(selectedWorkspaceIdProvider)->set(std::optional<QString>(plain.id()));
    // Gives the router a page below the set-up screen, so that pop() has somewhere to return to.
    app.router().go("/settings");
    auto vm = page();
    ASSERT_TRUE(app.until([&] { return vm->showNoPlanning(); }));
    vm->setupPlanning();
    ASSERT_EQ(app.location(), "/planning/setup");
    // What planning set-up stores; the card below it follows the database.
    async::waitFor(app.database->insertPlanningRepository(
        {.id = QString("p1"), .workspaceId = plain.id(), .owner = QString("acme"), .name = QString("plan")}));
    // The view model lives on below the pushed screen and nothing refreshes it by hand, so the
    // stored row has to reach it by itself.
    app.router().pop();
    ASSERT_TRUE(app.until([&] { return vm->hasPlanningRepository(); }));
    // The insert gave no full name, so the text has to be put together from the owner "acme" and
    // the name "plan".
    EXPECT_EQ(vm->planningRepositoryName(), "acme/plan");
    EXPECT_FALSE(vm->showNoPlanning());
}

TEST_F(SettingsTest, TryDemoReportsTheOutcomeOfTheGeneration)
{
    app.signedInAs("ghp_SettingsToken");
    auto vm = page();
    vm->tryDemo();
    // tryDemo() hands back no result to wait for, so the message marks the end of the generation,
    // and its text tells success from failure.
    ASSERT_TRUE(app.until([&] { return app.messages().shown(); }));
    EXPECT_EQ(app.messages().text(), "Demo mode enabled");
    ASSERT_TRUE(app.until([&] { return !vm->showTryDemo(); }));
    // It does not select the demo workspace.
    EXPECT_FALSE(app.container().read(selectedWorkspaceIdProvider).has_value());

    // The first message has to go before the second run, or the next wait would end at once on the
    // old text.
    app.messages().dismiss();
    // Takes away a table that the generation needs, which makes the second run fail at the
    // database.
    async::waitFor(app.database->runRaw("DROP TABLE team_members"));
    vm->tryDemo();
    ASSERT_TRUE(app.until([&] { return app.messages().shown(); }));
    // Only the start is compared, as the rest comes from the error. The whole text is printed when
    // the check fails.
    EXPECT_TRUE(app.messages().text().startsWith("Failed to generate demo data: "))
        << app.messages().text().toStdString();
}

TEST_F(SettingsTest, TheAboutRowsOpenTheirAddressesAndAnUnopenableOneIsIgnored)
{
    app.signedInAs("ghp_SettingsToken");
    auto vm = page();
    vm->openHelp();
    vm->reportIssue();
    vm->openPrivacyPolicy();
    // The opener records addresses in the order of the calls, and the size is asserted first
    // because the indexes below depend on it.
    ASSERT_EQ(app.opener->opened.size(), 3);
    EXPECT_EQ(app.opener->opened[0], helpUrl());
    EXPECT_EQ(app.opener->opened[1].scheme(), "mailto");
    EXPECT_EQ(app.opener->opened[2].path(), "/privacy.html");
    // From here the opener turns every address down and records none, so the count stays at 3 and
    // the call must come back quietly.
    app.opener->refuseAll = true;
    vm->openHelp();
    EXPECT_EQ(app.opener->opened.size(), 3);
}

TEST_F(SettingsTest, DisconnectEmptiesEveryTableAndTheProductboardKeysAndLandsOnOnboarding)
{
    app.signedInAs("ghp_SettingsToken");
    const WorkspaceEntity other = createWorkspace("Platform");
    generateDemo();
    for (const QString& id : {other.id(), demo_seeds::kWorkspaceId})
        async::waitFor(app.store->write(ProductboardSyncServiceTestAccess::tokenKey(id), "pb-secret-" + id));
    // This workspace has no row in the workspaces table, only a Productboard configuration. A
    // disconnect that went by the workspace list alone would leave its key in the store.
    async::waitFor(app.database->upsertProductboardConfig(
        {.id = QString("pc1"), .workspaceId = QString("gone-workspace"), .apiToken = QString()}));
    async::waitFor(app.store->write(ProductboardSyncServiceTestAccess::tokenKey("gone-workspace"), "pb-secret-gone"));
    // A real choice is set so that its clearing can be seen at the end.
    app.container().notifier(selectedWorkspaceIdProvider)->set(std::optional<QString>(other.id()));
    app.router().go("/settings");
    // Makes sure there is something to empty; otherwise the final check would hold without any
    // clearing.
    ASSERT_FALSE(tablesWithRows().isEmpty());

    auto vm = page();
    vm->requestDisconnect();
    EXPECT_TRUE(vm->confirmingDisconnect());
    vm->cancelDisconnect();
    EXPECT_FALSE(vm->confirmingDisconnect());
    // Cancelling leaves the data alone: Platform and the demo are still stored. The third id was
    // never a workspace row, so it does not count.
    EXPECT_EQ(app.count("workspaces"), 2);

    vm->requestDisconnect();
    vm->confirmDisconnect();
    // The page goes with the sign-out; the clearing goes on without it.
    vm.reset();
    // The store has to be empty altogether, which covers the keys of all three workspace ids as
    // well as whatever the sign-in put there.
    ASSERT_TRUE(app.until([&] { return tablesWithRows().isEmpty() && app.store->entries().isEmpty(); }))
        << tablesWithRows().join(", ").toStdString();
    ASSERT_TRUE(app.until([&] { return app.location() == "/onboarding"; }));
    // Empty tables are not enough: the choice, the sign-in and the demo's state live in providers
    // and have to be reset too.
    EXPECT_FALSE(app.container().read(selectedWorkspaceIdProvider).has_value());
    EXPECT_FALSE(app.container().read(authStateProvider).valueOrPrevious()->isAuthenticated());
    EXPECT_FALSE(app.container().read(demoProvider).hasDemoData());
}

TEST_F(SettingsTest, AfterDisconnectANewDemoShowsNoValueLoadedBeforeIt)
{
    app.signedInAs("ghp_SettingsToken");
    generateDemo();
    // The sync gives the demo repositories their scores. Without it there would be no health value
    // to load, and so none that could be wrongly kept.
    async::waitFor(app.container().notifier(syncProvider)->syncWorkspace(demo_seeds::kWorkspaceId));
    // Ordered by id, so the same repository is picked on every run.
    const auto ids = async::waitFor(app.database->selectRaw("SELECT id FROM repositories ORDER BY id LIMIT 1"));
    const QString repository = std::get<QString>(ids.at(0).values().at(0));
    ProviderContainer& c = app.container();
    // What the tiles and the repository page loaded.
    ASSERT_TRUE(async::waitFor(c.future(repositoryHealthProvider(repository))).has_value());
    async::waitFor(c.future(repositoryContributorsProvider(repository)));
    async::waitFor(c.future(repositoryCommitsProvider(repository)));

    async::waitFor(c.notifier(disconnectControllerProvider)->disconnect());
    // The same providers are asked again with the same id. They must read the emptied tables and
    // not answer with the lists loaded above.
    EXPECT_TRUE(async::waitFor(c.future(repositoryContributorsProvider(repository))).empty());
    EXPECT_TRUE(async::waitFor(c.future(repositoryCommitsProvider(repository))).empty());
    generateDemo();
    // A demo that has not been synced has no scores, so a health value found below could only be
    // one kept from before the disconnect.
    ASSERT_EQ(app.count("repository_scores"), 0);
    EXPECT_FALSE(async::waitFor(c.future(repositoryHealthProvider(repository))).has_value());
}

// A sync that runs until the test lets it end.
struct SyncGate {
    // What is awaited: a handle on the gate, since an awaiter may be copied on its way in.
    class Awaiter {
    public:
        explicit Awaiter(SyncGate* gate) : gate_(gate) {}
        // Once the gate is open an await goes straight through, so it does not matter whether
        // release() comes before or after the wait.
        bool await_ready() const { return gate_->open; }
        // There is room for one waiting coroutine: a second one arriving before the release would
        // replace the first handle.
        void await_suspend(std::coroutine_handle<> h) { gate_->waiter = h; }
        void await_resume() const {}

    private:
        SyncGate* gate_;
    };

    bool open = false;
    std::coroutine_handle<> waiter;
    void release()
    {
        // Set before the coroutine resumes, so that another await on the gate inside it does not
        // suspend again.
        open = true;
        // The handle is taken out before it is resumed, so a second release() finds null and does
        // not resume the same coroutine twice.
        if (auto h = std::exchange(waiter, nullptr))
            h.resume();
    }
};

TEST(SettingsDisconnect, TheClearingWaitsForRunningSyncs)
{
    auto gate = std::make_shared<SyncGate>();
    // Replaces the wait for running syncs by the gate, so the test decides when they count as
    // ended without running a real one. The function keeps a share of the gate for as long as the
    // container holds it.
    ScreenContainer app({waitForSyncsProvider.overrideWithValue(
        WaitForSyncs([gate]() -> QCoro::Task<> { co_await SyncGate::Awaiter(gate.get()); }))});
    app.signedInAs("ghp_SettingsToken");
    async::waitFor(app.container().read(workspaceRepositoryProvider)->createWorkspace("Busy"));

    // Started without waiting: the disconnect can't end before the release further down, so
    // waiting here would block the test for good.
    async::startDetached(app.container().notifier(disconnectControllerProvider)->disconnect(), "disconnect");
    // Nothing goes, the token last, until the syncs ended: the user stays signed in meanwhile.
    ASSERT_TRUE(app.until([&] { return app.container().read(disconnectControllerProvider).running; }));
    // Gives a clearing that does not wait up to 50 ms to show itself. Without it the row would
    // still be there simply because nothing had run.
    QEventLoop().processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(app.count("workspaces"), 1);
    EXPECT_EQ(app.location(), "/");
    gate->release();
    EXPECT_TRUE(app.until([&] { return app.count("workspaces") == 0; }));
    EXPECT_TRUE(app.until([&] { return app.location() == "/onboarding"; }));
}

// A planning sync whose milestone step waits for the test, then writes a row as a sync would;
// the other steps do nothing.
class HeldPlanningSync : public PlanningSyncNotifier {
public:
    // Tells the test when the sync has reached its wait, through isAwaited(), and holds it there
    // until open() is called.
    Gate<bool> gate;

protected:
    QCoro::Task<qint64> runMilestoneSync(PlanningSyncService::ProgressCallback, QString, QString, QString,
                                         std::optional<QString>) override
    {
        // Taken before the wait and held as a shared pointer, so the write needs nothing more from
        // the providers once the gate opens.
        std::shared_ptr<WorkspaceRepository> workspaces = ref().read(workspaceRepositoryProvider);
        co_await gate.wait();
        QString name = QStringLiteral("Written by the sync");
        // Writes into a table that the disconnect empties. Were the clearing to run first, this
        // row would be left over and the test would find it.
        co_await workspaces->createWorkspace(std::move(name));
        co_return 0;
    }
    QCoro::Task<> runVelocitySync(QString, QString) override { co_return; }
    QCoro::Task<> runBaselineCapture(QString) override { co_return; }
    QCoro::Task<> runSlippageAnalysis(QString) override { co_return; }
};

// Every table is empty, and stays so while the event loop runs on.
::testing::AssertionResult staysEmpty(ScreenContainer& app, const QStringList& tables)
{
    // Twenty rounds of up to 10 ms each, with every table counted after each round, so a late
    // write is noticed whenever it lands. The first table with rows ends the check and is named in
    // the failure.
    for (int round = 0; round < 20; ++round) {
        QEventLoop().processEvents(QEventLoop::AllEvents, 10);
        for (const QString& table : tables)
            if (app.count(table) != 0)
                return ::testing::AssertionFailure() << table.toStdString() << " has rows";
    }
    return ::testing::AssertionSuccess();
}

TEST(SettingsDisconnect, ARunningPlanningSyncEndsBeforeTheTablesAreEmptied)
{
    // The test and the provider share this one notifier, which is how the test gets at the gate of
    // the sync that is running.
    auto held = std::make_shared<HeldPlanningSync>();
    ScreenContainer app({planningSyncProvider.overrideWith([held] { return held; })});
    app.signedInAs("ghp_SettingsToken");
    const WorkspaceEntity busy =
        async::waitFor(app.container().read(workspaceRepositoryProvider)->createWorkspace("Busy"));
    PlanningRepositoriesCompanion plan{.id = QString("p1"),
                                       .workspaceId = busy.id(),
                                       .owner = std::optional<QString>("acme"),
                                       .name = std::optional<QString>("plan"),
                                       .fullName = std::optional<QString>("acme/plan"),
                                       .repositoryId = std::optional<QString>("")};
    async::waitFor(app.database->insertPlanningRepository(std::move(plan)));
    // sync() takes no argument, so the workspace it works on has to be chosen beforehand.
    app.container().notifier(selectedWorkspaceIdProvider)->set(busy.id());
    auto planning = app.container().notifier(planningSyncProvider);
    async::startDetached(planning->sync(), "planning sync");
    // Only when the gate is awaited is the sync surely in the middle of its run, with its write
    // still to come.
    ASSERT_TRUE(app.until([&] { return held->gate.isAwaited(); }));
    EXPECT_FALSE(planning->isIdle());

    // The disconnect is started on the controller and not by this view model, so what the page
    // shows has to come from the controller's shared state.
    auto vm = std::make_unique<SettingsViewModel>(app.container(), &app.router());
    async::startDetached(app.container().notifier(disconnectControllerProvider)->disconnect(), "disconnect");
    ASSERT_TRUE(app.until([&] { return app.container().read(disconnectControllerProvider).running; }));
    QEventLoop().processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(app.count("workspaces"), 1);
    // The settings page says what it waits for.
    EXPECT_TRUE(vm->disconnecting());
    EXPECT_EQ(vm->disconnectingText(), "Waiting for the running sync to end, then disconnecting…");

    // The held sync now adds its own workspace to "Busy", which makes two rows, and ends. Only
    // then may the clearing take both away.
    held->gate.open(true);
    ASSERT_TRUE(app.until([&] { return app.count("workspaces") == 0; }));
    EXPECT_TRUE(planning->isIdle());
    EXPECT_TRUE(staysEmpty(app, {"workspaces"}));
}

TEST(SettingsDisconnect, ARunningWorkspaceSyncEndsBeforeTheTablesAreEmptied)
{
    ScreenContainer app;
    app.signedInAs("ghp_SettingsToken");
    auto workspaces = app.container().read(workspaceRepositoryProvider);
    const WorkspaceEntity busy = async::waitFor(workspaces->createWorkspace("Busy"));
    async::waitFor(
        workspaces->addRepository(busy.id(), 42, "api", "acme/api", "https://github.com/acme/api", "main", JsonMap()));
    // Holds back the answer for the repository, which stops a real workspace sync in the middle
    // without replacing any provider.
    app.github.hold("/repos/acme/api");
    auto sync = app.container().notifier(syncProvider);
    async::startDetached(sync->syncWorkspace(busy.id()), "workspace sync");
    // A held request shows that the sync has started and is now waiting for GitHub.
    ASSERT_TRUE(app.until([&] { return app.github.heldCount() > 0; }));
    EXPECT_FALSE(sync->isIdle());

    async::startDetached(app.container().notifier(disconnectControllerProvider)->disconnect(), "disconnect");
    ASSERT_TRUE(app.until([&] { return app.container().read(disconnectControllerProvider).running; }));
    QEventLoop().processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(app.count("repositories"), 1);
    EXPECT_TRUE(app.container().read(disconnectControllerProvider).waitingForSyncs);

    // The rest of the sync (a failed repository, its scores, the insights, the stamp) writes
    // before the clearing, never after it.
    app.github.enqueue("/repos/acme/api",
                       FakeResponse::json(200, {{"id", 42}, {"name", "api"}, {"full_name", "acme/api"}}));
    // The answer has to be queued before this, because the held request is let go here and the
    // sync runs on with it.
    app.github.release("/repos/acme/api");
    // Both have to be true at the same moment: the sync has ended and the tables have been emptied
    // after it.
    ASSERT_TRUE(app.until([&] { return sync->isIdle() && app.count("workspaces") == 0; }));
    // Looks at the tables the rest of the sync could still write to, not just at the workspaces.
    EXPECT_TRUE(staysEmpty(app, {"workspaces", "repositories", "repository_scores", "insights"}));
}

}  // namespace
