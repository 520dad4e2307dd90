/*
 * Exercises the planning setup view model without a screen, together with the free functions that
 * filter repositories and name projects. Creating the view model starts loading repositories and
 * projects from the fake GitHub; open() waits for both. A test then sets choices and waits for the
 * save it calls, and reads the outcome from the error text, the message bar, the stored planning
 * repository or the fake's list of requests. Answers and stored rows that the first load should
 * see must therefore be set up before the view model is created.
 */
#include "features/planning/presentation/planning_container_fixture.h"
#include "features/planning/presentation/planning_providers.h"
#include "features/planning/presentation/planning_sync_notifier.h"
#include "features/planning/presentation/screens/planning_setup_view_model.h"
#include "platform/ui/message_bar.h"
#include "support/fake_github.h"
#include "support/model_changes.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

namespace kestrune::test {
namespace {

using Json = nlohmann::ordered_json;

// The search text is matched anywhere in the full name: "PLAN" finds "planning" and "Plan-b",
// while " plan" finds nothing because its leading space is part of the search. An empty search
// keeps the whole list in its order.
TEST(FilteredRepos, SearchIsCaseInsensitiveAndNotTrimmed)
{
    const GitHubJsonList repos{Json{{"full_name", "acme/planning"}}, Json{{"full_name", "me/Plan-b"}},
                               Json{{"full_name", "acme/web"}}};
    // Reduces a list to its names for comparison. Reading a key from a const Json requires the key
    // to be there, so the entries must have "full_name".
    const auto names = [](const GitHubJsonList& list) {
        QStringList out;
        for (const Json& r : list)
            out << QString::fromStdString(r["full_name"].get<std::string>());
        return out;
    };
    EXPECT_EQ(names(filteredRepos(repos, "PLAN")), QStringList({"acme/planning", "me/Plan-b"}));
    EXPECT_EQ(names(filteredRepos(repos, " plan")), QStringList());
    EXPECT_EQ(names(filteredRepos(repos, "")), QStringList({"acme/planning", "me/Plan-b", "acme/web"}));
    // A missing list is accepted and gives an empty result, like a list without entries.
    EXPECT_TRUE(filteredRepos(std::nullopt, "").empty());
}

// Provides two repositories, an open and a closed project of the viewer, and one organisation with
// a project of its own. No planning repository is stored; tests that need one store it before
// opening.
class PlanningSetupTest : public PlanningContainerTest {
protected:
    PlanningSetupTest()
    {
        container = makeContainer({githubClientProvider.overrideWithValue(github.client)});
        github.answer("GET /user/repos", Json::array({Json{{"full_name", "acme/planning"}, {"private", true}},
                                                      Json{{"full_name", "acme/old"}}}));
        github.answer("GET /user/orgs", Json::array({Json{{"login", "acme"}}}));
        github.projects("graphql viewer", "viewer",
                        Json::array({Json{{"id", "PV_1"}, {"title", "Roadmap"}, {"closed", false}},
                                     Json{{"id", "PV_2"}, {"title", "Old board"}, {"closed", true}}}));
        github.projects("graphql org acme", "organization", Json::array({Json{{"id", "PV_3"}, {"title", "Acme"}}}));
        storeWorkspace("w1");
        select("w1");
    }

    // Repositories and projects load separately, so both flags are awaited. The check is an EXPECT
    // because gtest's ASSERT macros need a function returning void; after a timeout the test
    // therefore goes on with what has loaded.
    std::unique_ptr<PlanningSetupViewModel> open()
    {
        auto setup = std::make_unique<PlanningSetupViewModel>(*container, nullptr);
        EXPECT_TRUE(waitUntil([&] { return !setup->reposLoading() && !setup->projectsLoading(); }));
        return setup;
    }

    // A planning sync the screen started must end before the container goes.
    void TearDown() override
    {
        EXPECT_TRUE(waitUntil([&] { return !container->notifier(planningSyncProvider)->state().isSyncing(); }));
    }

    QString message() { return container->read(ui::messageBarProvider)->text(); }

    // Initialised before the constructor body, which passes its client to the container, and
    // destroyed before the base class's container.
    FakeGitHub github{GraphQlKeys::projectOwners};
};

// The title wins when it has visible text, with a line break turned into a space. An empty or
// blank title falls back to the number, as in "#12", and without a number to fixed text; the id is
// not shown.
TEST(ProjectTitle, AProjectWithoutATitleGoesByItsNumber)
{
    EXPECT_EQ(projectTitle(Json{{"title", "Roadmap"}, {"number", 3}}), "Roadmap");
    EXPECT_EQ(projectTitle(Json{{"title", "Road\nmap"}, {"number", 3}}), "Road map");
    EXPECT_EQ(projectTitle(Json{{"title", ""}, {"number", 3}}), "#3");
    EXPECT_EQ(projectTitle(Json{{"title", " "}, {"number", 12}, {"id", "PVT_kwDOB"}}), "#12");
    EXPECT_EQ(projectTitle(Json{{"title", nullptr}, {"id", "PVT_kwDOB"}}), "Untitled project");
}

TEST_F(PlanningSetupTest, ClosedProjectsAreHiddenAndOrganisationProjectsFollowTheViewers)
{
    auto setup = open();
    // "None" takes index 0, so the projects start at 1. "Old board" is left out for being closed;
    // "Acme" has no "closed" field and counts as open.
    EXPECT_EQ(setup->projectChoices(), QStringList({"None", "Roadmap", "Acme"}));
    EXPECT_EQ(setup->projectsErrorText(), "");
    EXPECT_EQ(setup->title(), "Set Up Planning");
}

// One failing source does not hide the other. As long as some projects were found, the failure
// goes to the log and not to the screen.
TEST_F(PlanningSetupTest, OrganisationProjectsAreShownWhenTheViewersFail)
{
    github.answer("graphql viewer", Json{{"message", "Forbidden"}}, 403);
    auto setup = open();
    EXPECT_EQ(setup->projectChoices(), QStringList({"None", "Acme"}));
    EXPECT_EQ(setup->projectsErrorText(), "");
    EXPECT_TRUE(capture.anyContains("Error loading user projects: "));
}

TEST_F(PlanningSetupTest, EverySourceFailingGivesNoProjectsFoundAndRetryLoadsAgain)
{
    github.answer("graphql viewer", Json{{"message", "Forbidden"}}, 403);
    // Without the list of organisations there is none to ask for projects, so this one failure
    // removes that whole source.
    github.answer("GET /user/orgs", Json{{"message", "Forbidden"}}, 403);
    auto setup = open();
    EXPECT_EQ(setup->projectChoices(), QStringList({"None"}));
    EXPECT_EQ(setup->projectsErrorText(), "No projects found. Your token may need the \"read:project\" scope.");
    EXPECT_TRUE(capture.anyContains("Error loading organizations: "));

    github.projects("graphql viewer", "viewer", Json::array({Json{{"id", "PV_1"}, {"title", "Roadmap"}}}));
    setup->reloadProjects();
    // Two choices are "None" and "Roadmap". The organisations still fail, so one source that works
    // is enough to clear the error.
    ASSERT_TRUE(waitUntil([&] { return setup->projectChoices().size() == 2; }));
    EXPECT_EQ(setup->projectsErrorText(), "");
}

TEST_F(PlanningSetupTest, ABlankNewNameIsRefusedWithoutARequest)
{
    auto setup = open();
    setup->setCreateNew(true);
    setup->setRepoName("   ");
    async::waitFor(setup->setupPlanningRepo());
    EXPECT_EQ(setup->errorText(), "Repository name is required");
    EXPECT_FALSE(setup->saving());
    // The name is checked before anything is sent, so the fake must not have seen the creation
    // request.
    EXPECT_FALSE(github.requests().contains("POST /user/repos"));
}

TEST_F(PlanningSetupTest, UseExistingWithoutASelectionAndNoWorkspaceAreRefused)
{
    auto setup = open();
    async::waitFor(setup->setupPlanningRepo());
    EXPECT_EQ(setup->errorText(), "Please select a repository");
    // Still no repository is selected, yet the message changes: the workspace is checked before
    // the selection.
    select(std::nullopt);
    async::waitFor(setup->setupPlanningRepo());
    EXPECT_EQ(setup->errorText(), "No workspace selected");
    EXPECT_FALSE(setup->saving());
}

// Changing the repository replaces the stored row, keeps its project and drops the old milestones,
// after which a sync reads the new repository.
TEST_F(PlanningSetupTest, ChangeRepositoryLeavesExactlyOneAndTheSyncReadsTheNewOne)
{
    storePlanningRepository("p-old", "w1", "acme", "old", "acme/old", "PV_1");
    storeMilestone("m-old", "p-old", "Old milestone", MilestoneState::active, std::nullopt);
    github.answer("GET /repos/acme/planning/issues", Json::array());
    auto setup = open();
    // The stored repository is awaited on its own, as open() waits just for the two GitHub lists.
    ASSERT_TRUE(waitUntil([&] { return setup->hasPlanningRepo(); }));
    EXPECT_EQ(setup->title(), "Planning Settings");
    EXPECT_EQ(setup->currentRepoName(), "acme/old");
    EXPECT_EQ(setup->currentProjectTitle(), "Roadmap");

    setup->selectRepo("acme/planning");
    async::waitFor(setup->setupPlanningRepo());
    EXPECT_EQ(setup->errorText(), "");
    EXPECT_EQ(message(), "Planning repository set to acme/planning");

    const std::optional<PlanningRepositoryEntity> stored =
        async::waitFor(planning->getPlanningRepositoryByWorkspace("w1"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->fullName(), "acme/planning");
    EXPECT_EQ(stored->projectId(), "PV_1");  // the stored project carries over
    // The milestone stored under p-old serves as a probe: it must be gone along with its
    // repository.
    EXPECT_TRUE(async::waitFor(planning->getMilestonesByPlanningRepo("p-old")).isEmpty());

    // Not syncing is also the state before a sync has begun, so the wait requires the request as
    // well.
    ASSERT_TRUE(waitUntil([&] {
        return github.requests().contains("GET /repos/acme/planning/issues")
               && !container->notifier(planningSyncProvider)->state().isSyncing();
    }));
    EXPECT_FALSE(github.requests().contains("GET /repos/acme/old/issues"));
}

TEST_F(PlanningSetupTest, UpdateProjectKeepsTheStoredOneOrRemovesIt)
{
    storePlanningRepository("p1", "w1", "acme", "planning", "acme/planning", "PV_3");
    auto setup = open();
    ASSERT_TRUE(waitUntil([&] { return setup->hasPlanningRepo(); }));
    // PV_3 is "Acme", third in "None", "Roadmap", "Acme", hence index 2.
    EXPECT_EQ(setup->projectIndex(), 2);

    // Nothing was chosen since opening, so saving writes back the stored project instead of
    // clearing it.
    async::waitFor(setup->updateProjectOnly());
    EXPECT_EQ(message(), "Project set to Acme");
    EXPECT_EQ(async::waitFor(planning->getPlanningRepositoryByWorkspace("w1"))->projectId(), "PV_3");

    // Index 0 is "None", which is stored as no project id at all.
    setup->chooseProject(0);
    async::waitFor(setup->updateProjectOnly());
    EXPECT_EQ(message(), "Project removed");
    EXPECT_EQ(async::waitFor(planning->getPlanningRepositoryByWorkspace("w1"))->projectId(), std::nullopt);
}

TEST_F(PlanningSetupTest, AStoredProjectNotAmongTheLoadedOnesShowsProjectConfigured)
{
    // This id matches none of the loaded projects, so there is no title to show for it.
    storePlanningRepository("p1", "w1", "acme", "planning", "acme/planning", "PV_gone");
    auto setup = open();
    ASSERT_TRUE(waitUntil([&] { return setup->hasPlanningRepo(); }));
    EXPECT_EQ(setup->currentProjectTitle(), "Project configured");
    EXPECT_EQ(setup->projectIndex(), 0);
    // The planning repository's own row carries "Current", never the check mark.
    setup->selectRepo("acme/planning");
    const QAbstractItemModel& repos = *setup->repoModel();
    const QModelIndex row = repos.index(0, 0);
    EXPECT_EQ(row.data(PlanningRepoListModel::FullNameRole).toString(), "acme/planning");
    EXPECT_TRUE(row.data(PlanningRepoListModel::CurrentRole).toBool());
    EXPECT_FALSE(row.data(PlanningRepoListModel::SelectedRole).toBool());
    EXPECT_TRUE(row.data(PlanningRepoListModel::IsPrivateRole).toBool());
}

// The search and a pick change the rows they touch in place: the list keeps its scroll position.
TEST_F(PlanningSetupTest, TheRepositoryRowsFollowTheSearchAndThePickByName)
{
    // Built without open() so that the recorder is attached while the lists may still be loading.
    auto setup = std::make_unique<PlanningSetupViewModel>(*container, nullptr);
    ModelChanges changes(*setup->repoModel());
    ASSERT_TRUE(waitUntil([&] { return !setup->reposLoading() && !setup->projectsLoading(); }));
    EXPECT_EQ(column(*setup->repoModel(), PlanningRepoListModel::FullNameRole),
              QStringList({"acme/planning", "acme/old"}));
    // Empties the recorder, so that the changes made by loading are not counted with those of the
    // pick.
    changes.take();

    setup->selectRepo("acme/old");
    // Just row 1 changes, and in it just the selected role; a reset of the model would be recorded
    // differently.
    EXPECT_EQ(changes.take(), QStringList({"change 1 selected"}));
    setup->setSearch("OLD");
    EXPECT_EQ(column(*setup->repoModel(), PlanningRepoListModel::FullNameRole), QStringList({"acme/old"}));
    // "OLD" removes acme/planning from the front, and acme/old moves up without being replaced.
    // Clearing the search inserts the one row again, with no change reported for the picked one.
    EXPECT_EQ(changes.take(), QStringList({"remove 0"}));
    setup->setSearch("");
    EXPECT_EQ(changes.take(), QStringList({"insert 0"}));
}

// Unlike a failing project source, failing repositories are shown to the user: a readable sentence
// in the error text and the technical form in the details, of which just the beginning is
// compared.
TEST_F(PlanningSetupTest, RepositoriesThatFailToLoadShowTheError)
{
    github.answer("GET /user/repos", Json{{"message", "Bad credentials"}}, 401);
    auto setup = open();
    EXPECT_EQ(
        setup->errorText(),
        "Failed to load repositories: GitHub did not accept the token (401). Check the token, then sign in again.");
    EXPECT_TRUE(setup->errorDetails().startsWith("HttpError [bad response]: ")) << setup->errorDetails().toStdString();
    EXPECT_EQ(setup->repoModel()->rowCount(), 0);
}

}  // namespace
}  // namespace kestrune::test
