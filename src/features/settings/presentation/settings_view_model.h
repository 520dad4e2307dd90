/*
 * Gives QML three kinds of members: constant labels, values derived from the latest provider
 * state, and invokable actions. The private members keep one copy per watched provider, and
 * getters compute from these copies on each call, so nothing derived is stored and a change needs
 * only a new copy and a publish. The page's one piece of state of its own is the open disconnect
 * question. The switcher's rows and the Productboard card are separate objects that live as long
 * as this one.
 */
#pragma once
// The view model of SettingsScreen: the workspace switcher, the GitHub connection with its
// disconnect question, the team and capacity entry and the about links. Every value follows its
// provider; the disconnect itself runs in DisconnectController.

#include "core/auth/auth_state.h"
#include "core/theme/palette_colors.h"
#include "features/planning/domain/planning_repository_entity.h"
#include "features/settings/data/disconnect_controller.h"
#include "features/settings/presentation/productboard_connection_card_view_model.h"
#include "features/settings/presentation/workspace_switcher_list_model.h"
#include "platform/async/stream.h"
#include "platform/providers/async_value.h"
#include "platform/routing/router.h"
#include "platform/ui/property_notifier.h"

#include <QColor>
#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

namespace kestrune {

class ProviderContainer;

// The about rows' addresses: the product's web site, its contact mailbox, its privacy page.
QUrl helpUrl();
QUrl reportIssueUrl();
QUrl privacyUrl();

// A new property that follows a provider needs a getter over the stored copy and a notify signal;
// if it draws on a provider not yet watched, also a listener and a first read in the constructor.
// CONSTANT suits only what stays the same for the object's whole life, since QML does not read
// such a property again.
class SettingsViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    // Texts that never change.
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString workspaceSection READ workspaceSection CONSTANT)
    Q_PROPERTY(QString connectionsSection READ connectionsSection CONSTANT)
    Q_PROPERTY(QString teamSection READ teamSection CONSTANT)
    Q_PROPERTY(QString aboutSection READ aboutSection CONSTANT)
    Q_PROPERTY(QString currentWorkspaceLabel READ currentWorkspaceLabel CONSTANT)
    Q_PROPERTY(QString demoBadge READ demoBadge CONSTANT)
    Q_PROPERTY(QString noWorkspacesText READ noWorkspacesText CONSTANT)
    Q_PROPERTY(QString switchHeading READ switchHeading CONSTANT)
    Q_PROPERTY(QString addWorkspaceLabel READ addWorkspaceLabel CONSTANT)
    Q_PROPERTY(QString tryDemoLabel READ tryDemoLabel CONSTANT)
    Q_PROPERTY(QString githubTitle READ githubTitle CONSTANT)
    Q_PROPERTY(QString planningHeading READ planningHeading CONSTANT)
    Q_PROPERTY(QString noPlanningText READ noPlanningText CONSTANT)
    Q_PROPERTY(QString setupPlanningLabel READ setupPlanningLabel CONSTANT)
    Q_PROPERTY(QString changeLabel READ changeLabel CONSTANT)
    Q_PROPERTY(QString disconnectLabel READ disconnectLabel CONSTANT)
    Q_PROPERTY(QString connectLabel READ connectLabel CONSTANT)
    Q_PROPERTY(QString disconnectTitle READ disconnectTitle CONSTANT)
    Q_PROPERTY(QString disconnectText READ disconnectText CONSTANT)
    Q_PROPERTY(QString cancelLabel READ cancelLabel CONSTANT)
    Q_PROPERTY(QString teamTitle READ teamTitle CONSTANT)
    Q_PROPERTY(QString teamText READ teamText CONSTANT)
    Q_PROPERTY(QString productName READ productName CONSTANT)
    Q_PROPERTY(QString versionText READ versionText CONSTANT)
    Q_PROPERTY(QString helpTitle READ helpTitle CONSTANT)
    Q_PROPERTY(QString reportIssueTitle READ reportIssueTitle CONSTANT)
    Q_PROPERTY(QString privacyTitle READ privacyTitle CONSTANT)
    Q_PROPERTY(QColor demoColor READ demoColor CONSTANT)
    Q_PROPERTY(kestrune::WorkspaceSwitcherListModel* workspaces READ workspaceModel CONSTANT)
    // The Productboard card's own view model, made with the page.
    Q_PROPERTY(kestrune::ProductboardConnectionCardViewModel* productboardCard READ productboardCard CONSTANT)
    // The workspace switcher.
    Q_PROPERTY(QString currentWorkspaceName READ currentWorkspaceName NOTIFY currentWorkspaceNameChanged)
    Q_PROPERTY(bool currentIsDemo READ currentIsDemo NOTIFY currentIsDemoChanged)
    Q_PROPERTY(bool workspacesLoading READ workspacesLoading NOTIFY workspacesLoadingChanged)
    Q_PROPERTY(QString workspacesErrorText READ workspacesErrorText NOTIFY workspacesErrorTextChanged)
    Q_PROPERTY(bool showNoWorkspaces READ showNoWorkspaces NOTIFY showNoWorkspacesChanged)
    Q_PROPERTY(bool showWorkspaceList READ showWorkspaceList NOTIFY showWorkspaceListChanged)
    Q_PROPERTY(bool showActions READ showActions NOTIFY showActionsChanged)
    Q_PROPERTY(bool showTryDemo READ showTryDemo NOTIFY showTryDemoChanged)
    // The GitHub card.
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY signedInChanged)
    Q_PROPERTY(bool demoMode READ demoMode NOTIFY demoModeChanged)
    Q_PROPERTY(QString connectionText READ connectionText NOTIFY connectionTextChanged)
    Q_PROPERTY(bool planningLoading READ planningLoading NOTIFY planningLoadingChanged)
    Q_PROPERTY(QString planningErrorText READ planningErrorText NOTIFY planningErrorTextChanged)
    Q_PROPERTY(bool showNoPlanning READ showNoPlanning NOTIFY showNoPlanningChanged)
    Q_PROPERTY(bool hasPlanningRepository READ hasPlanningRepository NOTIFY hasPlanningRepositoryChanged)
    Q_PROPERTY(QString planningRepositoryName READ planningRepositoryName NOTIFY planningRepositoryNameChanged)
    Q_PROPERTY(bool confirmingDisconnect READ confirmingDisconnect NOTIFY confirmingDisconnectChanged)
    // A Disconnect that runs (it may wait on the keychain), or why the last one could not finish.
    Q_PROPERTY(bool disconnecting READ disconnecting NOTIFY disconnectingChanged)
    Q_PROPERTY(QString disconnectingText READ disconnectingText NOTIFY disconnectingChanged)
    Q_PROPERTY(QString disconnectErrorText READ disconnectErrorText NOTIFY disconnectErrorTextChanged)
    Q_PROPERTY(QString retryDisconnectLabel READ retryDisconnectLabel CONSTANT)
    // The team card.
    Q_PROPERTY(bool canOpenCapacity READ canOpenCapacity NOTIFY canOpenCapacityChanged)

public:
    // Keeps a reference to the container, which therefore has to outlive the page. The router may
    // be null: the actions that navigate then do nothing. No parent is taken, so the maker decides
    // on ownership.
    SettingsViewModel(ProviderContainer& container, routing::Router* router);

    QString title() const { return QStringLiteral("Settings"); }
    QString workspaceSection() const { return QStringLiteral("Workspace"); }
    QString connectionsSection() const { return QStringLiteral("Connections"); }
    QString teamSection() const { return QStringLiteral("Team & Capacity"); }
    QString aboutSection() const { return QStringLiteral("About"); }
    QString currentWorkspaceLabel() const { return QStringLiteral("Current Workspace"); }
    QString demoBadge() const { return QStringLiteral("DEMO"); }
    QString noWorkspacesText() const { return QStringLiteral("No workspaces yet"); }
    QString switchHeading() const { return QStringLiteral("Switch Workspace"); }
    QString addWorkspaceLabel() const { return QStringLiteral("Add Workspace"); }
    QString tryDemoLabel() const { return QStringLiteral("Try Demo"); }
    QString githubTitle() const { return QStringLiteral("GitHub"); }
    QString planningHeading() const { return QStringLiteral("Planning Repository"); }
    QString noPlanningText() const { return QStringLiteral("No planning repository configured"); }
    QString setupPlanningLabel() const { return QStringLiteral("Setup Planning"); }
    QString changeLabel() const { return QStringLiteral("Change"); }
    QString disconnectLabel() const { return QStringLiteral("Disconnect"); }
    QString connectLabel() const { return QStringLiteral("Connect"); }
    QString disconnectTitle() const { return QStringLiteral("Disconnect GitHub?"); }
    QString disconnectText() const
    {
        return QStringLiteral("This will sign you out and clear all local data. You can reconnect anytime.");
    }
    QString cancelLabel() const { return QStringLiteral("Cancel"); }
    QString teamTitle() const { return QStringLiteral("Team Members & Capacity"); }
    QString teamText() const { return QStringLiteral("Manage team, workstreams, and sprint settings"); }
    QString productName() const { return QStringLiteral("Kestrune"); }
    // A literal: a new version number has to be written here by hand.
    QString versionText() const { return QStringLiteral("Version 1.0.0"); }
    QString helpTitle() const { return QStringLiteral("Help & Documentation"); }
    QString reportIssueTitle() const { return QStringLiteral("Report an Issue"); }
    QString privacyTitle() const { return QStringLiteral("Privacy Policy"); }

    // Orange marks the demo workspace wherever it is shown (Material orange 500).
    QColor demoColor() const { return QColor::fromRgba(palette::demo); }

    // Points to a member, so it is never null, stays the same for the page's life and must not be
    // deleted by the receiver.
    WorkspaceSwitcherListModel* workspaceModel() { return &workspaces_; }
    // A child object made in the constructor; the pointer does not change afterwards.
    ProductboardConnectionCardViewModel* productboardCard() { return productboardCard_; }

    // The selected workspace's name, or "None selected".
    QString currentWorkspaceName() const;
    // Judged by the id of the selected workspace, whereas demoMode() goes by the sign-in token.
    // The two are independent: selecting an ordinary workspace turns this off and leaves
    // demoMode() as it was.
    bool currentIsDemo() const;
    // True for a load with nothing to show yet; a reload over an earlier list does not count, so
    // the rows need not give way to a progress sign.
    bool workspacesLoading() const { return workspaceList_.isLoading() && !workspaceList_.hasValue(); }
    // "Error loading workspaces: " and the error, or empty.
    QString workspacesErrorText() const;
    // True only after a load that succeeded with no workspaces, never while loading or after an
    // error.
    bool showNoWorkspaces() const;
    // True with at least one workspace and no error, also during a reload. It excludes
    // showNoWorkspaces(), which needs an empty list.
    bool showWorkspaceList() const;
    // "Add Workspace" and "Try Demo" wait for a usable list, empty or not; a first load or an
    // error hides them.
    bool showActions() const { return showNoWorkspaces() || showWorkspaceList(); }
    // Only while no listed workspace is the demo workspace.
    bool showTryDemo() const;

    // Strict on purpose of display: the card shows as signed out until the authentication state
    // has arrived without error.
    bool signedIn() const;
    // Signed in with the demo marker.
    bool demoMode() const;
    // "Demo Mode", "Connected as @" and the login, or "Not connected".
    QString connectionText() const;
    // As with the workspaces, only a load without an earlier value counts.
    bool planningLoading() const { return planningRepository_.isLoading() && !planningRepository_.hasValue(); }
    // "Error: " and the error, or empty.
    QString planningErrorText() const;
    // Never true together with hasPlanningRepository(). While loading or after an error both are
    // false, which leaves the card to planningLoading() and planningErrorText().
    bool showNoPlanning() const;
    bool hasPlanningRepository() const;
    // The full name, or owner "/" name without one.
    QString planningRepositoryName() const;
    // True while the question is open; requestDisconnect() sets it and either answer clears it.
    bool confirmingDisconnect() const { return confirmingDisconnect_; }
    bool disconnecting() const { return disconnect_.running; }
    // Means something only while disconnecting() is true: with nothing running it still gives the
    // plain "Disconnecting…". Both properties share one notify signal.
    QString disconnectingText() const
    {
        return disconnect_.waitingForSyncs ? QStringLiteral("Waiting for the running sync to end, then disconnecting…")
                                           : QStringLiteral("Disconnecting…");
    }
    // Empty when the controller's state holds no error, so QML can test the text itself to decide
    // whether to show it.
    QString disconnectErrorText() const { return disconnect_.error.value_or(QString()); }
    QString retryDisconnectLabel() const { return QStringLiteral("Try again"); }
    // The capacity page belongs to one workspace, so its entry needs a selection; openCapacity()
    // checks the same again.
    bool canOpenCapacity() const { return selected_.has_value(); }

    // A row of the switcher: selects that workspace; the current one does not react.
    Q_INVOKABLE void selectWorkspace(int row);
    Q_INVOKABLE void addWorkspace();
    // Generates the demo data (not while a generation runs), then shows "Demo mode enabled" or the
    // generation's error in the message bar.
    Q_INVOKABLE void tryDemo();
    Q_INVOKABLE void setupPlanning();
    // "Connect" of a signed-out card.
    Q_INVOKABLE void connectGitHub();
    // "Disconnect" asks first; the answer is confirmDisconnect() or cancelDisconnect().
    Q_INVOKABLE void requestDisconnect();
    // Also called by confirmDisconnect() to close the question, so it must do no more than that.
    Q_INVOKABLE void cancelDisconnect();
    // Does nothing unless the question is open, so a disconnect cannot be started from here
    // without asking first.
    Q_INVOKABLE void confirmDisconnect();
    // "Try again" after a Disconnect that could not finish: the keychain is asked to unlock first.
    Q_INVOKABLE void retryDisconnect();
    // Does nothing without a selected workspace or without a router.
    Q_INVOKABLE void openCapacity();
    Q_INVOKABLE void openHelp() { launchUrl(helpUrl()); }
    Q_INVOKABLE void reportIssue() { launchUrl(reportIssueUrl()); }
    Q_INVOKABLE void openPrivacyPolicy() { launchUrl(privacyUrl()); }

signals:
    // Apart from confirmingDisconnectChanged, which the two methods that change the flag emit
    // themselves, these signals are left to notifier_. Code that changes a stored copy has to call
    // publish() afterwards, or QML keeps showing the old value.
    void currentWorkspaceNameChanged();
    void currentIsDemoChanged();
    void workspacesLoadingChanged();
    void workspacesErrorTextChanged();
    void showNoWorkspacesChanged();
    void showWorkspaceListChanged();
    void showActionsChanged();
    void showTryDemoChanged();
    void signedInChanged();
    void demoModeChanged();
    void connectionTextChanged();
    void planningLoadingChanged();
    void planningErrorTextChanged();
    void showNoPlanningChanged();
    void hasPlanningRepositoryChanged();
    void planningRepositoryNameChanged();
    void canOpenCapacityChanged();
    void confirmingDisconnectChanged();
    void disconnectingChanged();
    void disconnectErrorTextChanged();

private:
    // Has to run after a change of workspaceList_ or selected_: it hands both to the switcher and
    // then publishes, so the rows are up to date when the page's properties are announced.
    void refreshWorkspaces();
    void launchUrl(const QUrl& url);
    // Runs detached from tryDemo() and may outlast this object, so no member may be touched after
    // its wait without a check that the object still exists.
    QCoro::Task<> _tryDemo();

    ProviderContainer& container_;
    // Turns null by itself when the router is destroyed, so the null checks before navigation also
    // cover a router that went first.
    QPointer<routing::Router> router_;
    WorkspaceSwitcherListModel workspaces_;
    // Owned through its QObject parent, this object; no delete is needed.
    ProductboardConnectionCardViewModel* productboardCard_ = nullptr;
    // Begins as loading, so the getters have a defined answer before the constructor's first read.
    // After a failure it can carry the error and the earlier list together.
    AsyncValue<QList<WorkspaceEntity>> workspaceList_ = AsyncValue<QList<WorkspaceEntity>>::loading();
    // The whole entity, not just the id, so the name shown follows the provider. Empty means that
    // no workspace is selected.
    std::optional<WorkspaceEntity> selected_;
    AsyncValue<AuthState> auth_ = AsyncValue<AuthState>::loading();
    // The outer value tells how the load stands, the inner optional whether a repository is
    // configured; getters must test the outer one before they look inside.
    AsyncValue<std::optional<PlanningRepositoryEntity>> planningRepository_ =
        AsyncValue<std::optional<PlanningRepositoryEntity>>::loading();
    // Belongs to this page alone and comes from no provider: a new page starts with the question
    // closed.
    bool confirmingDisconnect_ = false;
    // A copy of the controller's state. The controller lives in the container, so a page opened
    // during a disconnect reads here that one is running.
    DisconnectState disconnect_;
    // The callbacks capture this object, so the subscriptions are kept with it. Declared after the
    // values those callbacks write, they are destroyed before them.
    std::vector<Subscription> subscriptions_;
    ui::PropertyNotifier notifier_{this};
};

}  // namespace kestrune
