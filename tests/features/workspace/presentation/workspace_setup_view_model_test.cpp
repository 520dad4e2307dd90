// The workspace setup screen's view model against the application's providers: loading the
// repositories, the checks before creating, the rows stored, a retry after a failed row, leaving
// with and without a workspace, and an answer that comes after the page closed.
#include "features/workspace/data/raw_metadata_text.h"
#include "features/workspace/presentation/repository_choice_list_model.h"
#include "features/workspace/presentation/workspace_providers.h"
#include "features/workspace/presentation/workspace_setup_view_model.h"
#include "support/model_changes.h"
#include "support/screen/screen_container.h"

#include <gtest/gtest.h>

using namespace kestrune;
using namespace kestrune::test;
using Json = nlohmann::ordered_json;

namespace {

// Drives the setup page's view model inside a ScreenContainer, which brings a fake GitHub, a
// router, the providers and a database. A test sets GitHub's answer, opens the page, ticks rows by
// index, names the workspace and creates it, then looks at the database and the route. Loading and
// creating go on after the call that starts them returns, so their outcome is awaited through
// app.until. Offered rows are matched by GitHub id, so the model tests check which changes are
// announced as well as what the list holds.
Json repository(int id, const std::string& name, Json defaultBranch = "develop", Json description = nullptr)
{
    // nlohmann reads a list of pairs that each start with a string as an object. Even ids are
    // private and odd ones public, so a test can tell the flag from the id. A nullptr for the
    // branch or description becomes a JSON null, not a missing key.
    return Json{{"id", id},
                {"name", name},
                {"full_name", "octo/" + name},
                {"html_url", "https://github.com/octo/" + name},
                {"description", description},
                {"private", id % 2 == 0},
                {"default_branch", defaultBranch}};
}

// Names and descriptions as GitHub gives them: each row shows one line of each, and a name with
// nothing to show gives way to the full name, then to the id.
TEST(RepositoryChoiceRows, NamesOfEveryShapeShowOneLineOrTheirNeighbour)
{
    const QString arabic = QString::fromUtf16(u"\u062e\u0627\u0631\u0637\u0629");
    // Long enough to show that the model hands out the whole text; shortening it to fit is left to
    // whoever draws it.
    const QString longText(2000, QLatin1Char('w'));
    // The name falls back one step at a time: an empty name gives "octo/web", and with the full
    // name empty too it gives "7". The full name has no fallback and stays empty. A description of
    // two spaces is passed on as it is but does not count as one, while a line break becomes a
    // space.
    const struct {
        QString name;
        QString fullName;
        std::optional<QString> description;
        QString shownName;
        QString shownFullName;
        QString shownDescription;
        bool hasDescription;
    } cases[] = {
        {"", "octo/web", std::nullopt, "octo/web", "octo/web", "", false},
        {"", "", QString("  "), "7", "", "  ", false},
        {"web\napp", "octo/web", QString("First line\nsecond line"), "web app", "octo/web", "First line second line",
         true},
        {arabic, "octo/" + arabic, arabic, arabic, "octo/" + arabic, arabic, true},
        {longText, "octo/x", longText, longText, "octo/x", longText, true},
    };
    for (const auto& c : cases) {
        // Cut to 20 characters so that the long case does not flood a failure message.
        SCOPED_TRACE(c.shownName.left(20).toStdString());
        RepositoryChoice choice;
        choice.githubId = 7;
        choice.name = c.name;
        choice.fullName = c.fullName;
        choice.description = c.description;
        RepositoryChoiceListModel model;
        model.setRows({choice});
        const QModelIndex row = model.index(0);
        EXPECT_EQ(model.data(row, RepositoryChoiceListModel::NameRole).toString(), c.shownName);
        EXPECT_EQ(model.data(row, RepositoryChoiceListModel::FullNameRole).toString(), c.shownFullName);
        EXPECT_EQ(model.data(row, RepositoryChoiceListModel::DescriptionRole).toString(), c.shownDescription);
        EXPECT_EQ(model.data(row, RepositoryChoiceListModel::HasDescriptionRole).toBool(), c.hasDescription);
    }
}

// A reload changes the offered rows by GitHub id: a tick stays with its repository wherever it
// moves, and a row that stays is told only of what it shows anew.
TEST(RepositoryChoiceRows, AReloadChangesTheRowsByGitHubId)
{
    // By default a row has no description and is public, so each case below spells out only what
    // differs from the start rows.
    const auto choice = [](qint64 id, std::optional<QString> description = std::nullopt, bool isPrivate = false) {
        RepositoryChoice row;
        row.githubId = id;
        row.name = "r" + QString::number(id);
        row.fullName = "octo/r" + QString::number(id);
        row.description = std::move(description);
        row.isPrivate = isPrivate;
        return row;
    };
    const QList<RepositoryChoice> start{choice(1), choice(2), choice(3)};
    // Makes a new model each time, with repository 2 alone and ticked at row 0. Once the start
    // rows are set it sits at row 1, so a tick kept by row number would end up on repository 1.
    const auto ticked = [&choice] {
        auto model = std::make_unique<RepositoryChoiceListModel>();
        model->setRows({choice(2)});
        model->toggle(0);
        return model;
    };
    // Each case gives the new rows, the names expected afterwards and the changes announced.
    // Putting 2 before 1 is a single move from 1 to 0; a removal and an insertion would lose the
    // row's identity for the view.
    expectRowChanges(
        ticked, [](RepositoryChoiceListModel& model, const QList<RepositoryChoice>& rows) { model.setRows(rows); },
        RepositoryChoiceListModel::NameRole, start,
        {
            {"the same repositories", start, {"r1", "r2", "r3"}, {}},
            {"a description and a private one",
             {choice(1, QString("About")), choice(2), choice(3, {}, true)},
             {"r1", "r2", "r3"},
             {"change 0 description,hasDescription", "change 2 isPrivate"}},
            {"one new", {choice(4), choice(1), choice(2), choice(3)}, {"r4", "r1", "r2", "r3"}, {"insert 0"}},
            {"one gone", {choice(1), choice(3)}, {"r1", "r3"}, {"remove 1"}},
            {"another order", {choice(2), choice(1), choice(3)}, {"r2", "r1", "r3"}, {"move 1 to 0"}},
        });

    // Repository 2 goes from the only row to the last of three, and its tick must arrive there
    // with it.
    auto model = ticked();
    model->setRows({choice(3), choice(1), choice(2)});
    EXPECT_EQ(column(*model, RepositoryChoiceListModel::SelectedRole), (QStringList{"false", "false", "true"}));
}

class WorkspaceSetupTest : public ::testing::Test {
protected:
    // Signing in comes before any page is built, because the view model starts loading as soon as
    // it is constructed.
    void SetUp() override { app.signedInAs("ghp_SetupToken0123456789"); }

    void serveRepositories(Json list)
    {
        // The list is captured by value because the handler is called long after this function has
        // returned. Any other path gets a 404, so a request to the wrong address shows up as a
        // load error.
        app.github.setHandler([list](const RecordedRequest& r) {
            return r.path == "/user/repos" ? FakeResponse::json(200, list)
                                           : FakeResponse::json(404, Json{{"message", "Not Found"}});
        });
    }
    // The page as the router shows it, with its repositories loaded.
    std::unique_ptr<WorkspaceSetupViewModel> loadedPage()
    {
        // A test may open several pages in turn; pushing only when needed keeps the route from
        // being stacked twice.
        if (app.location() != "/workspace/setup")
            app.router().push("/workspace/setup");
        auto vm = std::make_unique<WorkspaceSetupViewModel>(app.container(), &app.router());
        // EXPECT and not ASSERT, since gtest's ASSERT macros return without a value and cannot be
        // used in a function that returns one.
        EXPECT_TRUE(app.until([&] { return !vm->loading(); }));
        return vm;
    }
    QList<RepositoryEntity> storedRepositories()
    {
        // Finds the workspace id by SQL because a test does not know the id the application
        // generated. Only the first workspace is looked at, which is enough as long as a test
        // creates no more than one; with none the result is empty.
        const auto workspaces = async::waitFor(app.database->selectRaw("SELECT id FROM workspaces"));
        if (workspaces.empty())
            return {};
        const QString id = std::get<QString>(workspaces.at(0).values().at(0));
        return async::waitFor(app.container().read(workspaceRepositoryProvider)->getRepositoriesByWorkspace(id));
    }

    ScreenContainer app;
};

TEST_F(WorkspaceSetupTest, TheRepositoriesLoadInGitHubsOrderOrTheFailureShowsOverTheEmptyState)
{
    // The ids come as 3, 1, 2 and the names as c, a, b, so sorting by either would break the order
    // expected below.
    serveRepositories(Json::array({repository(3, "c"), repository(1, "a", nullptr, "Alpha"), repository(2, "b")}));
    auto vm = loadedPage();
    const auto& rows = vm->repositories()->rows();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].name, "c");
    EXPECT_EQ(rows[1].description, "Alpha");
    EXPECT_TRUE(rows[1].isPrivate == false && rows[2].isPrivate == true);
    EXPECT_FALSE(vm->showEmpty());

    app.github.setHandler([](const RecordedRequest&) { return FakeResponse::json(500, Json{{"message", "boom"}}); });
    auto failing = loadedPage();
    EXPECT_EQ(failing->errorText(), "Failed to load repositories: GitHub had a server error (500). Try again later.");
    EXPECT_TRUE(failing->errorDetails().startsWith("HttpError [bad response]: GET "))
        << failing->errorDetails().toStdString();
    // A first load that fails leaves no rows, so the empty state shows together with the error.
    EXPECT_TRUE(failing->showEmpty());

    // Now there is no answer at all, where before there was one with status 500; the two must be
    // worded differently.
    app.github.stopListening();
    auto unreachable = loadedPage();
    EXPECT_EQ(unreachable->errorText(),
              "Failed to load repositories: GitHub could not be reached. Check the connection, then retry.");
}

TEST_F(WorkspaceSetupTest, TheNameIsCheckedBeforeTheSelection)
{
    serveRepositories(Json::array({repository(1, "a")}));
    // The second case has a ticked row and the first has none, yet both give the name error: a
    // name of spaces counts as empty, and the selection is looked at only once the name passes.
    const struct {
        QString name;
        bool tick;
        QString error;
    } cases[] = {
        {"   ", false, "Please enter a workspace name"},
        {"   ", true, "Please enter a workspace name"},
        {"Team", false, "Please select at least one repository"},
    };
    for (const auto& c : cases) {
        auto vm = loadedPage();
        vm->setName(c.name);
        if (c.tick)
            vm->toggle(0);
        vm->createWorkspace();
        EXPECT_EQ(vm->errorText(), c.error);
        // Checked without waiting: a refused name or selection is answered within the call, before
        // any work starts.
        EXPECT_FALSE(vm->creating());
    }
    // Counted after all the cases, so a workspace stored by any of them would show.
    EXPECT_EQ(app.count("workspaces"), 0);
}

TEST_F(WorkspaceSetupTest, TickedRowsAreStoredInListOrderWithMainForAMissingDefaultBranch)
{
    serveRepositories(Json::array({repository(1, "a", nullptr), repository(2, "b"), repository(3, "c", "trunk")}));
    auto vm = loadedPage();
    vm->setName("  Team Alpha ");
    // Ticked last row first, while a is expected before c below: rows are stored in the order of
    // the list, not of the ticks.
    vm->toggle(2);
    vm->toggle(0);
    EXPECT_EQ(vm->selectedText(), "2 selected");
    vm->createWorkspace();
    // The call returns with the work still under way. Reaching "/" is the sign that it is done, so
    // the rows are read only after that.
    EXPECT_TRUE(vm->creating());
    ASSERT_TRUE(app.until([&] { return app.location() == "/"; }));

    const QList<RepositoryEntity> stored = storedRepositories();
    ASSERT_EQ(stored.size(), 2);
    EXPECT_EQ(stored[0].name(), "a");
    EXPECT_EQ(stored[0].defaultBranch(), "main");
    EXPECT_EQ(stored[0].fullName(), "octo/a");
    EXPECT_EQ(stored[0].url(), "https://github.com/octo/a");
    EXPECT_EQ(stored[0].syncStatus(), SyncStatus::pending);
    EXPECT_EQ(stored[1].name(), "c");
    EXPECT_EQ(stored[1].defaultBranch(), "trunk");
    const auto raw = async::waitFor(app.database->selectRaw("SELECT raw_metadata FROM repositories WHERE name = 'c'"));
    // The stored text covers the whole object GitHub sent, not only the fields the page shows.
    EXPECT_EQ(std::get<QString>(raw.at(0).values().at(0)), RawMetadataText(repository(3, "c", "trunk")));
    const auto workspace = app.container().read(selectedWorkspaceProvider);
    ASSERT_TRUE(workspace.has_value());
    // The new workspace is also the selected one, and its name has lost the outer spaces.
    EXPECT_EQ(workspace->name(), "Team Alpha");
}

TEST_F(WorkspaceSetupTest, ARefreshKeepsTicksAndATickNoLongerListedCountsButIsNotStored)
{
    serveRepositories(Json::array({repository(1, "a"), repository(2, "b")}));
    auto vm = loadedPage();
    vm->toggle(0);
    vm->toggle(1);
    // The new answer drops a, keeps b and adds c.
    serveRepositories(Json::array({repository(2, "b"), repository(3, "c")}));
    vm->loadRepositories();
    ASSERT_TRUE(app.until([&] { return !vm->loading(); }));
    // The count goes by the ticks, and the tick for a is still held although its row is gone.
    // Creating goes by the rows listed, so only b is stored.
    EXPECT_EQ(vm->selectedText(), "2 selected");
    vm->setName("Kept");
    vm->createWorkspace();
    ASSERT_TRUE(app.until([&] { return app.location() == "/"; }));
    const QList<RepositoryEntity> stored = storedRepositories();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].name(), "b");
}

// Each refresh changes the offered rows by GitHub id, as the page's list is told: a tick and a new
// description change their row's roles only, and a failed refresh keeps the rows and tells nothing.
TEST_F(WorkspaceSetupTest, EachRefreshChangesTheOfferedRowsByGitHubId)
{
    serveRepositories(Json::array({repository(1, "a"), repository(2, "b"), repository(3, "c")}));
    // The page is opened by hand and not through loadedPage(), because the recorder has to be
    // attached before the first answer to catch its insertion.
    app.router().push("/workspace/setup");
    auto vm = std::make_unique<WorkspaceSetupViewModel>(app.container(), &app.router());
    RepositoryChoiceListModel& model = *vm->repositories();
    ModelChanges changes(model);
    ASSERT_TRUE(app.until([&] { return !vm->loading(); }));
    EXPECT_EQ(changes.take(), QStringList{"insert 0-2"});
    vm->toggle(1);
    EXPECT_EQ(changes.take(), QStringList{"change 1 selected"});

    const Json described = repository(1, "a", "develop", "Alpha");
    // The steps build on each other: each starts from the rows the one before left. In "two gone"
    // the list is d, b, a, c, and row 2 goes before row 0, so the first removal does not shift the
    // index of the second.
    const struct {
        const char* what;
        Json answer;  // null: GitHub fails
        QStringList names;
        QStringList told;
    } steps[] = {
        {"one new first",
         Json::array({repository(4, "d"), repository(1, "a"), repository(2, "b"), repository(3, "c")}),
         {"d", "a", "b", "c"},
         {"insert 0"}},
        {"a description",
         Json::array({repository(4, "d"), described, repository(2, "b"), repository(3, "c")}),
         {"d", "a", "b", "c"},
         {"change 1 description,hasDescription"}},
        {"another order",
         Json::array({repository(4, "d"), repository(2, "b"), described, repository(3, "c")}),
         {"d", "b", "a", "c"},
         {"move 2 to 1"}},
        {"two gone", Json::array({repository(2, "b"), repository(3, "c")}), {"b", "c"}, {"remove 2", "remove 0"}},
        {"a failed refresh", nullptr, {"b", "c"}, {}},
        {"the same again", Json::array({repository(2, "b"), repository(3, "c")}), {"b", "c"}, {}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.answer.is_null())
            app.github.setHandler([](const RecordedRequest&) {
                return FakeResponse::json(500, Json{{"message", "boom"}});
            });
        else
            serveRepositories(step.answer);
        vm->loadRepositories();
        ASSERT_TRUE(app.until([&] { return !vm->loading(); }));
        // An error must show exactly when GitHub failed. The last step follows a failure, so it
        // also checks that a good answer clears the old error.
        EXPECT_EQ(vm->errorText().isEmpty(), !step.answer.is_null());
        EXPECT_EQ(column(model, RepositoryChoiceListModel::NameRole), step.names);
        // take() hands over what was recorded since the last call, so each step is compared with
        // its own changes only.
        EXPECT_EQ(changes.take(), step.told);
    }
    // The tick went with its repository all along.
    EXPECT_EQ(column(model, RepositoryChoiceListModel::SelectedRole), (QStringList{"true", "false"}));
}

TEST_F(WorkspaceSetupTest, ARetryAfterAFailedRowReusesTheWorkspaceAndAddsOnlyTheRest)
{
    serveRepositories(Json::array({repository(1, "a"), repository(2, "b")}));
    // The trigger lets a in and refuses b with an error text of its own, so the step fails halfway
    // and the test can find that text in the message shown.
    async::waitFor(app.database->runRaw("CREATE TRIGGER refuse_b BEFORE INSERT ON repositories WHEN NEW.github_id = 2 "
                                        "BEGIN SELECT RAISE(ABORT, 'disk is full'); END"));
    auto vm = loadedPage();
    vm->setName("Retry");
    vm->toggle(0);
    vm->toggle(1);
    vm->createWorkspace();
    ASSERT_TRUE(app.until([&] { return !vm->creating(); }));
    EXPECT_TRUE(vm->errorText().startsWith("Failed to create workspace: ")) << vm->errorText().toStdString();
    EXPECT_TRUE(vm->errorText().contains("disk is full"));
    // Nothing is undone after the failure: the workspace and the first repository stay, and the
    // retry has to build on them.
    EXPECT_EQ(app.count("workspaces"), 1);
    EXPECT_EQ(app.count("repositories"), 1);

    async::waitFor(app.database->runRaw("DROP TRIGGER refuse_b"));
    EXPECT_EQ(app.location(), "/workspace/setup");
    // The same view model is used again, since it is what remembers the workspace already made. A
    // new workspace would raise the count to 2, and adding a once more would give three rows.
    vm->createWorkspace();
    ASSERT_TRUE(app.until([&] { return app.location() == "/"; }));
    EXPECT_EQ(app.count("workspaces"), 1);
    const QList<RepositoryEntity> stored = storedRepositories();
    ASSERT_EQ(stored.size(), 2);
    EXPECT_EQ(stored[0].name(), "a");
    EXPECT_EQ(stored[1].name(), "b");
}

TEST_F(WorkspaceSetupTest, WithoutAWorkspaceTheBackArrowAsksToSignOut)
{
    serveRepositories(Json::array());
    auto vm = loadedPage();
    EXPECT_TRUE(vm->showEmpty());
    EXPECT_FALSE(vm->hasWorkspaces());
    EXPECT_EQ(vm->closeTooltip(), "Back");
    // With no workspace there is no home to go back to, so closing only asks; nothing is signed
    // out until signOut() is called.
    vm->handleClose();
    EXPECT_TRUE(vm->confirmingSignOut());
    vm->stay();
    EXPECT_FALSE(vm->confirmingSignOut());
    // Staying must leave the stored token in place.
    EXPECT_TRUE(app.store->entries().contains("github_token"));

    vm->handleClose();
    vm->signOut();
    EXPECT_FALSE(vm->confirmingSignOut());
    ASSERT_TRUE(app.until([&] { return app.location() == "/onboarding"; }));
    // The GitHub keys go (the login the kept local data belongs to lies beside the data).
    EXPECT_TRUE(app.store->entries().isEmpty());
}

TEST_F(WorkspaceSetupTest, WithAWorkspaceTheCloseButtonGoesHome)
{
    serveRepositories(Json::array());
    async::waitFor(app.container().read(workspaceRepositoryProvider)->createWorkspace("Existing"));
    auto vm = loadedPage();
    // The workspace list reaches the view model on its own, apart from GitHub's answer. Closing
    // before it has arrived would take the sign-out path.
    ASSERT_TRUE(app.until([&] { return vm->hasWorkspaces(); }));
    EXPECT_EQ(vm->closeTooltip(), "Close");
    vm->handleClose();
    EXPECT_FALSE(vm->confirmingSignOut());
    // Read without waiting: the router has to be at "/" when handleClose() returns.
    EXPECT_EQ(app.location(), "/");
}

TEST_F(WorkspaceSetupTest, AnAnswerAfterThePageClosedIsDropped)
{
    serveRepositories(Json::array({repository(1, "a")}));
    // loadedPage() would wait for the answer, and here the page must go while the request is still
    // open.
    auto vm = std::make_unique<WorkspaceSetupViewModel>(app.container(), &app.router());
    ASSERT_TRUE(vm->loading());
    // Destroying the view model is what closing the page comes down to; the request itself goes
    // on.
    vm.reset();
    // The client's log line is the only sign left that the answer came, as there is no view model
    // to ask.
    ASSERT_TRUE(app.until([&] { return app.capture.anyContains("Response: 200"); }));
    // Let the client hand the answer to the closed page's coroutine.
    QEventLoop().processEvents(QEventLoop::AllEvents, 50);
    // Getting here matters as much as the count: the late answer was handed over and nothing used
    // the destroyed view model in a way that stopped the test.
    EXPECT_EQ(app.count("workspaces"), 0);
}

}  // namespace
