/*
 * Drives the planning set-up: it loads repositories and projects from GitHub, holds what the user
 * picks and saves it. The constructor listens to two providers, takes their present values and
 * starts both loads. State changes end in publish(), which rebuilds the repository rows before the
 * bindings are told. configure() and updateProject() start the two kinds of save; both take the
 * project from selectedProject(), report through endSaving() and start a planning sync once the
 * data is stored.
 */
#include "features/planning/presentation/screens/planning_setup_view_model.h"

#include "core/network/github_client.h"
#include "features/planning/data/planning_data_repository_provider.h"
#include "features/planning/data/planning_sync_service_provider.h"
#include "features/planning/presentation/planning_providers.h"
#include "features/planning/presentation/planning_sync_notifier.h"
#include "features/workspace/presentation/workspace_providers.h"
#include "platform/async/task.h"
#include "platform/base/log.h"
#include "platform/base/single_line.h"
#include "platform/ui/message_bar.h"

namespace kestrune {

namespace {

using Json = nlohmann::ordered_json;

// The text under `key`, or an empty text when it is missing or not a text.
QString textOf(const Json& object, const char* key)
{
    if (!object.is_object())
        return {};
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return {};
    return QString::fromStdString(it->get<std::string>());
}

}  // namespace

QString projectTitle(const Json& project)
{
    QString number;
    if (project.is_object()) {
        const auto it = project.find("number");
        // Only a whole number is used: {"number": 7} without a title gives "#7", and an object
        // with neither gives "Untitled project".
        if (it != project.end() && it->is_number_integer())
            number = QStringLiteral("#") + QString::number(it->get<qint64>());
    }
    return singleLineOr(textOf(project, "title"), number.isEmpty() ? QStringLiteral("Untitled project") : number);
}

namespace {

// Anything but a JSON true counts as false, including a missing key, a null or the text "true". A
// project without "closed" is therefore treated as open.
bool isTrue(const Json& object, const char* key)
{
    if (!object.is_object())
        return false;
    const auto it = object.find(key);
    return it != object.end() && it->is_boolean() && it->get<bool>();
}

// Works only inside a catch block, as std::current_exception() is null elsewhere.
QString describeCurrent()
{
    return async::describe(std::current_exception());
}

// A failed save, in plain words for the error box; the error's own text goes to the log.
FailureText describeAndLog(const std::exception_ptr& error)
{
    log::console(QStringLiteral("[PlanningSetup] Saving failed: ") + async::describe(error));
    return describeFailure(error);
}

}  // namespace

GitHubJsonList filteredRepos(const std::optional<GitHubJsonList>& repositories, const QString& search)
{
    if (!repositories)
        return {};
    if (search.isEmpty())
        return *repositories;
    // The owner is part of the full name, so "AN" keeps "ann/notes" as well as "bob/plans".
    const QString needle = search.toLower();
    GitHubJsonList kept;
    for (const Json& repository : *repositories) {
        if (textOf(repository, "full_name").toLower().contains(needle))
            kept.push_back(repository);
    }
    return kept;
}

PlanningSetupViewModel::PlanningSetupViewModel(ProviderContainer& container, routing::Router* router)
    : container_(container), router_(router), signInNotice_([&container] { leaveDemoToSignIn(container); })
{
    subscriptions_.push_back(container_.listen(
        planningRepositoryEntityProvider, [this](const AsyncValue<std::optional<PlanningRepositoryEntity>>& value) {
            // The value is an optional inside an optional. value_or(std::nullopt) flattens it, so
            // "no value yet" and "no repository stored" both end as an empty repository_.
            repository_ = value.valueOrPrevious().value_or(std::nullopt);
            publish();
        }));
    subscriptions_.push_back(
        container_.listen(planningRepoFullNameProvider, [this](const std::optional<QString>& name) {
            repoFullName_ = name;
            publish();
        }));
    // The listeners handle changes; these reads give the state to start from. No publish() is
    // needed here, because loadGitHubRepos() runs up to its first await when called and publishes
    // on the way.
    repository_ = container_.read(planningRepositoryEntityProvider).valueOrPrevious().value_or(std::nullopt);
    repoFullName_ = container_.read(planningRepoFullNameProvider);
    async::startDetached(loadGitHubRepos(), QStringLiteral("[PlanningSetup] repositories"));
    async::startDetached(loadProjects(), QStringLiteral("[PlanningSetup] projects"));
}

QString PlanningSetupViewModel::title() const
{
    return repository_ ? QStringLiteral("Planning Settings") : QStringLiteral("Set Up Planning");
}

QString PlanningSetupViewModel::currentProjectTitle() const
{
    if (!repository_ || !repository_->projectId() || !projects_)
        return {};
    for (const Json& project : *projects_) {
        if (textOf(project, "id") == *repository_->projectId())
            return projectTitle(project);
    }
    // A project id is stored but no loaded project has it, for instance because the project is
    // closed and loadProjects() left it out. The screen can then say that one is set, but not
    // which.
    return QStringLiteral("Project configured");
}

void PlanningSetupViewModel::setCreateNew(bool createNew)
{
    createNew_ = createNew;
    publish();
}

void PlanningSetupViewModel::setRepoName(const QString& name)
{
    if (repoName_ == name)
        return;
    repoName_ = name;
    publish();
}

void PlanningSetupViewModel::setSearch(const QString& search)
{
    // publish() filters and rebuilds all rows, so an unchanged text stops here.
    if (search_ == search)
        return;
    search_ = search;
    publish();
}

QList<PlanningRepoRow> PlanningSetupViewModel::repoRows() const
{
    const QString selected = selectedRepo_ ? textOf(*selectedRepo_, "full_name") : QString();
    QList<PlanningRepoRow> rows;
    for (const Json& repository : filteredRepos(repos_, search_)) {
        const QString fullName = textOf(repository, "full_name");
        const bool current = repoFullName_ && *repoFullName_ == fullName;
        // A row is never both current and selected: a pick that is already the planning repository
        // shows as current. selectedRepo_ is tested besides the name because without a pick
        // `selected` is empty and would match a repository that has no "full_name".
        rows.append(
            {fullName, isTrue(repository, "private"), current, !current && selectedRepo_ && selected == fullName});
    }
    return rows;
}

void PlanningSetupViewModel::publish()
{
    repoModel_.setRows(repoRows());
    notifier_.publish();
}

QStringList PlanningSetupViewModel::projectChoices() const
{
    // "None" takes index 0, so project i of projects_ stands at i + 1. projectIndex() and
    // chooseProject() count on this shift.
    QStringList choices{QStringLiteral("None")};
    for (const Json& project : projects_.value_or(GitHubJsonList()))
        choices << projectTitle(project);
    return choices;
}

std::optional<Json> PlanningSetupViewModel::selectedProject() const
{
    // The pick is itself an optional: after "None" this returns an empty result and keeps the
    // stored project from coming back.
    if (chosenProject_)
        return *chosenProject_;
    if (!repository_ || !repository_->projectId() || !projects_)
        return std::nullopt;
    for (const Json& project : *projects_) {
        if (textOf(project, "id") == *repository_->projectId())
            return project;
    }
    return std::nullopt;
}

int PlanningSetupViewModel::projectIndex() const
{
    const std::optional<Json> selected = selectedProject();
    if (!selected || !projects_)
        return 0;
    // The pick is a copy and projects_ may have been replaced since, so it is found again by id;
    // titles would not do, as two projects can share one.
    const QString id = textOf(*selected, "id");
    for (std::size_t i = 0; i < projects_->size(); ++i) {
        if (textOf((*projects_)[i], "id") == id)
            return static_cast<int>(i) + 1;
    }
    return 0;
}

// Looks through all loaded repositories, not only those the search shows. The pick is a copy, so
// it outlives a new search or a reload; an unknown name leaves the earlier pick in place.
void PlanningSetupViewModel::selectRepo(const QString& fullName)
{
    for (const Json& repository : repos_.value_or(GitHubJsonList())) {
        if (textOf(repository, "full_name") == fullName) {
            selectedRepo_ = repository;
            publish();
            return;
        }
    }
}

void PlanningSetupViewModel::chooseProject(int index)
{
    const GitHubJsonList projects = projects_.value_or(GitHubJsonList());
    // With 3 projects, indexes 1 to 3 pick projects[0] to projects[2]; 0, negative and larger ones
    // mean "None". That is stored as a filled outer optional around an empty one, since a plain
    // std::nullopt would undo the choice and let the stored project return.
    if (index <= 0 || static_cast<std::size_t>(index) > projects.size())
        chosenProject_ = std::optional<Json>();
    else
        chosenProject_ = std::optional<Json>(projects[static_cast<std::size_t>(index) - 1]);
    publish();
}

void PlanningSetupViewModel::reloadRepos()
{
    // A call during a load is dropped. The flag is set before the load's first await and cleared
    // at its end.
    if (!reposLoading_)
        async::startDetached(loadGitHubRepos(), QStringLiteral("[PlanningSetup] repositories"));
}

void PlanningSetupViewModel::reloadProjects()
{
    async::startDetached(loadProjects(), QStringLiteral("[PlanningSetup] projects"));
}

void PlanningSetupViewModel::configure()
{
    // saving_ is shared with updateProject(), so neither action starts while a save of either kind
    // runs.
    if (!saving_)
        async::startDetached(setupPlanningRepo(), QStringLiteral("[PlanningSetup] set-up"));
}

void PlanningSetupViewModel::updateProject()
{
    if (!saving_)
        async::startDetached(updateProjectOnly(), QStringLiteral("[PlanningSetup] project"));
}

void PlanningSetupViewModel::close()
{
    // router_ is null when no router was given, and becomes null when the router is destroyed.
    if (router_)
        router_->go(QStringLiteral("/planning"));
}

QCoro::Task<> PlanningSetupViewModel::loadGitHubRepos()
{
    // The request can outlast the view model. A QPointer turns null when the object is destroyed,
    // so self is checked after the await, on success and on failure, before a member is touched.
    QPointer<PlanningSetupViewModel> self(this);
    reposLoading_ = true;
    // errorDetails_ may keep its old text: errorDetails() returns an empty one while errorText_ is
    // absent.
    errorText_.reset();
    publish();
    std::shared_ptr<GitHubClient> github = container_.read(githubClientProvider);
    try {
        GitHubJsonList repositories = co_await github->getUserRepositories();
        if (!self)
            co_return;
        // Assigned only on success, so a failed reload leaves the earlier repositories on the
        // screen.
        repos_ = std::move(repositories);
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        if (!self)
            co_return;
        // When the notice takes the failure, errorText_ stays cleared and the error box does not
        // show it a second time.
        if (!signInNotice_.showFor(failure)) {
            log::console(QStringLiteral("[PlanningSetup] Loading repositories failed: ") + async::describe(failure));
            FailureText described = describeFailure(failure);
            errorText_ = QStringLiteral("Failed to load repositories: ") + described.summary;
            errorDetails_ = std::move(described.details);
        }
    }
    reposLoading_ = false;
    publish();
}

// Collects the user's own projects first, then those of each organization. Each source has its own
// try block, so a failure in one organization costs only that organization's projects and the loop
// goes on. The outer catch is left with what escapes these blocks.
QCoro::Task<> PlanningSetupViewModel::loadProjects()
{
    QPointer<PlanningSetupViewModel> self(this);
    projectsLoading_ = true;
    projectsErrorText_.reset();
    publish();
    std::shared_ptr<GitHubClient> github = container_.read(githubClientProvider);
    // In demo mode nothing was asked, so "no projects" would say something untrue.
    bool refused = false;
    try {
        GitHubJsonList collected;
        try {
            GitHubJsonList mine = co_await github->getUserProjects();
            for (Json& project : mine)
                collected.push_back(std::move(project));
        } catch (...) {
            refused = isGitHubSignInRequired(std::current_exception());
            log::console(QStringLiteral("Error loading user projects: ") + describeCurrent());
        }
        // Placed after the catch block so that it covers both outcomes of the await.
        if (!self)
            co_return;
        try {
            const GitHubJsonList organizations = co_await github->getUserOrganizations();
            for (const Json& organization : organizations) {
                const QString login = textOf(organization, "login");
                try {
                    GitHubJsonList theirs = co_await github->getOrgProjects(login);
                    for (Json& project : theirs)
                        collected.push_back(std::move(project));
                } catch (...) {
                    log::console(QStringLiteral("Error loading projects for org ") + login + QStringLiteral(": ")
                                 + describeCurrent());
                }
                if (!self)
                    co_return;
            }
        } catch (...) {
            refused = refused || isGitHubSignInRequired(std::current_exception());
            log::console(QStringLiteral("Error loading organizations: ") + describeCurrent());
        }
        if (!self)
            co_return;
        GitHubJsonList open;
        for (Json& project : collected) {
            if (!isTrue(project, "closed"))
                open.push_back(std::move(project));
        }
        projects_ = std::move(open);
        // Failures caught above also arrive here as an empty list, so the hint about the scope
        // covers them too, unless sign-in was the reason.
        if (projects_->empty() && !refused)
            projectsErrorText_ = QStringLiteral("No projects found. Your token may need the \"read:project\" scope.");
    } catch (...) {
        if (!self)
            co_return;
        // An empty list, not an absent one: currentProjectTitle() then answers "Project
        // configured" for a stored id, where an absent list would give an empty title.
        projects_ = GitHubJsonList();
        projectsErrorText_ = QStringLiteral("Failed to load projects. Token may need \"read:project\" scope.");
    }
    projectsLoading_ = false;
    publish();
}

QCoro::Task<> PlanningSetupViewModel::setupPlanningRepo()
{
    QPointer<PlanningSetupViewModel> self(this);
    const std::optional<QString> workspaceId = container_.read(selectedWorkspaceIdProvider);
    if (!workspaceId) {
        errorText_ = QStringLiteral("No workspace selected");
        errorDetails_.clear();
        publish();
        co_return;
    }
    saving_ = true;
    errorText_.reset();
    publish();
    std::shared_ptr<PlanningDataRepository> planning = container_.read(planningDataRepositoryProvider);
    // Taken before the first await, so a different pick made during the save does not change what
    // is stored.
    const std::optional<Json> project = selectedProject();
    QString fullName;
    std::optional<FailureText> failure;
    std::exception_ptr error;
    try {
        if (createNew_) {
            const QString name = repoName_.trimmed();
            if (name.isEmpty()) {
                // saving_ is already true here, so leaving must go through endSaving(); a plain
                // co_return would block later saves.
                endSaving(FailureText{QStringLiteral("Repository name is required"), QString()});
                co_return;
            }
            std::shared_ptr<PlanningSyncService> service = container_.read(planningSyncServiceProvider);
            const Json created = co_await service->createPlanningRepo(name);
            fullName = textOf(created, "full_name");
        } else {
            if (!selectedRepo_) {
                endSaving(FailureText{QStringLiteral("Please select a repository"), QString()});
                co_return;
            }
            fullName = textOf(*selectedRepo_, "full_name");
        }
        // "ann/plans" gives the owner "ann" and the name "plans".
        const QString owner = fullName.section(QLatin1Char('/'), 0, 0);
        const QString name = fullName.section(QLatin1Char('/'), 1, 1);
        // A workspace keeps one planning repository: the earlier one (and what is stored under it)
        // goes once the new row is in, so a failed insert leaves the old set-up as it was.
        const std::optional<PlanningRepositoryEntity> earlier =
            co_await planning->getPlanningRepositoryByWorkspace(*workspaceId);
        // The lookup above has to come before this insert: afterwards it could find the new row,
        // which would then be deleted as the earlier one.
        const PlanningRepositoryEntity entity =
            co_await planning->createPlanningRepository(fullName, owner, name, *workspaceId);
        if (earlier)
            co_await planning->deletePlanningRepository(earlier->id());
        if (project) {
            // createPlanningRepository takes no project, so a chosen one is stored by a second
            // call, once the new row has its id. The id is named before the await, as in
            // updateProjectOnly().
            const std::optional<QString> projectId = textOf(*project, "id");
            co_await planning->updatePlanningRepositoryProject(entity.id(), projectId);
        }
        // The notifier reads the planning repository from the database when the run starts, so
        // the run works on the row just stored.
        async::startDetached(container_.notifier(planningSyncProvider)->sync(),
                             QStringLiteral("[PlanningSetup] planning sync"));
    } catch (...) {
        // Kept for use after the catch block, because signInNotice_ is a member and may be asked
        // only once self has been checked.
        error = std::current_exception();
        failure = describeAndLog(error);
    }
    if (!self)
        co_return;
    // The notice says it plainly, with the way to sign in.
    if (signInNotice_.showFor(error))
        failure = FailureText();
    // An empty FailureText still counts as a failure: the error text is blank, but endSaving()
    // returns false and neither the success message nor the move to the planning screen follows.
    if (!endSaving(std::move(failure)))
        co_return;
    container_.read(ui::messageBarProvider)->show(QStringLiteral("Planning repository set to ") + fullName);
    if (router_)
        router_->go(QStringLiteral("/planning"));
}

bool PlanningSetupViewModel::endSaving(std::optional<FailureText> failure)
{
    const bool succeeded = !failure;
    saving_ = false;
    if (failure) {
        errorText_ = std::move(failure->summary);
        errorDetails_ = std::move(failure->details);
    }
    // Published once, after all fields are set, so the bindings learn of the end of the save and
    // its error together.
    publish();
    return succeeded;
}

QCoro::Task<> PlanningSetupViewModel::updateProjectOnly()
{
    QPointer<PlanningSetupViewModel> self(this);
    // Leaves before saving_ is set, so there is no save to end.
    if (!repository_)
        co_return;
    // The id is copied because the listener may replace or empty repository_ while the update is
    // awaited.
    const QString id = repository_->id();
    const std::optional<Json> project = selectedProject();
    saving_ = true;
    publish();
    std::shared_ptr<PlanningDataRepository> planning = container_.read(planningDataRepositoryProvider);
    std::optional<FailureText> failure;
    try {
        // Named before the await: g++ 12 mishandles temporaries built inside a co_await expression.
        std::optional<QString> projectId;
        // Without a project projectId stays empty and is still passed on, which is how the stored
        // project is removed.
        if (project)
            projectId = textOf(*project, "id");
        co_await planning->updatePlanningRepositoryProject(id, projectId);
        // Started but not awaited: the save ends without waiting for the sync, and a sync that
        // fails later does not become a save error.
        async::startDetached(container_.notifier(planningSyncProvider)->sync(),
                             QStringLiteral("[PlanningSetup] planning sync"));
    } catch (...) {
        failure = describeAndLog(std::current_exception());
    }
    // The order matters: endSaving() is a member call, and the short circuit keeps it from running
    // on a destroyed view model.
    if (!self || !endSaving(std::move(failure)))
        co_return;
    container_.read(ui::messageBarProvider)
        ->show(project ? QStringLiteral("Project set to ") + projectTitle(*project)
                       : QStringLiteral("Project removed"));
}

}  // namespace kestrune
