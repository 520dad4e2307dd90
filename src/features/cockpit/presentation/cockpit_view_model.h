#pragma once
// The cockpit at "/": the welcome view while there is no workspace, else the selected workspace
// with its last sync, the sync progress banner, the milestone focus section and the repository
// tiles; the app bar's title (with the demo badge) and sync action. It selects the first
// workspace when none is selected. It reads providers and starts actions; it stores nothing.

#include "features/cockpit/presentation/milestone_focus_view_model.h"
#include "features/cockpit/presentation/repository_list_model.h"
#include "features/cockpit/presentation/sync_failure_list_model.h"
#include "features/sync/domain/sync_status.h"
#include "features/workspace/domain/workspace.h"
#include "platform/providers/async_value.h"
#include "platform/providers/container.h"
#include "platform/routing/router.h"
#include "platform/ui/property_notifier.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace kestrune {

class CockpitViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    Q_PROPERTY(Body body READ body NOTIFY bodyChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(bool showDemoBadge READ showDemoBadge NOTIFY showDemoBadgeChanged)
    Q_PROPERTY(bool showDemoBanner READ showDemoBanner NOTIFY showDemoBannerChanged)
    Q_PROPERTY(bool hasWorkspace READ hasWorkspace NOTIFY hasWorkspaceChanged)
    Q_PROPERTY(bool isSyncing READ isSyncing NOTIFY isSyncingChanged)
    Q_PROPERTY(bool showTryDemo READ showTryDemo NOTIFY showTryDemoChanged)
    Q_PROPERTY(QString lastSyncText READ lastSyncText NOTIFY lastSyncTextChanged)
    Q_PROPERTY(bool showSyncNow READ showSyncNow NOTIFY showSyncNowChanged)
    Q_PROPERTY(QString bannerStepText READ bannerStepText NOTIFY bannerStepTextChanged)
    Q_PROPERTY(QString bannerCountText READ bannerCountText NOTIFY bannerCountTextChanged)
    Q_PROPERTY(int repositoryCount READ repositoryCount NOTIFY repositoryCountChanged)
    Q_PROPERTY(QString failureSummary READ failureSummary NOTIFY failureSummaryChanged)
    Q_PROPERTY(kestrune::SyncFailureListModel* failures READ failures CONSTANT)
    Q_PROPERTY(kestrune::RepositoryListModel* repositories READ repositories CONSTANT)
    // Null only for a cockpit made without the section.
    Q_PROPERTY(kestrune::MilestoneFocusViewModel* focus READ focus CONSTANT)

public:
    // What the page shows: a progress indicator while the workspaces load, while the first one is
    // being selected and while the selected one's repositories load for the first time.
    enum class Body { Loading, Error, Selecting, Welcome, RepositoriesLoading, RepositoriesError, Content };
    Q_ENUM(Body)

    // `withFocus` false leaves the milestone focus section out (the list benchmark).
    CockpitViewModel(ProviderContainer& container, routing::Router* router, QObject* parent = nullptr,
                     bool withFocus = true);
    ~CockpitViewModel() override;

    Body body() const;
    QString errorText() const;
    QString title() const { return QStringLiteral("Kestrune"); }
    bool showDemoBadge() const;
    bool showDemoBanner() const { return body() == Body::Content && showDemoBadge(); }
    bool hasWorkspace() const { return workspace_.has_value(); }
    bool isSyncing() const { return sync_.syncing; }
    bool showTryDemo() const { return !hasDemoData_; }
    // "Not synced yet" or "Last synced: 1h ago".
    QString lastSyncText() const;
    bool showSyncNow() const { return workspace_ && !workspace_->lastSyncedAt(); }
    QString bannerStepText() const;
    QString bannerCountText() const;
    int repositoryCount() const { return repositories_->count(); }
    // Once a sync has ended with failures: "4 of 5 repositories failed to sync", and those
    // repositories in the list's order. Empty while a sync runs and when none failed.
    QString failureSummary() const;
    SyncFailureListModel* failures() const { return failures_; }
    RepositoryListModel* repositories() const { return repositories_; }
    MilestoneFocusViewModel* focus() const { return focus_; }

    // Starts a sync of the selected workspace without waiting for it; nothing without a selection.
    Q_INVOKABLE void startSync();
    // Selects the first workspace when none is selected and the list is there.
    Q_INVOKABLE void autoSelectWorkspace();
    // Loads the list of workspaces again.
    Q_INVOKABLE void retry();
    Q_INVOKABLE void setUpPlanning();
    // Generates the demo data, then loads the workspaces and the planning values again (also after
    // a failed generation, whose error then shows in the message bar).
    Q_INVOKABLE void tryDemo();
    Q_INVOKABLE void openRepository(const QString& repositoryId);

signals:
    void bodyChanged();
    void errorTextChanged();
    void showDemoBadgeChanged();
    void showDemoBannerChanged();
    void hasWorkspaceChanged();
    void isSyncingChanged();
    void showTryDemoChanged();
    void lastSyncTextChanged();
    void showSyncNowChanged();
    void bannerStepTextChanged();
    void bannerCountTextChanged();
    void repositoryCountChanged();
    void failureSummaryChanged();

private:
    // Publishes every property that changed and the failure rows; the repository rows are left alone
    // (a sync's progress changes none of them).
    void refresh();
    // The rows of the selected workspace, once they have come, into the list.
    void showRepositoryRows();
    QList<SyncFailureRow> failureRows() const;
    void takeRepositoryRows(const AsyncValue<QList<RepositoryEntity>>& value);

    ProviderContainer& container_;
    QPointer<routing::Router> router_;
    AsyncValue<QList<WorkspaceEntity>> workspaces_ = AsyncValue<QList<WorkspaceEntity>>::loading();
    AsyncValue<QList<RepositoryEntity>> repositoryRows_ = AsyncValue<QList<RepositoryEntity>>::loading();
    std::optional<QString> selectedId_;
    // The selection the last settled repository rows were loaded for.
    std::optional<QString> rowsWorkspaceId_;
    std::optional<WorkspaceEntity> workspace_;
    // What the banner shows of the sync, worked out as each state comes: the state itself is not
    // kept, so that the notifier's copy is the only one and changes in place.
    struct SyncShown {
        bool syncing = false;
        QString step;
        QString count;
    };
    SyncShown sync_;
    void takeSync(const WorkspaceSyncState& state);
    RepositorySyncFailures syncFailures_;
    bool hasDemoData_ = false;
    bool selectionScheduled_ = false;
    RepositoryListModel* repositories_;
    SyncFailureListModel* failures_;
    MilestoneFocusViewModel* focus_ = nullptr;
    Subscription workspacesSubscription_, selectedIdSubscription_, selectedSubscription_, repositoriesSubscription_,
        syncSubscription_, demoSubscription_, failuresSubscription_;
    ui::PropertyNotifier notifier_{this};
};

}  // namespace kestrune
