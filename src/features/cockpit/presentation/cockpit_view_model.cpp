/*
 * Mirrors provider values into members and derives what the page shows from them. Each listener
 * stores its value and then calls refresh(), which schedules the first selection if needed,
 * updates the failure rows and publishes changed properties. Repository rows are kept together
 * with the workspace id they were loaded for and reach the list only while that id matches the
 * selection. Actions go to the container or the router, and their effects on the data return
 * through the listeners.
 */
#include "features/cockpit/presentation/cockpit_view_model.h"

#include "core/network/failure_text.h"
#include "features/cockpit/presentation/cockpit_texts.h"
#include "features/cockpit/presentation/milestone_focus_view_model.h"
#include "features/demo/presentation/demo_provider.h"
#include "features/planning/presentation/planning_providers.h"
#include "features/sync/presentation/repository_sync_failures.h"
#include "features/sync/presentation/sync_notifier.h"
#include "features/workspace/presentation/workspace_providers.h"
#include "platform/async/task.h"
#include "platform/base/clock.h"
#include "platform/ui/message_bar.h"

#include <QTimer>

namespace kestrune {

CockpitViewModel::CockpitViewModel(ProviderContainer& container, routing::Router* router, QObject* parent,
                                   bool withFocus)
    : QObject(parent),
      container_(container),
      router_(router),
      repositories_(new RepositoryListModel(&container, this)),
      failures_(new SyncFailureListModel(this))
{
    if (withFocus)
        focus_ = new MilestoneFocusViewModel(container, router, this);
    workspacesSubscription_ =
        container.listen(workspacesProvider, [this](const AsyncValue<QList<WorkspaceEntity>>& value) {
            workspaces_ = value;
            refresh();
        });
    selectedIdSubscription_ =
        container.listen(selectedWorkspaceIdProvider, [this](const std::optional<QString>& value) {
            selectedId_ = value;
            // The selection can change before its rows arrive; the ids then differ and the list is
            // emptied, so it doesn't show the former workspace's tiles.
            showRepositoryRows();
            refresh();
        });
    selectedSubscription_ =
        container.listen(selectedWorkspaceProvider, [this](const std::optional<WorkspaceEntity>& value) {
            workspace_ = value;
            refresh();
        });
    repositoriesSubscription_ =
        container.listen(workspaceRepositoriesProvider, [this](const AsyncValue<QList<RepositoryEntity>>& value) {
            // Must come before showRepositoryRows(), which compares the workspace id recorded here
            // with the selection.
            takeRepositoryRows(value);
            showRepositoryRows();
            refresh();
        });
    syncSubscription_ = container.listen(syncProvider, [this](const WorkspaceSyncState& value) {
        takeSync(value);
        refresh();
    });
    failuresSubscription_ =
        container.listen(repositorySyncFailuresProvider, [this](const RepositorySyncFailures& value) {
            syncFailures_ = value;
            repositories_->setSyncFailures(value);
            refresh();
        });
    syncFailures_ = container.read(repositorySyncFailuresProvider);
    repositories_->setSyncFailures(syncFailures_);
    demoSubscription_ = container.listen(demoProvider, [this](const DemoState& value) {
        hasDemoData_ = value.hasDemoData();
        refresh();
    });
    // Fills the starting state from the current values, without waiting for a change. The
    // selection and the rows must both be in place before showRepositoryRows() compares them.
    workspaces_ = container.read(workspacesProvider);
    selectedId_ = container.read(selectedWorkspaceIdProvider);
    workspace_ = container.read(selectedWorkspaceProvider);
    takeRepositoryRows(container.read(workspaceRepositoriesProvider));
    takeSync(container.read(syncProvider));
    hasDemoData_ = container.read(demoProvider).hasDemoData();
    showRepositoryRows();
    // Once the first frame is out, as the list may already be there.
    QTimer::singleShot(0, this, &CockpitViewModel::autoSelectWorkspace);
    refresh();
}

CockpitViewModel::~CockpitViewModel() = default;

// Records which workspace settled rows belong to. The id is read from the container, not from
// selectedId_, so the result doesn't depend on whether the selection's listener has already run.
void CockpitViewModel::takeRepositoryRows(const AsyncValue<QList<RepositoryEntity>>& value)
{
    repositoryRows_ = value;
    // A loading value carries the rows of the workspace selected before, if any.
    if (!value.isLoading())
        rowsWorkspaceId_ = container_.read(selectedWorkspaceIdProvider);
}

void CockpitViewModel::showRepositoryRows()
{
    // With rows loaded for workspace A and B selected, the list is empty until B's rows settle.
    // The dereference relies on the hasValue() check before it.
    if (repositoryRows_.hasValue() && rowsWorkspaceId_ == selectedId_)
        repositories_->setRepositories(*repositoryRows_.valueOrPrevious());
    else
        repositories_->setRepositories({});
}

// Callers update the repository list before this, as repositoryCount() reads its count from that
// list.
void CockpitViewModel::refresh()
{
    // The data branch selects the first workspace after the frame being built.
    if (body() == Body::Selecting && !selectionScheduled_) {
        // Several providers can change before the timer fires; the flag keeps that to one pending
        // selection. It is cleared before the selection is made, so that a later refresh can
        // schedule again.
        selectionScheduled_ = true;
        QTimer::singleShot(0, this, [this] {
            selectionScheduled_ = false;
            autoSelectWorkspace();
        });
    }
    // The rows are set before publishing, so the failure list is already current when
    // failureSummary is announced.
    failures_->setRows(failureRows());
    notifier_.publish();
}

// The order of the checks decides the page: workspaces first, then the selection, then its
// repositories. A workspace error therefore hides everything else, and a missing selection is
// settled before any repository state counts.
CockpitViewModel::Body CockpitViewModel::body() const
{
    // A value that reloads keeps showing the previous one.
    if (workspaces_.hasError())
        return Body::Error;
    if (!workspaces_.hasValue())
        return Body::Loading;
    // An empty list leads to the welcome view; a list with entries gives Selecting, the state in
    // which refresh() schedules autoSelectWorkspace().
    if (!selectedId_)
        return workspaces_.valueOrPrevious()->isEmpty() ? Body::Welcome : Body::Selecting;
    if (repositoryRows_.hasError())
        return Body::RepositoriesError;
    // Until the selected workspace's rows have come once, the rows at hand are another
    // workspace's (or the empty list of no selection); later reloads keep showing the rows.
    if (!repositoryRows_.hasValue() || !workspace_ || rowsWorkspaceId_ != selectedId_)
        return Body::RepositoriesLoading;
    return Body::Content;
}

QString CockpitViewModel::errorText() const
{
    // Same precedence as body(), so the text belongs to the error that the page shows.
    if (workspaces_.hasError())
        return QStringLiteral("Error: ") + kestrune::failureSummary(workspaces_.error());
    if (repositoryRows_.hasError())
        return QStringLiteral("Error: ") + kestrune::failureSummary(repositoryRows_.error());
    return QString();
}

bool CockpitViewModel::showDemoBadge() const
{
    return isDemoWorkspace(selectedId_);
}

QString CockpitViewModel::lastSyncText() const
{
    if (!workspace_ || !workspace_->lastSyncedAt())
        return QStringLiteral("Not synced yet");
    return QStringLiteral("Last synced: ") + cockpit::_formatRelativeTime(*workspace_->lastSyncedAt(), clock::now());
}

void CockpitViewModel::takeSync(const WorkspaceSyncState& state)
{
    sync_ = {state.isSyncing(), cockpit::bannerStepText(state), cockpit::bannerCountText(state)};
}

QString CockpitViewModel::bannerStepText() const
{
    return sync_.step;
}

QString CockpitViewModel::bannerCountText() const
{
    return sync_.count;
}

namespace {

// The shown workspace's repositories whose last sync failed, in the list's order.
QList<RepositoryEntity> failedRepositories(const AsyncValue<QList<RepositoryEntity>>& rows)
{
    QList<RepositoryEntity> failed;
    // Rows kept from before a reload count too; without any there is nothing to dereference.
    if (!rows.hasValue())
        return failed;
    for (const RepositoryEntity& repository : *rows.valueOrPrevious())
        if (repository.syncStatus() == SyncStatus::error)
            failed.append(repository);
    return failed;
}

}  // namespace

QString CockpitViewModel::failureSummary() const
{
    if (body() != Body::Content || sync_.syncing)
        return QString();
    // In Content the list model was filled from these same rows, so the failed count and the total
    // describe one set.
    return cockpit::failedSyncSummary(static_cast<int>(failedRepositories(repositoryRows_).size()), repositoryCount());
}

QList<SyncFailureRow> CockpitViewModel::failureRows() const
{
    QList<SyncFailureRow> rows;
    // Uses the summary as its condition, so the rows and the sentence above them appear and vanish
    // together.
    if (failureSummary().isEmpty())
        return rows;
    for (const RepositoryEntity& repository : failedRepositories(repositoryRows_)) {
        // The stored status decides which repositories are listed; the failure's text is looked up
        // separately by repository id.
        const FailureText failure = syncFailures_.value(repository.id());
        rows.append({repository.id(), repository.fullName(), failure.summary, failure.details});
    }
    return rows;
}

void CockpitViewModel::startSync()
{
    const std::optional<QString> id = container_.read(selectedWorkspaceIdProvider);
    if (!id)
        return;
    // The sync belongs to its notifier and goes on when the cockpit is left.
    async::startDetached(container_.notifier(syncProvider)->syncWorkspace(*id), QStringLiteral("[Cockpit] sync"));
}

void CockpitViewModel::autoSelectWorkspace()
{
    // Checked again at the time of the call, since this often runs from a timer and a workspace
    // may have been selected meanwhile; that choice is kept.
    if (container_.read(selectedWorkspaceIdProvider))
        return;
    const AsyncValue<QList<WorkspaceEntity>> workspaces = container_.read(workspacesProvider);
    if (!workspaces.hasData() || workspaces.requireValue().isEmpty())
        return;
    // Sets the provider, not selectedId_: the member follows through the listener, which also
    // updates the list and the page.
    container_.notifier(selectedWorkspaceIdProvider)
        ->set(std::optional<QString>(workspaces.requireValue().first().id()));
}

void CockpitViewModel::retry()
{
    container_.invalidate(workspacesProvider);
}

void CockpitViewModel::setUpPlanning()
{
    if (router_)
        router_->go(QStringLiteral("/planning/setup"));
}

void CockpitViewModel::tryDemo()
{
    // The invalidations belong to the container's values, not to this page: they run even when the
    // cockpit is gone by the time the generation ends.
    ProviderContainer* container = &container_;
    // The lambda captures nothing and takes the container as a parameter, which is copied into the
    // coroutine's frame. A capture would live in the temporary closure, which is destroyed while
    // the coroutine may still be waiting.
    async::startDetached(
        [](ProviderContainer* c) -> QCoro::Task<> {
            // Held as a shared_ptr across the wait, so the notifier still exists when its state is
            // read for the error.
            const std::shared_ptr<DemoNotifier> demo = c->notifier(demoProvider);
            co_await demo->generateDemoData();
            c->invalidate(workspacesProvider);
            c->invalidate(planningRepositoryEntityProvider);
            c->invalidate(milestonesProvider);
            c->invalidate(velocitySnapshotsProvider);
            // The generator keeps its failure in its state; the user is told, as on the other screens.
            if (const std::optional<QString> error = demo->state().error())
                c->read(ui::messageBarProvider)->show(*error);
        }(container),
        QStringLiteral("[Cockpit] demo"));
}

void CockpitViewModel::openRepository(const QString& repositoryId)
{
    // The router is held by a QPointer, so without one, or after its destruction, the call does
    // nothing.
    if (router_)
        router_->push(QStringLiteral("/repository/") + repositoryId);
}

}  // namespace kestrune
