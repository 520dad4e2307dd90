/*
 * Runs the setup page through two coroutines, one filling the repository list and one storing a
 * workspace with the ticked rows, both started detached from plain invokable methods. Each holds a
 * QPointer to the view model and tests it after awaiting, since the page may be gone by then.
 * Changes to the loading, creating and error fields are followed by notifier_.publish(), mostly
 * through setError(), so a field has to be set before that call. What a failed creation already
 * stored is kept in created_ and added_ for the next attempt.
 */
#include "features/workspace/presentation/workspace_setup_view_model.h"

#include "core/auth/auth_provider.h"
#include "core/network/failure_text.h"
#include "core/network/github_client.h"
#include "features/workspace/presentation/workspace_controller.h"
#include "platform/async/task.h"
#include "platform/base/log.h"
#include "platform/providers/container.h"

#include <exception>
#include <utility>

namespace kestrune {

namespace {

bool anyWorkspace(const AsyncValue<QList<WorkspaceEntity>>& workspaces)
{
    return workspaces.hasData() && workspaces.valueOrPrevious() && !workspaces.valueOrPrevious()->isEmpty();
}

}  // namespace

WorkspaceSetupViewModel::WorkspaceSetupViewModel(ProviderContainer& container, routing::Router* router)
    : container_(container), router_(router), signInNotice_([&container] { leaveDemoToSignIn(container); })
{
    connect(&repositories_, &RepositoryChoiceListModel::selectionChanged, this,
            &WorkspaceSetupViewModel::selectionChanged);
    // Only a change between none and some is announced: going from zero workspaces to one emits,
    // going from one to two does not.
    workspaces_ = container_.listen(workspacesProvider, [this](const AsyncValue<QList<WorkspaceEntity>>& value) {
        const bool any = anyWorkspace(value);
        if (any == hasWorkspaces_)
            return;
        hasWorkspaces_ = any;
        emit hasWorkspacesChanged();
    });
    hasWorkspaces_ = anyWorkspace(container_.read(workspacesProvider));
    loadRepositories();
}

void WorkspaceSetupViewModel::setName(const QString& name)
{
    if (name == name_)
        return;
    name_ = name;
    emit nameChanged();
}

QString WorkspaceSetupViewModel::selectedText() const
{
    return QString::number(repositories_.selectedCount()) + QStringLiteral(" selected");
}

void WorkspaceSetupViewModel::setError(std::optional<QString> error, QString details)
{
    error_ = std::move(error);
    errorDetails_ = std::move(details);
    notifier_.publish();
}

void WorkspaceSetupViewModel::loadRepositories()
{
    async::startDetached(_loadRepositories(), QStringLiteral("Loading repositories failed"));
}

QCoro::Task<> WorkspaceSetupViewModel::_loadRepositories()
{
    const QPointer<WorkspaceSetupViewModel> self(this);
    // Set before setError(), whose publish then covers both the flag and the cleared error.
    loading_ = true;
    setError(std::nullopt);
    std::optional<GitHubJsonList> answer;
    std::exception_ptr failure;
    try {
        // Read inside the try so that a failure to get the client is reported like a failed
        // request; the local shared_ptr keeps the client alive across the await.
        const std::shared_ptr<GitHubClient> github = container_.read(githubClientProvider);
        answer = co_await github->getUserRepositories();
    } catch (...) {
        // Kept for later, because handling it touches members and must wait for the check of self.
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    loading_ = false;
    // Also reached after a success, with a null failure. When the notice shows, the rows stay as
    // they were and no error text is set.
    if (signInNotice_.showFor(failure)) {
        notifier_.publish();
        co_return;
    }
    if (!answer) {
        // The list keeps what it had: on a first load the empty state with "Refresh" shows.
        log::console(QStringLiteral("[Workspace Setup] Loading repositories failed: ") + async::describe(failure));
        const FailureText described = describeFailure(failure);
        setError(QStringLiteral("Failed to load repositories: ") + described.summary, described.details);
        co_return;
    }
    QList<RepositoryChoice> rows;
    // An element that yields no choice is skipped without failing the load: 30 elements with 2
    // such give 28 rows.
    for (const nlohmann::ordered_json& element : *answer)
        if (auto choice = RepositoryChoice::fromJson(element))
            rows.append(std::move(*choice));
    repositories_.setRows(std::move(rows));
    notifier_.publish();
    emit selectionChanged();
}

void WorkspaceSetupViewModel::toggle(int row)
{
    // The rows to store are picked once when a creation starts, so ticks are ignored while it
    // runs.
    if (!creating_)
        repositories_.toggle(row);
}

void WorkspaceSetupViewModel::createWorkspace()
{
    // A QCoro task runs at once up to its first suspension, so creating_ is already set when the
    // first call returns and a second call stops here.
    if (creating_)
        return;
    async::startDetached(_createWorkspace(), QStringLiteral("Creating the workspace failed"));
}

QCoro::Task<> WorkspaceSetupViewModel::_createWorkspace()
{
    const QPointer<WorkspaceSetupViewModel> self(this);
    const QString name = name_.trimmed();
    if (name.isEmpty()) {
        setError(QStringLiteral("Please enter a workspace name"));
        co_return;
    }
    if (repositories_.selectedCount() == 0) {
        setError(QStringLiteral("Please select at least one repository"));
        co_return;
    }
    creating_ = true;
    setError(std::nullopt);

    // In the loaded list's order, not the order of ticking; ids no longer listed are not stored,
    // and those an earlier attempt stored are not stored twice.
    QList<RepositoryChoice> chosen;
    // With rows A, B, C, D ticked in the order D, A, B, and A stored by an earlier attempt, this
    // picks B, then D.
    for (const RepositoryChoice& row : repositories_.rows())
        if (repositories_.isSelected(row.githubId) && !added_.contains(row.githubId))
            chosen.append(row);

    std::optional<FailureText> failure;
    try {
        const std::shared_ptr<WorkspaceController> controller = container_.notifier(workspaceControllerProvider);
        std::optional<WorkspaceEntity> workspace = created_;
        if (!workspace) {
            workspace = co_await controller->createWorkspace(name);
            // Recorded before any repository is added, so that a failure while adding does not
            // make the retry create a second workspace.
            if (self)
                created_ = workspace;
        }
        // Once begun, the rows are all added even when the page closes meanwhile, so that the new
        // (already selected) workspace is whole.
        // Named first: g++ 12 destroys a callback made inside the co_await expression twice.
        std::function<void(qint64)> markAdded = [self](qint64 githubId) {
            // If 2 of 5 rows were reported before a failure, the retry sends the other 3.
            if (self)
                self->added_.insert(githubId);
        };
        // Uses only locals held in the coroutine frame, which is what lets the adding go on after
        // the view model is destroyed.
        co_await controller->addRepositories(workspace->id(), std::move(chosen), std::move(markAdded));
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        log::console(QStringLiteral("[Workspace Setup] Creating the workspace failed: ") + async::describe(error));
        failure = describeFailure(error);
    }
    if (!self)
        co_return;
    if (!failure) {
        // The creating flag stays: the page is left.
        if (router_)
            router_->go(QStringLiteral("/"));
        co_return;
    }
    // Cleared before setError() publishes, so that the error appears with ticking and creating
    // possible again.
    creating_ = false;
    setError(QStringLiteral("Failed to create workspace: ") + failure->summary, failure->details);
}

void WorkspaceSetupViewModel::handleClose()
{
    if (anyWorkspace(container_.read(workspacesProvider))) {
        if (router_)
            router_->go(QStringLiteral("/"));
        return;
    }
    confirmingSignOut_ = true;
    emit confirmingSignOutChanged();
}

void WorkspaceSetupViewModel::stay()
{
    // Makes the call harmless when the question is not open, so signOut() can use it
    // unconditionally to close the question.
    if (!confirmingSignOut_)
        return;
    confirmingSignOut_ = false;
    emit confirmingSignOutChanged();
}

void WorkspaceSetupViewModel::signOut()
{
    stay();
    // The router follows the sign-out to "/onboarding" by itself; the database stays as it is.
    async::startDetached(container_.notifier(authStateProvider)->signOut(), QStringLiteral("Sign out failed"));
}

}  // namespace kestrune
