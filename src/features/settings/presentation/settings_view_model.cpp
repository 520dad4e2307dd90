/*
 * Turns provider values into what the settings page shows. Each listener that feeds the page
 * copies the changed value into a member and then publishes through notifier_; the getters derive
 * texts and flags from those copies alone. The workspace list and the selection share
 * refreshWorkspaces(), because the switcher's rows need both. Actions go the other way, to the
 * container's notifiers or the router, and a new selection or a disconnect's progress returns
 * through the listeners. Demo generation reports its outcome in the message bar instead.
 */
#include "features/settings/presentation/settings_view_model.h"

#include "core/auth/auth_provider.h"
#include "core/network/failure_text.h"
#include "features/demo/presentation/demo_provider.h"
#include "features/planning/presentation/planning_providers.h"
#include "features/settings/data/disconnect_controller.h"
#include "features/workspace/presentation/workspace_providers.h"
#include "platform/async/task.h"
#include "platform/providers/container.h"
#include "platform/ui/message_bar.h"
#include "platform/ui/url_opener.h"

#include <algorithm>

namespace kestrune {

QUrl helpUrl()
{
    return QUrl(QStringLiteral("https://kestrune.app"));
}

QUrl reportIssueUrl()
{
    return QUrl(QStringLiteral("mailto:support@kestrune.app"));
}

QUrl privacyUrl()
{
    return QUrl(QStringLiteral("https://kestrune.app/privacy.html"));
}

SettingsViewModel::SettingsViewModel(ProviderContainer& container, routing::Router* router)
    : container_(container), router_(router)
{
    productboardCard_ = new ProductboardConnectionCardViewModel(container_, this);
    subscriptions_.push_back(
        container_.listen(workspacesProvider, [this](const AsyncValue<QList<WorkspaceEntity>>& value) {
            workspaceList_ = value;
            refreshWorkspaces();
        }));
    subscriptions_.push_back(
        container_.listen(selectedWorkspaceProvider, [this](const std::optional<WorkspaceEntity>& value) {
            selected_ = value;
            refreshWorkspaces();
        }));
    subscriptions_.push_back(container_.listen(authStateProvider, [this](const AsyncValue<AuthState>& value) {
        auth_ = value;
        notifier_.publish();
    }));
    subscriptions_.push_back(container_.listen(
        planningRepositoryEntityProvider, [this](const AsyncValue<std::optional<PlanningRepositoryEntity>>& value) {
            planningRepository_ = value;
            notifier_.publish();
        }));
    subscriptions_.push_back(container_.listen(disconnectControllerProvider, [this](const DisconnectState& value) {
        disconnect_ = value;
        notifier_.publish();
    }));
    // Starting values are read only after their listeners are in place, so that a change on the
    // way is not missed. The single refresh at the end fills the switcher and publishes them
    // together.
    disconnect_ = container_.read(disconnectControllerProvider);
    // The demo state decides nothing shown here, but reading it makes the check for stored demo
    // data run before the first press of "Try Demo".
    subscriptions_.push_back(container_.listen(demoProvider, [](const DemoState&) {}));
    workspaceList_ = container_.read(workspacesProvider);
    selected_ = container_.read(selectedWorkspaceProvider);
    auth_ = container_.read(authStateProvider);
    planningRepository_ = container_.read(planningRepositoryEntityProvider);
    refreshWorkspaces();
}

void SettingsViewModel::refreshWorkspaces()
{
    const std::optional<QString> currentId = selected_ ? std::optional<QString>(selected_->id()) : std::nullopt;
    // During the first load there is no value yet and the switcher gets an empty list. A reload or
    // a failure keeps the earlier rows, since valueOrPrevious() still has them. With nothing
    // selected currentId is empty and no row is marked as current.
    workspaces_.setWorkspaces(workspaceList_.valueOrPrevious().value_or(QList<WorkspaceEntity>()), currentId);
    notifier_.publish();
}

QString SettingsViewModel::currentWorkspaceName() const
{
    return selected_ ? selected_->name() : QStringLiteral("None selected");
}

bool SettingsViewModel::currentIsDemo() const
{
    return selected_ && isDemoWorkspace(selected_->id());
}

QString SettingsViewModel::workspacesErrorText() const
{
    if (!workspaceList_.hasError())
        return {};
    return QStringLiteral("Error loading workspaces: ") + failureSummary(workspaceList_.error());
}

bool SettingsViewModel::showNoWorkspaces() const
{
    // hasData() asks for a finished load. While an empty list is being reloaded, this and
    // showWorkspaceList() are both false, and so the actions hide too.
    return workspaceList_.hasData() && workspaceList_.valueOrPrevious()->isEmpty();
}

bool SettingsViewModel::showWorkspaceList() const
{
    // hasValue() also accepts the earlier list during a reload, so the rows do not vanish
    // meanwhile. An error has to be excluded separately, as an earlier value may stand beside it.
    return workspaceList_.hasValue() && !workspaceList_.hasError() && !workspaceList_.valueOrPrevious()->isEmpty();
}

bool SettingsViewModel::showTryDemo() const
{
    if (!showActions())
        return false;
    // showActions() has just made sure of a value, so the dereference holds. For an empty list
    // none_of is true, and the demo is offered there as well.
    const QList<WorkspaceEntity>& list = *workspaceList_.valueOrPrevious();
    return std::none_of(list.begin(), list.end(), [](const WorkspaceEntity& w) { return isDemoWorkspace(w.id()); });
}

bool SettingsViewModel::signedIn() const
{
    // Loading or failed counts as signed out here, also with an earlier value.
    return auth_.hasData() && auth_.valueOrPrevious()->isAuthenticated();
}

bool SettingsViewModel::demoMode() const
{
    // signedIn() has to come first: it guarantees the value that the token is read from.
    return signedIn() && auth_.valueOrPrevious()->token() == QLatin1String(AuthNotifier::demoToken);
}

QString SettingsViewModel::connectionText() const
{
    if (!signedIn())
        return QStringLiteral("Not connected");
    // A demo session counts as signed in too, so it is told apart before the login is looked at.
    if (demoMode())
        return QStringLiteral("Demo Mode");
    const std::optional<QString>& login = auth_.valueOrPrevious()->login();
    // Normally the login is stored at sign-in; without one there is nothing to name.
    return login ? QStringLiteral("Connected as @") + *login : QStringLiteral("Connected");
}

QString SettingsViewModel::planningErrorText() const
{
    if (!planningRepository_.hasError())
        return {};
    return QStringLiteral("Error: ") + failureSummary(planningRepository_.error());
}

bool SettingsViewModel::showNoPlanning() const
{
    // Two layers: the outer one tells whether the load has finished, the inner optional whether
    // the workspace has a planning repository. A finished load with an empty optional is the "none
    // configured" case, unlike a load that still runs or failed.
    return planningRepository_.hasData() && !planningRepository_.valueOrPrevious()->has_value();
}

bool SettingsViewModel::hasPlanningRepository() const
{
    return planningRepository_.hasData() && planningRepository_.valueOrPrevious()->has_value();
}

QString SettingsViewModel::planningRepositoryName() const
{
    if (!hasPlanningRepository())
        return {};
    // The first star takes the loaded optional, the second the entity in it;
    // hasPlanningRepository() has checked both.
    const PlanningRepositoryEntity& repository = **planningRepository_.valueOrPrevious();
    if (repository.fullName())
        return *repository.fullName();
    // Owner "acme" and name "plans" give "acme/plans"; a missing part stays empty, as in "/plans".
    return repository.owner().value_or(QString()) + QLatin1Char('/') + repository.name().value_or(QString());
}

void SettingsViewModel::selectWorkspace(int row)
{
    const QList<WorkspaceEntity>& list = workspaces_.workspaces();
    if (row < 0 || row >= list.size())
        return;
    // A copy, not a reference: setting the selection can come back through the listener and
    // rewrite the rows that `list` refers to.
    const QString id = list.at(row).id();
    if (selected_ && selected_->id() == id)
        return;
    container_.notifier(selectedWorkspaceIdProvider)->set(std::optional<QString>(id));
}

void SettingsViewModel::addWorkspace()
{
    if (router_)
        router_->push(QStringLiteral("/workspace/setup"));
}

void SettingsViewModel::tryDemo()
{
    async::startDetached(_tryDemo(), QStringLiteral("Demo generation failed"));
}

QCoro::Task<> SettingsViewModel::_tryDemo()
{
    // The page can be closed while the generation runs. The guard is tested after the wait and
    // before container_, which is reached through this object; `demo` is a shared pointer of the
    // coroutine's own and keeps the notifier alive.
    const QPointer<SettingsViewModel> self(this);
    const std::shared_ptr<DemoNotifier> demo = container_.notifier(demoProvider);
    if (demo->state().isLoading())
        co_return;
    co_await demo->generateDemoData();
    if (!self)
        co_return;
    // The outcome is taken from the notifier's state after the wait.
    const std::optional<QString> error = demo->state().error();
    container_.read(ui::messageBarProvider)->show(error ? *error : QStringLiteral("Demo mode enabled"));
}

void SettingsViewModel::setupPlanning()
{
    if (router_)
        router_->push(QStringLiteral("/planning/setup"));
}

void SettingsViewModel::connectGitHub()
{
    if (router_)
        router_->go(QStringLiteral("/onboarding"));
}

void SettingsViewModel::requestDisconnect()
{
    if (confirmingDisconnect_)
        return;
    confirmingDisconnect_ = true;
    emit confirmingDisconnectChanged();
}

void SettingsViewModel::cancelDisconnect()
{
    if (!confirmingDisconnect_)
        return;
    confirmingDisconnect_ = false;
    emit confirmingDisconnectChanged();
}

void SettingsViewModel::confirmDisconnect()
{
    if (!confirmingDisconnect_)
        return;
    // Closes the question before the work starts. A second call then finds the flag false and
    // returns, so one question starts one disconnect at most.
    cancelDisconnect();
    // Owned by the container: it goes on when this page goes with the sign-out.
    async::startDetached(container_.notifier(disconnectControllerProvider)->disconnect(),
                         QStringLiteral("Disconnect failed"));
}

void SettingsViewModel::retryDisconnect()
{
    if (disconnect_.running)
        return;
    async::startDetached(container_.notifier(disconnectControllerProvider)->retry(),
                         QStringLiteral("Disconnect failed"));
}

void SettingsViewModel::openCapacity()
{
    // The id becomes the last part of the route, so there has to be a selection: "w1" opens
    // "/planning/capacity/w1".
    if (selected_ && router_)
        router_->push(QStringLiteral("/planning/capacity/") + selected_->id());
}

void SettingsViewModel::launchUrl(const QUrl& url)
{
    const std::shared_ptr<ui::UrlOpener> opener = container_.read(ui::urlOpenerProvider);
    // An address that is invalid, or that the opener cannot handle, is dropped without a message.
    if (url.isValid() && opener->canOpen(url))
        opener->open(url);
}

}  // namespace kestrune
